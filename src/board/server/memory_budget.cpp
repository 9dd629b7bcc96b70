/*
 * Counts the bytes held for clients against a share for each client and a total for all of them,
 * under one mutex. Every Take that returns Taken needs one Give with the same client and size,
 * which HeldBytes makes when it ends or is assigned over.
 */
#include "memory_budget.h"

#include <utility>

namespace zumbra::board {

MemoryBudget::MemoryBudget(std::size_t per_client, std::size_t total)
    : per_client_(per_client), total_(total) {}

MemoryBudget::Verdict MemoryBudget::Take(const std::string& client, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  // Subtracting from the limit avoids the overflow `held_ + bytes` could have.
  if (bytes > total_ - held_) return Verdict::Total;
  if (!client.empty()) {
    std::size_t& own = by_client_[client];
    if (bytes > per_client_ - own) {
      // The lookup above made an entry for a new client; a refusal must not leave it behind.
      if (own == 0) by_client_.erase(client);
      return Verdict::PerClient;
    }
    own += bytes;
  }
  held_ += bytes;
  return Verdict::Taken;
}

void MemoryBudget::Give(const std::string& client, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  held_ -= bytes;
  if (client.empty()) return;
  const auto found = by_client_.find(client);
  if (found == by_client_.end()) return;
  found->second -= bytes;
  if (found->second == 0) by_client_.erase(found);
}

std::size_t MemoryBudget::Held() {
  std::lock_guard lock(mutex_);
  return held_;
}

HeldBytes::HeldBytes(HeldBytes&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)),
      client_(std::move(other.client_)),
      bytes_(other.bytes_) {}

HeldBytes& HeldBytes::operator=(HeldBytes&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = std::exchange(other.budget_, nullptr);
    client_ = std::move(other.client_);
    bytes_ = other.bytes_;
  }
  return *this;
}

void HeldBytes::Release() {
  if (budget_) budget_->Give(client_, bytes_);
  budget_ = nullptr;
}

}  // namespace zumbra::board
