#include "game/world_ranges.h"

#include <limits>
#include <type_traits>

#include "game/world_fields.h"

namespace zumbra::game {
namespace {

struct NamedRange {
  const char* name;
  ValueRange range;
};

// Read off the rules: New Game, the tick's phases and the input handlers.
constexpr NamedRange kRanges[] = {
    {"CansLeft", {0, 5}},         // three at New Game, one off per loss, back up to five
    {"CanDX", {-64, 64}},         // plus or minus the key step, zero after every tick
    {"KeyStep", {20, 64}},        // 20 at New Game and key release, 4 more a key up to 64
    {"FireCooldown", {0, 5}},     // five at a shot, counted down
    {"StingerCooldown", {0, 5}},  // five at a sting, counted down; New Game keeps it
    {"RespawnDelay", {0, 16}},    // sixteen at a lost can, counted down
    {"LastBee", {0, kBeeSlots - 1}},
    {"LastActiveBee", {0, kBeeSlots - 1}},
    {"BeeFrame", {0, 1}},
    {"BeeKind", {0, kBeeKinds - 1}},
    {"SprayFrame", {0, 3}},  // 0 and 1 once, then 2 and 3 in turn
    {"SprayLife", {0, 18}},
    {"StingerLife", {0, 20}},
    {"PoofFrame", {0, 3}},
    {"CanFadeFrame", {0, 3}},
};

template <typename T>
ValueRange FullWidth() {
  if constexpr (std::is_same_v<T, bool>) {
    return {0, 1};
  } else {
    return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
  }
}

template <typename T>
ValueRange RangeOf(std::string_view name) {
  for (const NamedRange& r : kRanges) {
    if (name == r.name) return r.range;
  }
  return FullWidth<T>();
}

std::string Outside(std::int32_t value, ValueRange range) {
  return std::to_string(value) + " is outside " + std::to_string(range.min) + ".." +
         std::to_string(range.max);
}

}  // namespace

ValueRange WorldFieldRange(std::string_view name) {
  return RangeOf<std::int16_t>(name);
}

std::optional<WorldFault> FindWorldFault(const World& world) {
  std::optional<WorldFault> fault;
  int field = 0;
  VisitWorldFields(world, [&](const char* name, const auto& value) {
    using Field = std::remove_cvref_t<decltype(value)>;
    if (fault) return;
    if constexpr (std::is_array_v<Field>) {
      const ValueRange range = RangeOf<std::remove_extent_t<Field>>(name);
      for (std::size_t i = 0; i < std::extent_v<Field> && !fault; ++i) {
        if (value[i] < range.min || value[i] > range.max) {
          fault = {field, std::string(name) + "[" + std::to_string(i) + "]",
                   Outside(value[i], range)};
        }
      }
    } else if constexpr (!std::is_same_v<Field, bool>) {
      const ValueRange range = RangeOf<Field>(name);
      if (value < range.min || value > range.max) {
        fault = {field, name, Outside(value, range)};
      } else if (std::string_view(name) == "LastActiveBee" && value > world.LastBee) {
        fault = {field, name,
                 std::to_string(value) + " is above LastBee " + std::to_string(world.LastBee)};
      }
    }
    ++field;
  });
  return fault;
}

}  // namespace zumbra::game
