#pragma once
// The bytes the board holds for clients at once: the bodies of requests being read (a body's
// whole declared length is set aside before its first byte) and answers made for one client
// alone while they are written. Without a bound, 20,000 connections that each declare a
// 1 MiB body would have the board set aside 20 GB; with one, a client past its share is told
// to come back and the rest are served.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zumbra::board {

inline constexpr std::size_t kMaxHeldPerClient = std::size_t{4} << 20;
inline constexpr std::size_t kMaxHeldBytes = std::size_t{512} << 20;

class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t per_client = kMaxHeldPerClient,
                        std::size_t total = kMaxHeldBytes);

  enum class Verdict { Taken, PerClient, Total };
  // Sets `bytes` aside for `client` ("" for the operator's proxies, held to the total alone).
  Verdict Take(const std::string& client, std::size_t bytes);
  void Give(const std::string& client, std::size_t bytes);
  std::size_t Held();

 private:
  const std::size_t per_client_, total_;
  std::mutex mutex_;
  std::size_t held_ = 0;
  std::unordered_map<std::string, std::size_t> by_client_;
};

// Bytes set aside until this ends.
class HeldBytes {
 public:
  HeldBytes() = default;
  HeldBytes(MemoryBudget* budget, std::string client, std::size_t bytes)
      : budget_(budget), client_(std::move(client)), bytes_(bytes) {}
  HeldBytes(HeldBytes&& other) noexcept;
  HeldBytes& operator=(HeldBytes&& other) noexcept;
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;
  ~HeldBytes() { Release(); }

 private:
  void Release();
  MemoryBudget* budget_ = nullptr;
  std::string client_;
  std::size_t bytes_ = 0;
};

}  // namespace zumbra::board
