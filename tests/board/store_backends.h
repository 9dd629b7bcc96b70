#pragma once
// The two databases the store suite runs on, each handing every test an empty database of
// its own: a file in a private folder for SQLite, a database in one private PostgreSQL
// cluster for PostgreSQL, started the first time a test asks and stopped after the suite.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <pqxx/pqxx>
#include <stdexcept>
#include <string>

namespace zumbra::board::testing {

// Runs a shell command and returns what it printed, raising when it fails.
inline std::string Output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string text;
  char buffer[512];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, got);
  }
  if (::pclose(pipe) != 0) throw std::runtime_error(command + " failed");
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

inline std::string MakeTempFolder() {
  std::string folder = (std::filesystem::temp_directory_path() / "zumbra-store-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) throw std::runtime_error("no temporary folder");
  return folder;
}

// The private cluster and the SQLite files, cleared when the suite ends.
class Databases : public ::testing::Environment {
 public:
  static Databases& Get() { return *instance_; }

  std::string FreshSqlite() {
    if (sqlite_folder_.empty()) sqlite_folder_ = MakeTempFolder();
    return "sqlite:" + sqlite_folder_ + "/board-" + std::to_string(++made_) + ".db";
  }

  std::string FreshPostgres() {
    if (admin_url_.empty()) {
      postgres_folder_ = MakeTempFolder();
      admin_url_ = Output(Script() + " start " + postgres_folder_);
    }
    const std::string name = "store_" + std::to_string(++made_);
    pqxx::connection admin(admin_url_);
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + name);
    std::string url = admin_url_;
    url.replace(url.find("/postgres?"), 10, "/" + name + "?");
    return url;
  }

  // Stops the private cluster's server as a crash would, and starts it again on its files.
  void HaltPostgres() { Output(Script() + " halt " + postgres_folder_); }
  void ResumePostgres() { Output(Script() + " resume " + postgres_folder_); }

  void TearDown() override {
    if (!postgres_folder_.empty()) {
      std::system((Script() + " stop " + postgres_folder_).c_str());
    }
    if (!sqlite_folder_.empty()) std::filesystem::remove_all(sqlite_folder_);
  }

 private:
  friend const ::testing::Environment* RegisterDatabases();
  static std::string Script() { return ZUMBRA_PRIVATE_POSTGRES; }

  static inline Databases* instance_ = nullptr;
  std::string sqlite_folder_, postgres_folder_, admin_url_;
  int made_ = 0;
};

inline const ::testing::Environment* RegisterDatabases() {
  Databases::instance_ = new Databases;
  return ::testing::AddGlobalTestEnvironment(Databases::instance_);
}

// Plain SQL on a store's database, for what the store's interface does not show.
inline void Execute(const std::string& url, const std::string& sql) {
  if (url.starts_with("sqlite:")) {
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(url.substr(7).c_str(), &db) == SQLITE_OK;
    const bool done =
        opened && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    const std::string message = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (!done) throw std::runtime_error(message);
    return;
  }
  pqxx::connection conn(url);
  pqxx::nontransaction(conn).exec(sql);
}

inline std::int64_t QueryNumber(const std::string& url, const std::string& sql) {
  if (url.starts_with("sqlite:")) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::int64_t number = -1;
    if (sqlite3_open(url.substr(7).c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      number = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return number;
  }
  pqxx::connection conn(url);
  return pqxx::nontransaction(conn).exec(sql).at(0).at(0).as<std::int64_t>();
}

}  // namespace zumbra::board::testing
