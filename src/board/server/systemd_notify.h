#pragma once
// What the board tells systemd when it runs as a Type=notify service: ready once it listens,
// alive while its I/O loop turns, stopping when it stops. Outside systemd each is nothing.

#include <chrono>
#include <optional>
#include <string>

namespace zumbra::board {

void NotifyReady(const std::string& status);
void NotifyStopping();
void NotifyAlive();
// How often to say alive: half the service's WatchdogSec, none when it has no watchdog.
std::optional<std::chrono::microseconds> WatchdogInterval();

}  // namespace zumbra::board
