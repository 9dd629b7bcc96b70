#pragma once
// The operator's commands, run beside a serving board on the same store: hide a game from
// every board, show it again, and judge every accepted game once more with this program's
// core, which finds the games a change to the rules would now score differently.

#include <cstdint>
#include <ostream>
#include <string>

#include "board/store/store.h"
#include "daily.h"

namespace zumbra::board {

// Each returns the exit status and writes what it did, or why not, to `out`.
int HideGame(Store& store, std::int64_t id, const std::string& reason, std::ostream& out);
int UnhideGame(Store& store, std::int64_t id, std::ostream& out);
// Lists "ID: reason" for each accepted game the core no longer gives the same score and
// length; 1 when there is any.
int Reverify(Store& store, const DailySecret& secret, std::ostream& out);

}  // namespace zumbra::board
