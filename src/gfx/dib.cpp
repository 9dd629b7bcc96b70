/*
 * Turns the bytes of a packed DIB into colour indices or a finished colour surface. Both paths
 * parse and check the header first, and the pixel decoders rely on that: sizes are positive and
 * bounded, and the pixel bits start no later than the end of the buffer. Indexed pictures are
 * expanded to one byte per pixel and then mapped through the colour table, while 24-bit ones go
 * straight to the surface. Rows are stored bottom-up, so the decoders flip them. A failed check
 * throws, so no partial picture is returned.
 */
#include "gfx/dib.h"

#include <string>

#include "gfx/bitmap_resource.h"
#include "support/errors.h"

namespace zumbra::gfx {
namespace {

using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void Invalid(const std::string& why) {
  throw EInvalidGraphic("Invalid DIB: " + why);
}

// Little-endian read without a bounds check: callers first make sure that the 40 header bytes are
// there.
std::uint16_t U16(Bytes b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(Bytes b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void CheckSize(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) {
    Invalid("width and height must be positive (top-down pictures are not supported)");
  }
  // The sides are tested one by one as well as the product: 4096 x 4096 is exactly the pixel limit
  // and passes, 32767 x 513 does not.
  if (width > kDibMaxSide || height > kDibMaxSide || width * height > kDibMaxPixels) {
    Invalid("picture of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels is too large");
  }
}

void CheckFormat(int bit_count, std::uint32_t compression) {
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24) {
    Invalid("unsupported bit count " + std::to_string(bit_count));
  }
  if (compression == kBiRle8 && bit_count != 8) Invalid("RLE8 needs 8 bits per pixel");
  if (compression != kBiRgb && compression != kBiRle8) {
    Invalid("unsupported compression " + std::to_string(compression));
  }
}

// Bytes of one uncompressed row, padded to a multiple of 4.
std::size_t RowStride(int width, int bit_count) {
  // Rounds the bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes.
  return (static_cast<std::size_t>(width) * bit_count + 31) / 32 * 4;
}

// The index of pixel x in an uncompressed row of 1, 4 or 8 bits per pixel.
std::uint8_t IndexInRow(const std::uint8_t* row, int x, int bit_count) {
  switch (bit_count) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      // Even pixels sit in the high nibble, odd ones in the low nibble.
      return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default:
      return row[x];
  }
}

void DecodeRgbIndices(Bytes dib, const DibHeader& h, DibIndices& out) {
  const std::size_t stride = RowStride(h.width, h.bit_count);
  // The subtraction cannot wrap, because ReadDibHeader rejects a bits_offset beyond the buffer.
  // The last row needs its padding too.
  if (stride * h.height > dib.size() - h.bits_offset) Invalid("pixel data runs past the end");
  for (int r = 0; r < h.height; ++r) {
    const std::uint8_t* row = dib.data() + h.bits_offset + stride * r;
    std::uint8_t* dst = out.indices.data() + static_cast<std::size_t>(h.height - 1 - r) * h.width;
    for (int x = 0; x < h.width; ++x) dst[x] = IndexInRow(row, x, h.bit_count);
  }
}

// Walks an RLE8 stream. Rows are encoded up to the next multiple of 4 pixels; pixels past the
// width are dropped. y counts rows from the bottom, as they are stored.
class Rle8Decoder {
 public:
  Rle8Decoder(Bytes data, const DibHeader& h, DibIndices& out)
      : data_(data),
        width_(h.width),
        height_(h.height),
        row_limit_((h.width + 3) & ~3),
        out_(out) {}

  void Run() {
    for (;;) {
      const std::uint8_t count = Next();
      const std::uint8_t value = Next();
      // A non-zero count repeats the value, so 3, 7 gives three pixels of index 7. After a zero
      // count the second byte is an escape code, or from 3 up the length of a literal run.
      if (count > 0) {
        Fill(count, value);
      } else if (value == 0) {
        EndOfLine();
      } else if (value == 1) {
        return;
      } else if (value == 2) {
        Delta();
      } else {
        Absolute(value);
      }
    }
  }

