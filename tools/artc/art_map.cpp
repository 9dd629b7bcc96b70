/*
 * Reads the text of a pixel map line by line and builds one ArtMap, throwing at the first thing
 * that does not fit. Keyword lines are cut into tokens and dispatched, while a 'frame' line makes
 * the parser take the rows after it itself, moving the shared line counter past them. Sizes,
 * colours and frame marks gathered by earlier lines are what later lines are checked against, so
 * 'size' precedes 'frames' and 'frame', and a character's 'color' line precedes its first use. A
 * closing check refuses text that ended before the picture was whole.
 */
#include "art_map.h"

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace zumbra::artc {

namespace {

// Blank lines are kept, so an index plus one is the line number in error messages. A final newline
// adds no extra line, and "a\r\nb" gives "a" and "b".
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Everything from '#' on is dropped, so a blank or comment line yields no tokens and '#' can never
// be given a colour. Frame rows do not pass through here.
std::vector<std::string> Tokens(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

class MapParser {
 public:
  MapParser(std::string_view text, const std::string& source)
      : lines_(SplitLines(text)), source_(source) {}

  ArtMap Parse() {
    // ReadFrame also advances line_ and leaves it on the frame's last row, so this increment lands
    // on the line after the frame.
    for (line_ = 0; line_ < lines_.size(); ++line_) {
      const std::vector<std::string> tokens = Tokens(lines_[line_]);
      if (!tokens.empty()) Keyword(tokens);
    }
    Finish();
    return map_;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error(source_ + ":" + std::to_string(line_ + 1) + ": " + why);
  }

  int Number(const std::string& token) const {
    std::size_t used = 0;
    int value = 0;
    try {
      value = std::stoi(token, &used);
    } catch (const std::exception&) {
      Fail("'" + token + "' is not a number");
    }
    // std::stoi stops quietly at the first character it cannot use: "12x" gives 12 with used at 2,
    // which this comparison rejects. Signs are accepted, so callers check ranges.
    if (used != token.size()) Fail("'" + token + "' is not a number");
    return value;
  }

  // The count includes the keyword itself, hence one less in the message.
  void Expect(const std::vector<std::string>& tokens, std::size_t count) const {
    if (tokens.size() != count) Fail("'" + tokens[0] + "' takes " + std::to_string(count - 1));
  }

  void Keyword(const std::vector<std::string>& tokens) {
    const std::string& key = tokens[0];
    if (key == "picture") {
      if (tokens.size() < 2) Fail("'picture' needs a name");
      map_.names.assign(tokens.begin() + 1, tokens.end());
    } else if (key == "format") {
      Expect(tokens, 2);
      SetFormat(tokens[1]);
    } else if (key == "size") {
      Expect(tokens, 3);
      SetSize(Number(tokens[1]), Number(tokens[2]));
    } else if (key == "frames") {
      Expect(tokens, 2);
      SetFrameCount(Number(tokens[1]));
    } else if (key == "resolution") {
      Expect(tokens, 3);
      map_.x_pels_per_meter = Number(tokens[1]);
      map_.y_pels_per_meter = Number(tokens[2]);
    } else if (key == "color") {
      AddColor(tokens);
    } else if (key == "frame") {
      Expect(tokens, 2);
      ReadFrame(Number(tokens[1]));
    } else {
      Fail("unknown keyword '" + key + "'");
    }
  }

  void SetFormat(const std::string& name) {
    if (name == "strip") {
      map_.format = ArtFormat::kSpriteStrip;
    } else if (name == "icon16") {
      map_.format = ArtFormat::kIcon16;
    } else {
      Fail("format is 'strip' or 'icon16', not '" + name + "'");
    }
  }

  void SetSize(int width, int height) {
    // The upper bound keeps width times height at 16,777,216 or less, well within an int.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) Fail("bad size");
    map_.width = width;
    map_.height = height;
  }

  void SetFrameCount(int count) {
    if (map_.height == 0) Fail("'frames' must follow 'size'");
    // The first frame sizes frame_seen_ and places its rows by the frame count, so the count is
    // frozen from then on.
    if (!map_.pixels.empty()) Fail("'frames' must come before the first frame");
    if (count <= 0 || map_.height % count != 0) Fail("height is not a multiple of the frames");
    map_.frame_count = count;
  }

  void AddColor(const std::vector<std::string>& tokens) {
    if (tokens.size() < 3 || tokens[1].size() != 1) Fail("'color' needs a character and entry");
    const int entry = Number(tokens[2]);
    // The limit follows the format in force when this line is read; with no 'format' line that is
    // the strip's 256.
    const int limit = map_.format == ArtFormat::kIcon16 ? 16 : 256;
    if (entry < 0 || entry >= limit) Fail("colour entry out of range for this format");
    // A plain char may be signed, so without the cast bytes above 127 could index legend_
    // negatively.
    const auto key = static_cast<unsigned char>(tokens[1][0]);
    if (legend_[key]) Fail(std::string("character '") + tokens[1] + "' defined twice");
    legend_[key] = static_cast<std::uint8_t>(entry);
  }

  void ReadFrame(int frame) {
    if (map_.width == 0) Fail("'frame' must follow 'size'");
    if (frame < 0 || frame >= map_.frame_count) Fail("frame number out of range");
    // Pixels are allocated at the first frame; until then their emptiness tells SetFrameCount and
    // Finish that no frame has been read.
    if (map_.pixels.empty()) {
      map_.pixels.assign(static_cast<std::size_t>(map_.width) * map_.height, 0);
      frame_seen_.assign(map_.frame_count, false);
    }
    if (frame_seen_[frame]) Fail("frame " + std::to_string(frame) + " given twice");
    frame_seen_[frame] = true;
    const int frame_height = map_.FrameHeight();
    // Frame 0 is the bottom band of the strip.
    const int top = map_.height - (frame + 1) * frame_height;
    // Rows run downwards inside the band: with height 96 and 3 frames, frame 0 fills rows 64 to 95
    // and frame 2 rows 0 to 31.
    for (int row = 0; row < frame_height; ++row) {
      ++line_;
      if (line_ >= lines_.size()) Fail("frame ends early");
      ReadRow(lines_[line_], top + row);
    }
  }

  void ReadRow(std::string text, int y) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    if (static_cast<int>(text.size()) != map_.width) {
      Fail("row is " + std::to_string(text.size()) + " wide, not " + std::to_string(map_.width));
    }
    for (int x = 0; x < map_.width; ++x) {
      const auto key = static_cast<unsigned char>(text[x]);
      if (!legend_[key]) Fail(std::string("character '") + text[x] + "' has no colour");
      map_.pixels[static_cast<std::size_t>(y) * map_.width + x] = *legend_[key];
    }
  }

  // The pixel check must precede the loop, because frame_seen_ has no elements until a frame is
  // read.
  void Finish() {
    if (map_.names.empty()) Fail("no 'picture' line");
    if (map_.pixels.empty()) Fail("no frames");
    for (int f = 0; f < map_.frame_count; ++f) {
      if (!frame_seen_[f]) Fail("frame " + std::to_string(f) + " is missing");
    }
  }

  std::vector<std::string> lines_;
  std::string source_;
  std::size_t line_ = 0;
  ArtMap map_;
  // An empty optional marks an undefined character, which a plain 0 could not, since 0 is a valid
  // entry.
  std::array<std::optional<std::uint8_t>, 256> legend_{};
  std::vector<bool> frame_seen_;
};

}  // namespace

ArtMap ParseArtMap(std::string_view text, const std::string& source) {
  return MapParser(text, source).Parse();
}

ArtMap LoadArtMap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::ostringstream text;
  // An empty file yields empty text, which Finish then rejects for its missing 'picture' line.
  text << in.rdbuf();
  return ParseArtMap(text.str(), path);
}

}  // namespace zumbra::artc
