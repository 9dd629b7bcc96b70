// The tick of a full swarm in WebAssembly, measured as zumbra-sim --bench measures it natively
// (same swarm, same seed, same playfield), so that bench/web-vs-native can compare the two:
//   node zumbra-bench.mjs TICKS SEED  ->  {"ticks": N, "tick_median_us": T}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx/bitmap_resource.h"
#include "headless_game.h"
#include "web/api/page_high_scores.h"
#include "web/api/web_host.h"

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  const long ticks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
  const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  if (ticks < 1) return 2;

  zumbra::web::PageHighScores table;
  zumbra::web::WebHost host(table);
  host.SetSoundChecked(false);
  host.SetMusicChecked(false);
  zumbra::sim::HeadlessGame headless(host, seed, 569, 385, zumbra::gfx::EmbeddedResources());
  headless.FillSwarm();

  std::vector<Clock::duration> samples;
  samples.reserve(static_cast<std::size_t>(ticks));
  for (long t = 0; t < ticks; ++t) {
    headless.game.world.FireRequested = true;
    headless.game.world.CansLeft = 3;
    const auto start = Clock::now();
    headless.game.Timer1Timer();
    samples.push_back(Clock::now() - start);
    host.ClearCalls();
    host.ClearChanged();
  }
  std::sort(samples.begin(), samples.end());
  const double median =
      std::chrono::duration<double, std::micro>(samples[samples.size() / 2]).count();
  std::printf("{\"ticks\": %ld, \"tick_median_us\": %.3f}\n", ticks, median);
  return 0;
}