 private:
  std::uint8_t Next() {
    if (pos_ >= data_.size()) Invalid("RLE8 data ends before the end-of-bitmap mark");
    return data_[pos_++];
  }

  // Checks the whole run before a pixel is written, so Put needs no row check. With a width of 5
  // the limit is 8: a run may reach column 8, and Put drops columns 5 to 7.
  std::uint8_t* RowForRun(int n) {
    if (y_ >= height_) Invalid("RLE8 run past the last row");
    if (x_ + n > row_limit_) Invalid("RLE8 run past the end of a row");
    return out_.indices.data() + static_cast<std::size_t>(height_ - 1 - y_) * width_;
  }

  void Put(std::uint8_t* row, std::uint8_t value) {
    // x_ advances even for dropped pixels, so that the limit check of the next run counts them.
    if (x_ < width_) row[x_] = value;
    ++x_;
  }

  void Fill(int n, std::uint8_t value) {
    std::uint8_t* row = RowForRun(n);
    for (int i = 0; i < n; ++i) Put(row, value);
  }

  void Absolute(int n) {
    std::uint8_t* row = RowForRun(n);
    for (int i = 0; i < n; ++i) Put(row, Next());
    if (n & 1) Next();  // absolute runs are padded to a 16-bit boundary
  }

  // y_ may become equal to height_ here, which lets a stream close its last row before the
  // end-of-bitmap mark. A run started there is rejected by RowForRun.
  void EndOfLine() {
    if (y_ >= height_) Invalid("RLE8 end of line past the last row");
    x_ = 0;
    ++y_;
  }

  // Moves right and up in stored order without writing; the pixels passed over keep the 0 that
  // DecodeDibIndices filled in.
  void Delta() {
    x_ += Next();
    y_ += Next();
    if (x_ > row_limit_ || y_ > height_) Invalid("RLE8 delta moves past the picture");
  }

  Bytes data_;
  int width_, height_, row_limit_;
  DibIndices& out_;
  std::size_t pos_ = 0;
  int x_ = 0, y_ = 0;
};

void DecodeRle8Indices(Bytes dib, const DibHeader& h, DibIndices& out) {
  std::size_t length = dib.size() - h.bits_offset;
  // A size of 0 means not given, and the stream may then use the rest of the buffer. Otherwise the
  // decoder sees exactly size_image bytes.
  if (h.size_image != 0) {
    if (h.size_image > length) Invalid("pixel data runs past the end");
    length = h.size_image;
  }
  Rle8Decoder(dib.subspan(h.bits_offset, length), h, out).Run();
}

void DecodeRgb24(Bytes dib, const DibHeader& h, Surface& out) {
  const std::size_t stride = RowStride(h.width, 24);
  if (stride * h.height > dib.size() - h.bits_offset) Invalid("pixel data runs past the end");
  for (int r = 0; r < h.height; ++r) {
    const std::uint8_t* src = dib.data() + h.bits_offset + stride * r;
    Pixel* dst = out.Row(h.height - 1 - r);
    for (int x = 0; x < h.width; ++x, src += 3) {
      // Samples are stored blue, green, red: bytes 0x10, 0x20, 0x30 become 0xFF302010.
      dst[x] = 0xFF000000u | (static_cast<Pixel>(src[2]) << 16) |
               (static_cast<Pixel>(src[1]) << 8) | src[0];
    }
  }
}

}  // namespace

