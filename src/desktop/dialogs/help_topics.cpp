/*
 * Splits a help text into topics in one pass, line by line. At each marker line ReadMarker decides
 * whether a topic opens, and current then points at the topic that collects the following lines,
 * or at nothing while lines are dropped.
 */
#include "desktop/dialogs/help_topics.h"

#include <charconv>

namespace zumbra::app {
namespace {

// The closing space belongs to the marker, so a line starting with "@topics" is ordinary body
// text.
constexpr std::string_view kMarker = "@topic ";

std::string_view TrimmedLeft(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Reads "<number> <title>" after a marker; false when the number is missing.
bool ReadMarker(std::string_view rest, int& context, std::string& title) {
  rest = TrimmedLeft(rest);
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), context);
  // A number too large for an int is refused here as well as a missing one.
  if (error != std::errc() || end == rest.data()) return false;
  title = std::string(TrimmedLeft(rest.substr(static_cast<std::size_t>(end - rest.data()))));
  return true;
}

}  // namespace

std::map<int, HelpTopic> ParseHelpTopics(std::string_view text) {
  std::map<int, HelpTopic> topics;
  HelpTopic* current = nullptr;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(kMarker)) {
      int context = 0;
      std::string title;
      current =
          ReadMarker(line.substr(kMarker.size()), context, title) ? &topics[context] : nullptr;
      // A number used twice starts afresh: the later title and body replace the earlier. The
      // pointer stays valid as topics are added, because std::map does not move its elements.
      if (current) *current = HelpTopic{std::move(title), {}};
    } else if (current) {
      current->body.append(line).append("\n");
    }
  }
  return topics;
}

}  // namespace zumbra::app
