// The C interface the page calls: one session, the game's handlers, the queued host calls,
// the frame's pixels and changed rectangles, and the high-score table. Every handler catches
// what escapes it and queues the error report, as the window's one handler shows it; the two
// calls that take a file instead keep the reason they refused it for the page's own words.

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "scores/high_score_list.h"
#include "support/error_report.h"
#include "web/api/page_session.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define ZB_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define ZB_EXPORT extern "C"
#endif

namespace {

std::unique_ptr<zumbra::web::PageSession> session;
std::string text_out;  // the last text handed to the page
std::string refusal;   // why the last file handed in was refused

template <typename Handler>
auto Guarded(Handler handler) -> decltype(handler()) {
  try {
    return handler();
  } catch (const std::exception& error) {
    if (const std::optional<std::string> text = zumbra::support::ErrorReportText(error)) {
      session->host.QueueError(*text);
    }
  }
  return decltype(handler())();
}

// Runs a call that takes a file: 1 when it did, or 0 with the reason kept in `refusal`. Nothing
// is queued, so the page can say in one box which file was refused and that nothing changed.
template <typename Reader>
int Refusing(Reader reader) {
  refusal.clear();
  try {
    reader();
    return 1;
  } catch (const std::bad_alloc&) {
    refusal = "there is not enough memory to read it.";
  } catch (const std::exception& error) {
    refusal = zumbra::support::ErrorReportText(error).value_or("");
  }
  return 0;
}

zumbra::game::Game& TheGame() {
  return session->game;
}

zumbra::game::GameDriver& Driver() {
  return session->driver;
}

}  // namespace

ZB_EXPORT void zb_start(std::uint32_t seed_high, std::uint32_t seed_low) {
  session = std::make_unique<zumbra::web::PageSession>(
      (static_cast<std::uint64_t>(seed_high) << 32) | seed_low);
  Guarded([] { session->Activate(); });
}

ZB_EXPORT void zb_new_game() {
  Guarded([] { Driver().NewGame(); });
}
// A game from the daily start the board gave: the day and the generator's two 64-bit words,
// each as high and low halves.
ZB_EXPORT void zb_new_daily_game(const char* date, std::uint32_t state_high,
                                 std::uint32_t state_low, std::uint32_t increment_high,
                                 std::uint32_t increment_low) {
  const auto word = [](std::uint32_t high, std::uint32_t low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
  };
  Guarded([&] {
    session->NewDailyGame(date, {word(state_high, state_low), word(increment_high, increment_low)});
  });
}
ZB_EXPORT int zb_daily_game() {
  return session->DailyGame() ? 1 : 0;
}
ZB_EXPORT void zb_tick() {
  Guarded([] { session->Tick(); });
}
// The keyboard hook: returns 1 when the game took the key.
ZB_EXPORT int zb_app_message(int message, int key) {
  return Guarded([&] {
    return message == zumbra::game::WM_KEYDOWN && Driver().KeyDown(static_cast<std::uint16_t>(key))
               ? 1
               : 0;
  });
}
ZB_EXPORT void zb_key_up() {
  Guarded([] { Driver().KeyUp(); });
}
ZB_EXPORT int zb_mouse_move(int x) {
  return Guarded(
      [&] { return static_cast<int>(Driver().MouseMove(static_cast<std::int16_t>(x))); });
}
ZB_EXPORT void zb_mouse_down() {
  Guarded([] { Driver().MouseDown(); });
}
ZB_EXPORT void zb_pause_click() {
  Guarded([] { Driver().Pause(); });
}
// Exit: the timer stops, as the window's does, and a game still running keeps its replay.
ZB_EXPORT void zb_close() {
  Guarded([] {
    session->host.SetTimerEnabled(false);
    Driver().EndRecording();
  });
}

// The largest files the page hands in, so it can refuse bigger ones before copying them.
ZB_EXPORT int zb_max_replay_bytes() {
  return static_cast<int>(zumbra::web::kMaxReplayBytes);
}
ZB_EXPORT int zb_max_table_bytes() {
  return static_cast<int>(zumbra::scores::kMaxFileBytes);
}
// Why the last replay or table handed in was refused ("line 3: ...", with a full stop).
ZB_EXPORT const char* zb_refusal_text() {
  return refusal.c_str();
}

