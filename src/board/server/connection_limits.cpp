/*
 * Counts open connections in all and for each client, and gives each admitted one a slot that
 * stands for its place. Admit raises the counts under the mutex; destroying a slot, or moving
 * another onto it, calls Release, which lowers them under the same mutex. The limits object must
 * therefore outlive its slots. A trusted proxy's slot has an empty key and touches the total only.
 */
#include "connection_limits.h"

#include "client_address.h"

#include <algorithm>
#include <utility>

namespace zumbra::board {

// The source is left without limits_, so its destructor does not give the same place back again.
ConnectionSlot::ConnectionSlot(ConnectionSlot&& other) noexcept
    : limits_(std::exchange(other.limits_, nullptr)), key_(std::move(other.key_)) {}

ConnectionSlot& ConnectionSlot::operator=(ConnectionSlot&& other) noexcept {
  if (this != &other) {
    if (limits_) limits_->Release(key_);
    limits_ = std::exchange(other.limits_, nullptr);
    key_ = std::move(other.key_);
  }
  return *this;
}

ConnectionSlot::~ConnectionSlot() {
  if (limits_) limits_->Release(key_);
}

ConnectionLimits::ConnectionLimits(std::vector<std::string> trusted_proxies,
                                   std::size_t per_client, std::size_t total)
    : trusted_proxies_(std::move(trusted_proxies)), per_client_(per_client), total_(total) {}

ConnectionLimits::Verdict ConnectionLimits::Admit(const boost::asio::ip::address& address,
                                                  ConnectionSlot& slot) {
  std::string key = RateKey(address.to_string());
  const bool proxy = std::find(trusted_proxies_.begin(), trusted_proxies_.end(),
                               address.to_string()) != trusted_proxies_.end();
  if (proxy) key.clear();
  std::lock_guard lock(mutex_);
  if (open_ >= total_) return Verdict::Total;
  if (!proxy) {
    std::size_t& held = by_client_[key];
    if (held >= per_client_) return Verdict::PerClient;
    ++held;
  }
  ++open_;
  // slot must arrive empty: a held one would call Release here, which locks the mutex this thread
  // already holds.
  slot = ConnectionSlot(this, std::move(key));
  return Verdict::Admitted;
}

std::size_t ConnectionLimits::Open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void ConnectionLimits::Release(const std::string& key) {
  std::lock_guard lock(mutex_);
  --open_;
  if (key.empty()) return;
  const auto found = by_client_.find(key);
  // The entry goes with the client's last connection, so the map does not grow with every client
  // ever seen.
  if (found != by_client_.end() && --found->second == 0) by_client_.erase(found);
}

}  // namespace zumbra::board
