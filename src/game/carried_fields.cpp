#include "game/carried_fields.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace zumbra::game {
namespace {

template <typename Table>
void CopyTable(const Table& from, Table& to) {
  std::copy(std::begin(from), std::end(from), std::begin(to));
}

// The same fields by the same names on either side.
template <typename From, typename To>
void CopyCarried(const From& from, To& to) {
  to.StingerCooldown = from.StingerCooldown;
  CopyTable(from.BeeScoreTable, to.BeeScoreTable);
  CopyTable(from.SprayFrame, to.SprayFrame);
  CopyTable(from.SprayDY, to.SprayDY);
  CopyTable(from.StingerDY, to.StingerDY);
}

// The values each entry of a shot table may hold: a slot's step is the one its last shot set,
// or 0 while it never fired; the unused eleventh slot stays 0.
struct Allowed {
  int field;  // in VisitCarriedFields order
  const char* name;
  std::int16_t low, high;
  bool range;  // the field's range in a world (low and high unused), else one of the two
};
constexpr Allowed kAllowed[] = {
    {2, "SprayFrame", 0, 0, true},  // 0 at a shot, then 1, 2, 3, 2, 3...
    {3, "SprayDY", 0, kShotStep, false},
    {4, "StingerDY", 0, kStingerStep, false},
};

// "6 is outside 0..5": a carried value held to the range its field has in a world.
std::optional<std::string> OutsideWorldRange(std::string_view name, std::int16_t v) {
  const ValueRange r = WorldFieldRange(name);
  if (v >= r.min && v <= r.max) return std::nullopt;
  return std::to_string(v) + " is outside " + std::to_string(r.min) + ".." + std::to_string(r.max);
}

std::optional<WorldFault> TableFault(const Allowed& a, const std::int16_t (&table)[kShotSlots]) {
  for (int i = 0; i < kShotSlots; ++i) {
    const std::int16_t v = table[i];
    const std::string where = std::string(a.name) + "[" + std::to_string(i) + "]";
    const std::string value = std::to_string(v);
    if (i >= kUsedShotSlots) {
      if (v != 0) return WorldFault{a.field, where, value + " in a slot no shot uses"};
    } else if (a.range) {
      if (auto why = OutsideWorldRange(a.name, v)) return WorldFault{a.field, where, *why};
    } else if (v != a.low && v != a.high) {
      return WorldFault{
          a.field, where,
          value + " is none of " + std::to_string(a.low) + ", " + std::to_string(a.high)};
    }
  }
  return std::nullopt;
}

}  // namespace

CarriedFields CarriedFrom(const World& world) {
  CarriedFields carried;
  CopyCarried(world, carried);
  return carried;
}

void ApplyCarried(const CarriedFields& carried, World& world) {
  CopyCarried(carried, world);
}

CarriedFields FreshProgramCarry() {
  CarriedFields carried;
  std::copy(std::begin(kBeeScores), std::end(kBeeScores), carried.BeeScoreTable);
  return carried;
}

std::optional<WorldFault> FindCarriedFault(const CarriedFields& c) {
  if (auto why = OutsideWorldRange("StingerCooldown", c.StingerCooldown)) {
    return WorldFault{0, "StingerCooldown", *why};
  }
  // Activate fills the table and nothing else writes it.
  for (int k = 0; k < kBeeKinds; ++k) {
    if (c.BeeScoreTable[k] != kBeeScores[k]) {
      return WorldFault{1, "BeeScoreTable[" + std::to_string(k) + "]",
                        std::to_string(c.BeeScoreTable[k]) + " is not the rules' " +
                            std::to_string(kBeeScores[k])};
    }
  }
  if (auto fault = TableFault(kAllowed[0], c.SprayFrame)) return fault;
  if (auto fault = TableFault(kAllowed[1], c.SprayDY)) return fault;
  return TableFault(kAllowed[2], c.StingerDY);
}

}  // namespace zumbra::game