std::int16_t ColorTableSize(std::span<const std::uint8_t> header) {
  if (header.size() < static_cast<std::size_t>(kDibHeaderSize)) Invalid("header is truncated");
  const std::uint32_t used = U32(header, 32);
  // The cast can give a negative count, for example 0x8000 becomes -32768; ReadDibHeader turns
  // that away before using it as a size.
  if (used != 0) return static_cast<std::int16_t>(used & 0xFFFF);
  switch (U16(header, 14)) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

DibHeader ReadDibHeader(std::span<const std::uint8_t> dib) {
  if (dib.size() < static_cast<std::size_t>(kDibHeaderSize)) Invalid("header is truncated");
  const std::uint32_t header_size = U32(dib, 0);
  if (header_size != kDibHeaderSize) {
    Invalid("header size " + std::to_string(header_size) + " is not 40");
  }
  DibHeader h;
  const auto width = static_cast<std::int32_t>(U32(dib, 4));
  const auto height = static_cast<std::int32_t>(U32(dib, 8));
  CheckSize(width, height);
  h.width = width;
  h.height = height;
  if (U16(dib, 12) != 1) Invalid("plane count must be 1");
  h.bit_count = U16(dib, 14);
  h.compression = U32(dib, 16);
  CheckFormat(h.bit_count, h.compression);
  h.size_image = U32(dib, 20);
  h.color_count = ColorTableSize(dib);
  if (h.color_count < 0) Invalid("colour count " + std::to_string(h.color_count));
  // An 8-bit picture with no explicit count has 256 entries, so its pixels start at 40 + 4 x 256 =
  // 1064. A 24-bit picture with a colour table has its offset moved in the same way.
  h.bits_offset = kDibHeaderSize + 4 * static_cast<std::size_t>(h.color_count);
  if (h.bits_offset > dib.size()) Invalid("colour table runs past the end");
  return h;
}

std::vector<ColorRef> ReadColorTable(std::span<const std::uint8_t> dib, const DibHeader& header) {
  std::vector<ColorRef> table(static_cast<std::size_t>(header.color_count));
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Relies on a header from ReadDibHeader for the same bytes, which has proved that the table
    // fits. The quad 0x10, 0x20, 0x30 becomes 0x00102030, with red in the low byte.
    const std::uint8_t* quad = dib.data() + kDibHeaderSize + 4 * i;  // blue, green, red, 0
    table[i] =
        quad[2] | (static_cast<ColorRef>(quad[1]) << 8) | (static_cast<ColorRef>(quad[0]) << 16);
  }
  return table;
}

DibIndices DecodeDibIndices(std::span<const std::uint8_t> dib) {
  const DibHeader h = ReadDibHeader(dib);
  if (h.bit_count == 24) Invalid("a 24-bit picture has no colour indices");
  DibIndices out;
  out.width = h.width;
  out.height = h.height;
  out.color_table = ReadColorTable(dib, h);
  out.indices.assign(static_cast<std::size_t>(h.width) * h.height, 0);
  if (h.compression == kBiRle8) {
    DecodeRle8Indices(dib, h, out);
  } else {
    DecodeRgbIndices(dib, h, out);
  }
  return out;
}

std::unique_ptr<Surface> DecodeDib(std::span<const std::uint8_t> dib) {
  const DibHeader h = ReadDibHeader(dib);
  if (h.bit_count == 24) {
    auto surface = std::make_unique<Surface>(h.width, h.height);
    DecodeRgb24(dib, h, *surface);
    return surface;
  }
  const DibIndices picture = DecodeDibIndices(dib);
  auto surface = std::make_unique<Surface>(h.width, h.height);
  const std::size_t table_size = picture.color_table.size();
  for (int y = 0; y < h.height; ++y) {
    const std::uint8_t* index = picture.indices.data() + static_cast<std::size_t>(y) * h.width;
    Pixel* dst = surface->Row(y);
    for (int x = 0; x < h.width; ++x) {
      // A table can be shorter than the bit depth allows: with 3 entries, a 4-bit pixel may still
      // hold index 9.
      dst[x] =
          index[x] < table_size ? PixelFromColor(picture.color_table[index[x]]) : PixelFromColor(0);
    }
  }
  return surface;
}

}  // namespace zumbra::gfx
