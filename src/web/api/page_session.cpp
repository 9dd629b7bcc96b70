#include "web/api/page_session.h"

#include <algorithm>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

#include "game/replay.h"
#include "gfx/bitmap_resource.h"
#include "support/errors.h"

namespace zumbra::web {
namespace {

// Reads the bytes the page copied in where they are: a replay may be 64 MiB, and a string
// stream would hold a second copy of it.
class ViewBuffer : public std::streambuf {
 public:
  explicit ViewBuffer(std::string_view bytes) {
    // The get area is only read; streambuf just wants non-const pointers.
    char* begin = const_cast<char*>(bytes.data());
    setg(begin, begin, begin + bytes.size());
  }
};

}  // namespace

PageSession::PageSession(std::uint64_t seed)
    : random(seed), rgba_(static_cast<std::size_t>(kPlayfieldWidth) * kPlayfieldHeight * 4, 0) {
  driver.SetRecorder(&recorder, &last_replay);
  host.SetDriver(&driver);
}

void LastReplay::GameRecorded(const game::Replay& replay, bool complete) {
  if (!complete) return;  // the game outgrew the recorder: no replay to offer
  std::ostringstream out;
  game::WriteReplay(replay, out);
  text_ = out.str();
  host_.QueueGameRecorded();
}

void PageSession::NewDailyGame(std::string_view date, const game::RandomState& day) {
  if (!game::IsReplayDate(date)) {
    throw Exception("The board's daily swarm is of no day: \"" + std::string(date) + "\"");
  }
  driver.NewDailyGame(date, day);
}

void PageSession::Tick() {
  driver.TickAndReportDivergence();
}

void PageSession::Watch(std::string_view text) {
  ViewBuffer buffer(text);
  std::istream in(&buffer);
  driver.Watch(game::ReadReplay(in, text.size()));
}

void PageSession::Activate() {
  sprites.Create(gfx::EmbeddedResources());
  game.Activate();
}

void PageSession::CopyChangedPixels() {
  if (host.WholeChanged()) {
    CopyRect(0, 0, kPlayfieldWidth, kPlayfieldHeight);
    return;
  }
  for (const game::PlayfieldRect& r : host.ChangedRects()) {
    CopyRect(r.left, r.top, r.width, r.height);
  }
}

// Surface pixels are 0xFFRRGGBB words; the canvas wants the bytes R, G, B, A.
void PageSession::CopyRect(int left, int top, int width, int height) {
  const int x0 = std::max(left, 0);
  const int y0 = std::max(top, 0);
  const int x1 = std::min(left + width, kPlayfieldWidth);
  const int y1 = std::min(top + height, kPlayfieldHeight);
  for (int y = y0; y < y1; ++y) {
    const gfx::Pixel* from = imgSpace.Row(y);
    std::uint8_t* to = rgba_.data() + (static_cast<std::size_t>(y) * kPlayfieldWidth + x0) * 4;
    for (int x = x0; x < x1; ++x) {
      const gfx::Pixel p = from[x];
      *to++ = static_cast<std::uint8_t>(p >> 16);
      *to++ = static_cast<std::uint8_t>(p >> 8);
      *to++ = static_cast<std::uint8_t>(p);
      *to++ = 0xFF;
    }
  }
}

}  // namespace zumbra::web
