/*
 * Folds the visited world fields into one 64-bit value, which ReplayRecorder stores with each
 * check and at the finish.
 */
#include "game/world_check.h"

#include <type_traits>

#include "game/world_fields.h"

namespace zumbra::game {
namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

class Fnv1a {
 public:
  template <typename T>
  void Add(T value) {
    if constexpr (std::is_same_v<T, bool>) {
      AddByte(value ? 1u : 0u);
    } else {
      // Unsigned, so the shift brings in zeros: a 16-bit -2 is hashed as 0xFE, then 0xFF.
      auto bits = static_cast<std::make_unsigned_t<T>>(value);
      for (unsigned i = 0; i < sizeof(T); ++i) {
        AddByte(static_cast<std::uint8_t>(bits & 0xFFu));
        bits = static_cast<std::make_unsigned_t<T>>(bits >> 8u);
      }
    }
  }
  std::uint64_t Value() const { return hash_; }

 private:
  void AddByte(std::uint8_t byte) {
    hash_ ^= byte;
    hash_ *= kFnvPrime;
  }
  std::uint64_t hash_ = kFnvOffset;
};

}  // namespace

std::uint64_t WorldCheck(const World& world) {
  Fnv1a hash;
  VisitWorldFields(world, [&hash](const char*, const auto& field) {
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>) {
      // Free slots are hashed too, so a stale value left in one changes the result.
      for (const auto value : field) hash.Add(value);
    } else {
      hash.Add(field);
    }
  });
  return hash.Value();
}

}  // namespace zumbra::game
