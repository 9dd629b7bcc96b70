/*
 * Carries out the operator's commands on the store and turns each result into a line of text and
 * an exit status. Hiding and showing are single store calls, where false becomes status 1.
 * Reverify walks the accepted games in batches, judges each replay afresh and compares the verdict
 * with the stored one; it reports differences and changes nothing in the store.
 */
#include "operator_commands.h"

#include "verify/verify.h"

namespace zumbra::board {

namespace {

constexpr int kBatch = 100;

// Why the game stored as `was` no longer stands, or empty when it still does.
std::string Difference(const verify::Verdict& now, const Submission& was) {
  if (!now.accepted) return now.reason;
  if (now.score == was.score && now.ticks == was.ticks) return "";
  return "the core now scores " + std::to_string(now.score) + " in " + std::to_string(now.ticks) +
         " ticks, not " + std::to_string(was.score) + " in " + std::to_string(was.ticks);
}

}  // namespace

int HideGame(Store& store, std::int64_t id, const std::string& reason, std::ostream& out) {
  if (!store.Hide(id, reason)) {
    out << "zumbra-board: no accepted submission " << id << '\n';
    return 1;
  }
  out << "submission " << id << " hidden\n";
  return 0;
}

int UnhideGame(Store& store, std::int64_t id, std::ostream& out) {
  if (!store.Unhide(id)) {
    out << "zumbra-board: no accepted submission " << id << '\n';
    return 1;
  }
  out << "submission " << id << " shown again\n";
  return 0;
}

int Reverify(Store& store, const DailySecret& secret, std::ostream& out) {
  int differing = 0;
  std::int64_t checked = 0;
  // Pages by id, each batch starting after the last id seen. `after` has to move before the
  // `continue` below, or a batch whose submissions are all gone would be fetched again.
  for (std::int64_t after = 0;;) {
    const auto batch = store.AcceptedAfter(after, kBatch);
    if (batch.empty()) break;
    for (const Work& work : batch) {
      after = work.submission_id;
      const auto was = store.FindSubmission(work.submission_id);
      if (!was) continue;
      // Takes the time the game was received, not the present, as Verifier::Judge does, so both
      // judgings start from the same inputs.
      const auto now = verify::VerifySubmission(work.replay, secret.OpenAt(work.received));
      const std::string why = Difference(now, *was);
      ++checked;
      if (!why.empty()) {
        out << work.submission_id << ": " << why << '\n';
        ++differing;
      }
    }
  }
  out << checked << " accepted games played again, " << differing << " no longer match\n";
  return differing > 0 ? 1 : 0;
}

}  // namespace zumbra::board
