#pragma once
// The files the board serves besides its API: the built game page from --site DIR at /, and
// the board page at /board, built into the program. Both are read once at start into a fixed
// table of URL paths, so a request's path is only ever a key, never a file name.

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "compression.h"

namespace zumbra::board {

// One file of the board page as the build embedded it.
struct EmbeddedFile {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};
// Made at build time from src/board/page (board_page_files.cpp).
std::span<const EmbeddedFile> BoardPageFiles();

struct StaticFile {
  std::shared_ptr<const std::string> body;
  std::string content_type;
  bool board_page = false;  // served with the board page's Content-Security-Policy
  std::string etag;         // of the plain bytes; a compressed form adds its coding
  // Kept only when smaller than the plain bytes.
  std::shared_ptr<const std::string> gzip, brotli;

  // The bytes to send for `encoding`, with the ETag that names them.
  std::pair<std::shared_ptr<const std::string>, std::string> As(Encoding encoding) const;
};

class StaticFiles {
 public:
  // Reads every regular file under `site_dir` (none when empty) and the board page, and
  // compresses each that gains by it. Raises std::runtime_error naming the file that cannot
  // be read.
  explicit StaticFiles(const std::string& site_dir);

  // The file for a request's path, or nullptr.
  const StaticFile* Find(const std::string& path) const;

 private:
  void AddSite(const std::string& site_dir);
  void Compress();
  std::map<std::string, StaticFile, std::less<>> files_;
};

// The Content-Type for a file's name, by its extension.
std::string ContentType(std::string_view name);

}  // namespace zumbra::board
