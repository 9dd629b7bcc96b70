#pragma once
// The settings file's text, and reading and writing it whatever a hostile or busy file system
// puts in its place: only a regular file is read, opened without waiting, and a save replaces
// only a regular file, through a symbolic link the regular file it leads to.

#include <optional>
#include <string>
#include <string_view>

#include "desktop/files/player_settings.h"

namespace zumbra::app {

// Larger files are not settings the program wrote; they read as damaged.
inline constexpr std::size_t kMaxSettingsBytes = 16384;

// The INI text the program writes: "[General]", then board_address, board_name, board_send,
// full_screen, music, score_name, sound and zoom; the texts with every byte but letters,
// digits and "-._~:/@" written as %XX.
std::string SettingsText(const PlayerSettings& settings);

// The settings in an INI text, a key that is not there at its default. Nothing for a damaged
// text: a line that is not blank, a comment (";"), a section ("[name]") or "key=value", or one
// of our keys in [General] with a value the program does not write.
std::optional<PlayerSettings> ParseSettingsText(std::string_view text);

// The whole content of a regular file of at most kMaxSettingsBytes; nothing for a missing,
// unreadable or larger one. Throws EInOutError "<path> is not a regular file" for a FIFO, a
// device or a directory there, having opened it without waiting and read nothing.
std::optional<std::string> ReadSettingsFile(const std::string& path);

// Makes `text` the content of `path` (created with its folder when missing) by the table's
// safe replacement. A symbolic link there has the regular file it leads to replaced and stays
// a link. Throws EInOutError, having written nothing, for a link to anything else, a dangling
// link, anything but a regular file at `path`, and a failed save.
void WriteSettingsFile(const std::string& path, std::string_view text);

}  // namespace zumbra::app
