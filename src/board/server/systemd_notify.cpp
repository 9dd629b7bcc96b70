/*
 * Passes the service's state to systemd through sd_notify and works out how often the watchdog
 * needs a sign of life.
 */
#include "systemd_notify.h"

#include <systemd/sd-daemon.h>

namespace zumbra::board {

void NotifyReady(const std::string& status) {
  sd_notify(0, ("READY=1\nSTATUS=" + status).c_str());
}

void NotifyStopping() {
  sd_notify(0, "STOPPING=1");
}

void NotifyAlive() {
  sd_notify(0, "WATCHDOG=1");
}

std::optional<std::chrono::microseconds> WatchdogInterval() {
  std::uint64_t usec = 0;
  if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0) return std::nullopt;
  // A 30 s watchdog reads as 30000000 and gives 15 s.
  return std::chrono::microseconds(usec / 2);
}

}  // namespace zumbra::board
