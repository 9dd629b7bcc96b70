#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "support/errors.h"

namespace zumbra::sim {
namespace {

// The library's own report would print to standard error; the caller says what failed.
[[noreturn]] void QuietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void QuietWarning(png_structp, png_const_charp) {}

}  // namespace

void WritePng(const gfx::Surface& surface, const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw PngPathError("Cannot create file " + path + ": " + std::strerror(errno));
  const auto fail = [&] { throw EInOutError("Cannot write file " + path); };
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &QuietError, &QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    fail();
  }
  std::vector<png_byte> row(static_cast<std::size_t>(surface.Width()) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fail();
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, surface.Width(), surface.Height(), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < surface.Height(); ++y) {
    const gfx::Pixel* src = surface.Row(y);
    for (int x = 0; x < surface.Width(); ++x) {
      const gfx::Pixel p = surface.Monochrome() ? (src[x] ? 0xFFFFFFFFu : 0xFF000000u) : src[x];
      row[3 * x] = static_cast<png_byte>(p >> 16);
      row[3 * x + 1] = static_cast<png_byte>(p >> 8);
      row[3 * x + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The last bytes wait in the stream's buffer; only its flush and close say whether the
  // disk took them (a full disk, for one, is first seen here).
  const bool flushed = std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
  const int flush_error = errno;
  const bool closed = std::fclose(file.release()) == 0;
  if (!flushed || !closed) {
    throw EInOutError("Cannot write file " + path + ": " +
                      std::strerror(flushed ? errno : flush_error));
  }
}

}  // namespace zumbra::sim
