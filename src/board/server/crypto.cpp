/*
 * Wraps the kernel's random source and OpenSSL's digests for the rest of the board. Raw bytes
 * travel as vectors, and Hex and FromHex turn them into text and back. A system or OpenSSL call
 * that fails ends in an exception, so a caller does not get a partial result. The functions keep
 * no state between calls.
 */
#include "crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace zumbra::board {

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::size_t filled = 0;
  // getrandom may give fewer bytes than asked, so the loop goes on from where it stopped. A count
  // of 0 skips it and gives an empty vector.
  while (filled < count) {
    const ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
    if (got < 0) {
      // A signal came before any byte was written; the same request is made again.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    // High half first: the byte 175 is 10 * 16 + 15 and gives "af".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  return Hex(bytes.data(), bytes.size());
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<std::uint8_t> FromHex(std::string_view hex) {
  // Also keeps hex[i + 1] below within the text. Empty text passes and gives no bytes.
  if (hex.size() % 2 != 0) throw std::invalid_argument("an odd number of hex digits");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) throw std::invalid_argument("not a hex digit");
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

std::string Sha256Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  // The buffer fits OpenSSL's largest digest; length is 32 for SHA-256, so the text has 64 digits.
  return Hex(digest, length);
}

std::vector<std::uint8_t> HmacSha256(const std::vector<std::uint8_t>& key, std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest,
           &length) == nullptr) {
    throw std::runtime_error("HMAC-SHA256 failed");
  }
  // 32 bytes, of which the daily swarm takes the first 16.
  return {digest, digest + length};
}

bool SameInConstantTime(std::string_view a, std::string_view b) {
  // The sizes must be compared first, or CRYPTO_memcmp would read past the shorter one.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace zumbra::board
