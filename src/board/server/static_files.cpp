/*
 * Holds the site's files and the built-in board pages in memory, with their compressed forms, so
 * that serving one is a lookup by path. The constructor reads the site folder, adds the built-in
 * pages and then compresses everything; that order matters, because a later entry replaces an
 * earlier one at the same path and compression must see the final set. Paths that serve the same
 * file share one body. As picks the form to send and the tag that goes with it.
 */
#include "static_files.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "board_cache.h"

namespace zumbra::board {

namespace {

namespace fs = std::filesystem;

// More than the built page ever needs; a wrong --site (a home folder) stops the start.
constexpr std::uintmax_t kMaxSiteBytes = std::uintmax_t{256} << 20;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || !text) throw std::runtime_error("cannot read " + path.string());
  return text.str();
}

// Pictures and sounds that are compressed already gain nothing from it.
bool WorthCompressing(const StaticFile& file) {
  return file.body->size() >= 256 && file.content_type != "image/png" &&
         file.content_type != "audio/ogg";
}

std::shared_ptr<const std::string> Shared(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

std::pair<std::shared_ptr<const std::string>, std::string> StaticFile::As(
    Encoding encoding) const {
  // The tag names the bytes sent, so a cache never mixes one coding's copy with another's.
  const std::string plain = etag.substr(0, etag.size() - 1);
  // The closing quote was cut off above and goes back after the suffix: "abc" becomes "abc-br". A
  // form that was not kept is null, and the plain body goes out instead.
  if (encoding == Encoding::Brotli && brotli) return {brotli, plain + "-br\""};
  if (encoding == Encoding::Gzip && gzip) return {gzip, plain + "-gz\""};
  return {body, etag};
}

std::string ContentType(std::string_view name) {
  static const std::map<std::string_view, std::string_view> kTypes = {
      {".html", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
      {".mid", "audio/midi"},
      {".txt", "text/plain; charset=utf-8"},
      {".zrp", "text/plain; charset=utf-8"},
  };
  // Only what follows the last dot counts, and case matters: "a.PNG" is sent as plain bytes.
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const auto found = kTypes.find(name.substr(dot));
    if (found != kTypes.end()) return std::string(found->second);
  }
  return "application/octet-stream";
}

StaticFiles::StaticFiles(const std::string& site_dir) {
  if (!site_dir.empty()) AddSite(site_dir);
  // Coming after the site, a built-in page replaces a site file at the same path.
  for (const EmbeddedFile& file : BoardPageFiles()) {
    StaticFile served;
    served.body = Shared(std::string(reinterpret_cast<const char*>(file.bytes), file.size));
    served.content_type = ContentType(file.name);
    served.board_page = true;
    if (std::string_view(file.name) == "board.html") {
      // These copies share the body's pointer, by which Compress knows them for one file.
      files_["/board"] = served;
      files_["/board/"] = served;
    }
    files_["/board/" + std::string(file.name)] = std::move(served);
  }
  Compress();
}

// Each file on a thread of its own: the best brotli takes half a second for the page's
// WebAssembly alone, and it is paid once, at start.
void StaticFiles::Compress() {
  // Keyed by the body's address, not its contents: emplace keeps the first path met for a body, so
  // a shared one is compressed once.
  std::map<const std::string*, StaticFile*> by_body;
  for (auto& [path, file] : files_) {
    file.etag = EtagOf(*file.body);
    if (WorthCompressing(file)) by_body.emplace(file.body.get(), &file);
  }
  std::vector<std::future<void>> done;
  for (const auto& [body, file] : by_body) {
    // Each task writes only to its own entry, so no lock is needed, but `files_` must not change
    // until all of them are done.
    done.push_back(std::async(std::launch::async, [file] {
      // A form that comes out no smaller than the body is dropped.
      if (auto gzip = Gzipped(*file->body); gzip.size() < file->body->size()) {
        file->gzip = Shared(std::move(gzip));
      }
      if (auto brotli = Brotlied(*file->body); brotli && brotli->size() < file->body->size()) {
        file->brotli = Shared(std::move(*brotli));
      }
    }));
  }
  // get() waits for the task and throws again here whatever it threw, which stops the start.
  for (auto& task : done) task.get();
  // Paths that serve the same file ("/" and "/index.html") share its compressed forms.
  for (auto& [path, file] : files_) {
    const auto found = by_body.find(file.body.get());
    if (found != by_body.end() && found->second != &file) {
      file.gzip = found->second->gzip;
      file.brotli = found->second->brotli;
    }
  }
}

void StaticFiles::AddSite(const std::string& site_dir) {
  const fs::path root(site_dir);
  if (!fs::is_directory(root)) throw std::runtime_error("--site: " + site_dir + " is not a folder");
  std::uintmax_t total = 0;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    total += item.file_size();
    // The size is checked before the file is read, so a folder that is too large is not loaded
    // past the limit. Exactly 256 MiB still passes.
    if (total > kMaxSiteBytes) {
      throw std::runtime_error("--site: " + site_dir + " holds more than 256 MiB");
    }
    // With the root "site", "site/img/a.png" becomes "/img/a.png"; generic_string gives forward
    // slashes on any platform.
    const std::string path = "/" + fs::relative(item.path(), root).generic_string();
    StaticFile& served = files_[path];
    served.body = Shared(ReadWhole(item.path()));
    served.content_type = ContentType(path);
  }
  if (const auto index = files_.find("/index.html"); index != files_.end()) {
    // The copy shares the body of "/index.html", so its compressed forms are handed on as well.
    files_["/"] = index->second;
  }
}

// The path is only a key: nothing is opened on disk, and what was not loaded at start gives null.
// The pointer is into `files_` and lasts no longer than this object.
const StaticFile* StaticFiles::Find(const std::string& path) const {
  const auto found = files_.find(path);
  return found == files_.end() ? nullptr : &found->second;
}

}  // namespace zumbra::board
