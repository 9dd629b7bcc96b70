#pragma once
// How many connections the board holds at once, in all and for each client: a client is an
// IPv4 address or an IPv6 /64, the rate limits' key (RateKey). The operator's own proxies
// speak for many clients and are held to the whole limit only.

#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zumbra::board {

inline constexpr std::size_t kMaxConnectionsPerClient = 64;
inline constexpr std::size_t kMaxConnections = 20000;

class ConnectionLimits;

// One held connection; it gives its place back when it ends.
class ConnectionSlot {
 public:
  ConnectionSlot() = default;
  ConnectionSlot(ConnectionLimits* limits, std::string key) : limits_(limits), key_(std::move(key)) {}
  ConnectionSlot(ConnectionSlot&& other) noexcept;
  ConnectionSlot& operator=(ConnectionSlot&& other) noexcept;
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
  ~ConnectionSlot();
  // The client it counts against; empty for a trusted proxy's connection.
  const std::string& Client() const { return key_; }

 private:
  ConnectionLimits* limits_ = nullptr;
  std::string key_;  // empty for a trusted proxy's connection
};

class ConnectionLimits {
 public:
  ConnectionLimits(std::vector<std::string> trusted_proxies, std::size_t per_client = kMaxConnectionsPerClient,
                   std::size_t total = kMaxConnections);

  enum class Verdict { Admitted, PerClient, Total };
  // A place for a connection from `address`, or why there is none.
  Verdict Admit(const boost::asio::ip::address& address, ConnectionSlot& slot);
  std::size_t Open() const;

 private:
  friend class ConnectionSlot;
  void Release(const std::string& key);

  const std::vector<std::string> trusted_proxies_;
  const std::size_t per_client_, total_;
  mutable std::mutex mutex_;
  std::size_t open_ = 0;
  std::unordered_map<std::string, std::size_t> by_client_;
};

}  // namespace zumbra::board
