/*
 * Makes gzip and brotli forms of a block of data held in memory, and picks the form to send for an
 * Accept-Encoding list. Each compressor sizes its output for the worst case, runs the encoder once
 * and cuts the result to the length written. The choice reads a q-value for each listed coding,
 * then lets the wildcard speak for gzip or brotli where the list does not name them.
 */
#include "compression.h"

#include "http_message.h"

#include <zlib.h>

#include <cctype>
#include <charconv>
#include <stdexcept>

#ifdef ZUMBRA_HAVE_BROTLI
#include <brotli/encode.h>
#endif

namespace zumbra::board {

namespace {

constexpr int kGzipWindow = 15 + 16;  // zlib's way of asking for a gzip header
constexpr int kMemoryLevel = 9;

// The q-value of one Accept-Encoding item ("gzip;q=0.5"): 1 unless it says otherwise.
double Quality(std::string_view parameters) {
  const auto at = parameters.find("q=");
  if (at == std::string_view::npos) return 1;
  // For ";q=0.5" the number starts at index 3 and gives 0.5; text that is no number gives 0, which
  // refuses the coding.
  const std::string_view text = Trimmed(parameters.substr(at + 2));
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0;
}

}  // namespace

std::string Gzipped(std::string_view data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib cannot start a gzip stream");
  }
  // deflateBound gives the largest size the stream can reach, so a single deflate call with
  // Z_FINISH has room to end it.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // Thrown only after deflateEnd, so a failure does not leak zlib's state.
  if (result != Z_STREAM_END) throw std::runtime_error("zlib could not gzip a file");
  return out;
}

std::optional<std::string> Brotlied(std::string_view data) {
#ifdef ZUMBRA_HAVE_BROTLI
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  std::string out(size, '\0');
  // size goes in as the room in out and comes back as the bytes written.
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                             &size, reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
#else
  (void)data;
  return std::nullopt;
#endif
}

Encoding ChosenEncoding(std::string_view accept, bool have_gzip, bool have_brotli) {
  // -1 until the list names the coding: then "*" speaks for it.
  double gzip = -1, brotli = -1, any = 0;
  for (const std::string_view listed : ListItems(accept)) {
    // Codings and their parameters are case-insensitive.
    std::string item(listed);
    for (char& c : item) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto semicolon = item.find(';');
    const std::string_view coding = Trimmed(std::string_view(item).substr(0, semicolon));
    const double q =
        semicolon == std::string::npos ? 1 : Quality(std::string_view(item).substr(semicolon));
    if (coding == "br") brotli = q;
    if (coding == "gzip" || coding == "x-gzip") gzip = q;
    if (coding == "*") any = q;
  }
  // "br;q=0, *" leaves brotli at 0, because it was named, and raises gzip to 1.
  if (brotli < 0) brotli = any;
  if (gzip < 0) gzip = any;
  if (have_brotli && brotli > 0 && brotli >= gzip) return Encoding::Brotli;
  if (have_gzip && gzip > 0) return Encoding::Gzip;
  // Reached when brotli is rated below gzip but no gzip form is at hand.
  if (have_brotli && brotli > 0) return Encoding::Brotli;
  return Encoding::Identity;
}

}  // namespace zumbra::board
