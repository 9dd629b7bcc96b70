/*
 * Turns embedded pictures into Qt images: the bytes are found by name, given a file header if they
 * lack one, and decoded as BMP. The window icon is built from the same lookup.
 */
#include "desktop/window/resource_images.h"

#include <QByteArray>
#include <QPixmap>

#include <cstdint>

#include "gfx/bitmap_resource.h"

namespace zumbra::app {
namespace {

std::uint32_t ReadU32(const QByteArray& bytes, int at) {
  std::uint32_t value = 0;
  // The unsigned cast keeps a byte of 0x80 or more from sign-extending over the bytes already
  // gathered.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

void AppendU32(QByteArray& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// Qt's BMP reader wants the 14-byte file header that a packed DIB leaves out.
QByteArray WithFileHeader(const QByteArray& dib) {
  constexpr int kFileHeader = 14;
  const std::uint32_t header_size = ReadU32(dib, 0);
  // The bit count is the low half of this word; the cast drops the compression field's bytes above
  // it.
  const std::uint32_t bits = static_cast<std::uint16_t>(ReadU32(dib, 14));
  std::uint32_t colours = ReadU32(dib, 32);
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  QByteArray file("BM");
  AppendU32(file, kFileHeader + static_cast<std::uint32_t>(dib.size()));
  AppendU32(file, 0);
  // Where the pixels start: a 40-byte header, 8 bits and a colour count of 0 give 14 + 40 + 4 *
  // 256 = 1078.
  AppendU32(file, kFileHeader + header_size + 4 * colours);
  return file + dib;
}

}  // namespace

QImage ResourceImage(std::string_view name) {
  const auto bytes = gfx::EmbeddedResources().Find(name);
  if (bytes.empty()) return {};
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
  // The size check keeps the header reads, which reach byte 35, inside the data.
  if (!data.startsWith("BM") && data.size() >= 40) data = WithFileHeader(data);
  return QImage::fromData(data, "BMP");
}

QImage ProgramIconImage() {
  QImage icon = ResourceImage("MAINICON");
  return icon.isNull() ? ResourceImage("ICON") : icon;
}

QIcon ProgramWindowIcon() {
  const QImage icon = ProgramIconImage();
  QIcon sizes;
  for (int factor : {1, 2, 4, 8}) {
    // FastTransformation repeats pixels without blending them.
    sizes.addPixmap(QPixmap::fromImage(icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio,
                                                   Qt::FastTransformation)));
  }
  return sizes;
}

}  // namespace zumbra::app
