#pragma once
// zumbra-sim --bench: the cost of a tick of a full swarm against the cost of the frame's
// memory traffic (one clear plus one whole-frame copy), measured in the same run.

#include <cstdint>

#include <nlohmann/json.hpp>

namespace zumbra::gfx {
class ResourceStore;
}

namespace zumbra::sim {

struct BenchResult {
  double tick_median_us = 0;
  double clear_copy_median_us = 0;
};

BenchResult RunBench(std::int64_t ticks, std::uint64_t seed, int width, int height,
                     const gfx::ResourceStore& store);

nlohmann::ordered_json BenchToJson(std::int64_t ticks, const BenchResult& result);

}  // namespace zumbra::sim