// Replays. Watch returns 1 when the replay is being watched, 0 when it was refused.
ZB_EXPORT int zb_watch(const char* text, int length) {
  // The length comes from the page; a negative one is no text at all.
  return Refusing(
      [&] { session->Watch({text, static_cast<std::size_t>(length < 0 ? 0 : length)}); });
}
ZB_EXPORT int zb_watching() {
  return Driver().Watching() ? 1 : 0;
}
// 0 none, 1 watching, 2 every check matched, 3 diverged; the tick is zb_verdict_tick().
ZB_EXPORT int zb_verdict() {
  return static_cast<int>(Driver().Verdict().outcome);
}
ZB_EXPORT int zb_verdict_tick() {
  return Driver().Verdict().tick;
}
ZB_EXPORT const char* zb_last_replay() {
  return session->last_replay.Text().c_str();
}
ZB_EXPORT int zb_last_replay_length() {
  return static_cast<int>(session->last_replay.Text().size());
}
ZB_EXPORT void zb_set_checks(int sound, int music) {
  session->host.SetSoundChecked(sound != 0);
  session->host.SetMusicChecked(music != 0);
}
ZB_EXPORT void zb_set_sound_available(int available) {
  TheGame().world.SoundAvailable = available != 0;
}

// Queued host calls: pairs of int32 (call, argument).
ZB_EXPORT const void* zb_calls() {
  return session->host.Calls().data();
}
ZB_EXPORT int zb_call_count() {
  return static_cast<int>(session->host.Calls().size());
}
ZB_EXPORT void zb_clear_calls() {
  session->host.ClearCalls();
}
ZB_EXPORT const char* zb_message_text() {
  return session->host.MessageText();
}
ZB_EXPORT const char* zb_error_text() {
  return session->host.ErrorText();
}
ZB_EXPORT const char* zb_score_caption() {
  return session->host.ScoreCaption();
}
ZB_EXPORT int zb_timer_enabled() {
  return session->host.TimerEnabled() ? 1 : 0;
}

// The frame: RGBA bytes of the whole playfield and the rectangles (int16 left, top, width,
// height) repainted since the last call; -1 rectangles means the whole field.
ZB_EXPORT int zb_width() {
  return zumbra::web::kPlayfieldWidth;
}
ZB_EXPORT int zb_height() {
  return zumbra::web::kPlayfieldHeight;
}
ZB_EXPORT const std::uint8_t* zb_pixels() {
  return session->Rgba();
}
ZB_EXPORT int zb_take_changes() {
  session->CopyChangedPixels();
  return session->host.WholeChanged() ? -1 : static_cast<int>(session->host.ChangedRects().size());
}
ZB_EXPORT const void* zb_changed_rects() {
  return session->host.ChangedRects().data();
}
ZB_EXPORT void zb_clear_changes() {
  session->host.ClearChanged();
}

// A few world values for the page and its tests.
ZB_EXPORT int zb_score() {
  return TheGame().world.Score;
}
ZB_EXPORT int zb_game_running() {
  return TheGame().world.GameRunning ? 1 : 0;
}
ZB_EXPORT int zb_ticks_since_new_game() {
  return Driver().TickCount();
}
ZB_EXPORT int zb_can_x() {
  return TheGame().world.CanX;
}
ZB_EXPORT int zb_active_bees() {
  return TheGame().world.LastActiveBee + 1;
}
ZB_EXPORT int zb_shots_in_flight() {
  int n = 0;
  for (int i = 0; i < zumbra::game::kUsedShotSlots; ++i) n += TheGame().world.SprayLife[i] > 0;
  return n;
}

// The high-score dialog. Prepare returns the score line placed (6..11) or -1.
ZB_EXPORT int zb_scores_prepare(int entering) {
  return Guarded([&] {
    const std::int32_t score = TheGame().world.Score;
    return session->high_scores.Prepare(entering != 0 ? &score : nullptr);
  });
}
ZB_EXPORT const char* zb_scores_label(int index) {
  text_out = zumbra::web::ShownAsUtf8(session->high_scores.Label(index));
  return text_out.c_str();
}
ZB_EXPORT void zb_scores_clear() {
  session->high_scores.Clear();
}
// Returns 1 when the table was saved, 0 when an error was queued.
ZB_EXPORT int zb_scores_ok(int entering, const char* typed_name) {
  return Guarded([&] {
    session->high_scores.Ok(entering != 0, typed_name);
    return 1;
  });
}
// Returns 1 when the bytes became the table, 0 when they were refused.
ZB_EXPORT int zb_scores_import(const char* bytes, int length) {
  return Refusing([&] { session->high_scores.Import({bytes, static_cast<std::size_t>(length)}); });
}
