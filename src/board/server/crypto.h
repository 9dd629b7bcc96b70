#pragma once
// The board's few uses of cryptography: random tokens and secrets from the kernel, SHA-256
// for what is stored in their place, HMAC-SHA256 for the daily swarm, and a comparison whose
// time does not depend on where two strings first differ.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zumbra::board {

// `count` bytes from getrandom, waiting for the kernel's pool when it is not ready yet.
std::vector<std::uint8_t> RandomBytes(std::size_t count);

std::string Hex(const std::uint8_t* bytes, std::size_t count);
std::string Hex(const std::vector<std::uint8_t>& bytes);
// The bytes of lowercase or uppercase hex; throws std::invalid_argument on anything else.
std::vector<std::uint8_t> FromHex(std::string_view hex);

// Lowercase hex of the SHA-256 of `data`.
std::string Sha256Hex(std::string_view data);
std::vector<std::uint8_t> HmacSha256(const std::vector<std::uint8_t>& key, std::string_view data);

// True when a equals b; how long it takes depends only on their lengths.
bool SameInConstantTime(std::string_view a, std::string_view b);

}  // namespace zumbra::board
