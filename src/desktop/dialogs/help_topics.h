#pragma once
// The help file: topics in one text file, each opened by a marker line
//   @topic <context number> <title>
// and followed by its body in simple HTML. Lines before the first marker are ignored.

#include <map>
#include <string>
#include <string_view>

namespace zumbra::app {

struct HelpTopic {
  std::string title;
  std::string body;
};

// The topics of a help file's text, by context number. A marker whose number does not read
// as a number starts no topic; its lines are dropped until the next marker.
std::map<int, HelpTopic> ParseHelpTopics(std::string_view text);

}  // namespace zumbra::app
