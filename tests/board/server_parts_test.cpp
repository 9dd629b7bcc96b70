// The server's own rules hold on their own: how the rate limit's buckets fill and stay bounded
// in number, whose address a request is counted against, that the daily swarm comes from a
// kept, private, regular file through the standard SHA-256 and HMAC, and that yesterday's
// stays open until 01:00 UTC and no daily game outlasts its day. (Which names pass is the core's rule, tested in
// tests/verify on the table the window and the page share.)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>

#include "board/server/client_address.h"
#include "board/server/crypto.h"
#include "board/server/daily.h"
#include "board/server/rate_limit.h"

namespace zumbra::board {
namespace {

// Only a proxy the operator named may say whom it forwarded; anything else a client writes
// in X-Forwarded-For would let it pick its own bucket.
TEST(ClientAddresses, BelieveForwardingOnlyFromTrustedProxies) {
  const std::vector<std::string> proxies = {"10.0.0.1", "10.0.0.2", "::1"};
  struct Case {
    const char* what;
    const char* peer;
    const char* forwarded;
    const char* client;
  };
  const Case cases[] = {
      {"no proxy", "192.0.2.7", "", "192.0.2.7"},
      {"a client naming someone else", "192.0.2.7", "198.51.100.1", "192.0.2.7"},
      {"through the proxy", "10.0.0.1", "198.51.100.1", "198.51.100.1"},
      {"through two proxies", "10.0.0.1", "198.51.100.1, 10.0.0.2", "198.51.100.1"},
      {"a forged hop before the real one", "10.0.0.1", "203.0.113.9, 198.51.100.1",
       "198.51.100.1"},
      {"over IPv6", "::1", "2001:db8::5", "2001:db8::5"},
      {"the proxy forwarding nobody", "10.0.0.1", "", "10.0.0.1"},
      {"garbage after the proxy", "10.0.0.1", "198.51.100.1, not-an-address", "10.0.0.1"},
      {"garbage behind a real hop", "10.0.0.1", "junk, 198.51.100.1", "198.51.100.1"},
      {"only proxies", "10.0.0.1", "10.0.0.2", "10.0.0.2"},
      {"an empty hop", "10.0.0.1", "198.51.100.1,", "10.0.0.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClientAddress(c.peer, c.forwarded, proxies), c.client) << c.what;
  }
}

TEST(ClientAddresses, LimitAnIpv6HostByItsSlash64) {
  const std::pair<const char*, const char*> cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2::5", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::5", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
  };
  for (const auto& [address, key] : cases) EXPECT_EQ(RateKey(address), key) << address;
}

TEST(ClientAddresses, ProxyListsHoldOnlyAddresses) {
  std::vector<std::string> read;
  EXPECT_TRUE(ReadAddressList("10.0.0.1, ::1", read));
  EXPECT_EQ(read, (std::vector<std::string>{"10.0.0.1", "::1"}));
  for (const char* wrong : {"10.0.0.1,", "proxy.example", "10.0.0.0/8", "10.0.0.1 10.0.0.2"}) {
    EXPECT_FALSE(ReadAddressList(wrong, read)) << wrong;
  }
}

TEST(RateLimit, GivesItsBurstThenOneTokenAPeriod) {
  RateLimit limit(3, 10, 100);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limit.Take("a", 0), 0);
  EXPECT_EQ(limit.Take("a", 0), 10);
  EXPECT_EQ(limit.Take("a", 4), 6);
  EXPECT_EQ(limit.Take("a", 10), 0);
  EXPECT_EQ(limit.Take("b", 10), 0) << "another key has a bucket of its own";
}

TEST(RateLimit, AFullTableForgetsTheLongestIdle) {
  RateLimit limit(1, 100, 2);
  EXPECT_EQ(limit.Take("busy", 0), 0);
  EXPECT_EQ(limit.Take("filled", 0), 0);
  // At 150 "filled" has its token again and "busy" spent its refill at 120; a third key
  // must push out "filled", idle longest, not the empty "busy".
  EXPECT_EQ(limit.Take("busy", 120), 0);
  EXPECT_EQ(limit.Take("new", 150), 0);
  EXPECT_GT(limit.Take("busy", 160), 0) << "the busy key was forgotten and refilled";
  // Every key busy: the longest idle ("new", last seen at 150) goes, and "busy" stays empty.
  EXPECT_EQ(limit.Take("other", 161), 0);
  EXPECT_GT(limit.Take("busy", 162), 0);
}

TEST(Crypto, HashesAsTheStandardsSay) {
  EXPECT_EQ(Sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string key = "Jefe";
  EXPECT_EQ(Hex(HmacSha256({key.begin(), key.end()}, "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_TRUE(SameInConstantTime("abc", "abc"));
  EXPECT_FALSE(SameInConstantTime("abc", "abd"));
  EXPECT_FALSE(SameInConstantTime("abc", "abcd"));
}

class SecretFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zumbra-secret-XXXXXX";
    folder_ = mkdtemp(pattern);
    path_ = folder_ + "/board.db.secret";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_, path_;
};

TEST_F(SecretFile, IsMadeOncePrivateAndGivesEachDayItsOwnSwarm) {
  const DailySecret made(path_);
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const DailySecret again(path_);
  const auto today = made.Swarm("2026-12-24");
  EXPECT_EQ(again.Swarm("2026-12-24").random.state, today.random.state);
  EXPECT_EQ(again.Swarm("2026-12-24").random.increment, today.random.increment);
  EXPECT_EQ(today.random.increment & 1u, 1u);
  EXPECT_NE(made.Swarm("2026-12-25").random.state, today.random.state);
  // The swarm is the HMAC of the date cut in two words: anyone with the secret agrees.
  std::ifstream in(path_);
  std::string hex;
  in >> hex;
  const auto mac = HmacSha256(FromHex(hex), "2026-12-24");
  std::uint64_t state = 0;
  for (int i = 0; i < 8; ++i) state = state << 8 | mac[i];
  EXPECT_EQ(today.random.state, state);
}

constexpr const char* kGoodSecret =
    "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n";

void Write(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

// What the secret file is refused for, or "" when it is taken. A start that waits on a FIFO
// is let go by writing to it, and fails the case instead of hanging the suite.
std::string Refusal(const std::string& path) {
  auto made = std::async(std::launch::async, [&path]() -> std::string {
    try {
      DailySecret secret(path);
      return "";
    } catch (const std::runtime_error& error) {
      return error.what();
    }
  });
  if (made.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
    std::ofstream(path) << kGoodSecret;
    made.wait();
    return "waited for a writer";
  }
  return made.get();
}

TEST_F(SecretFile, RefusesAnythingButAPrivateRegularFileOfAKnownSecret) {
  const std::string other = folder_ + "/other";
  const struct {
    const char* what;
    std::function<void()> make;
    const char* words;
  } cases[] = {
      {"readable by others", [&] { Write(path_, kGoodSecret, 0644); }, "readable by others"},
      {"too short", [&] { Write(path_, "0011\n", 0600); }, "64 hex digits"},
      {"not hex",
       [&] { Write(path_, "zz" + std::string(kGoodSecret).substr(2), 0600); },
       "64 hex digits"},
      {"all zeroes", [&] { Write(path_, std::string(64, '0') + "\n", 0600); }, "all zeroes"},
      {"a FIFO", [&] { mkfifo(path_.c_str(), 0600); }, "not a regular file"},
      {"a link to a private secret",
       [&] {
         Write(other, kGoodSecret, 0600);
         symlink(other.c_str(), path_.c_str());
       },
       "symbolic link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    std::filesystem::remove(other);
    c.make();
    const std::string refusal = Refusal(path_);
    EXPECT_NE(refusal.find(c.words), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(path_), std::string::npos) << refusal;
  }
}

// The draft a new secret is written to first: a stale one of ours (a start that died, same
// process number) goes; a link in its place is neither followed nor written through.
TEST_F(SecretFile, TakesAStaleDraftOfOursAwayAndRefusesALinkInItsPlace) {
  const std::string draft = path_ + "." + std::to_string(getpid()) + ".tmp";
  const std::string target = folder_ + "/target";
  const struct {
    const char* what;
    std::function<void()> plant;
    bool refused;
  } cases[] = {
      {"a stale draft", [&] { Write(draft, "planted\n", 0644); }, false},
      {"a link to a file",
       [&] {
         Write(target, "untouched\n", 0644);
         symlink(target.c_str(), draft.c_str());
       },
       true},
      {"a link to nothing yet", [&] { symlink(target.c_str(), draft.c_str()); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : {path_, draft, target}) std::filesystem::remove(name);
    c.plant();
    const std::string refusal = Refusal(path_);
    if (c.refused) {
      EXPECT_NE(refusal.find(draft), std::string::npos) << refusal;
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path_)));
      std::ifstream in(target);
      std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(kept.empty() || kept == "untouched\n") << "written through: " << kept;
    } else {
      EXPECT_EQ(refusal, "");
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(draft)));
      std::ifstream in(path_);
      std::string hex;
      in >> hex;
      EXPECT_EQ(hex.size(), 64u) << "the planted text became the secret";
    }
  }
}

TEST(SecretPath, LiesBesideAnSqliteDatabaseAndMustBeGivenForPostgres) {
  EXPECT_EQ(SecretPath("sqlite:/var/lib/board.db", ""), "/var/lib/board.db.secret");
  EXPECT_EQ(SecretPath("postgresql://db/board", "/etc/zumbra/secret"), "/etc/zumbra/secret");
  EXPECT_THROW(SecretPath("postgresql://db/board", ""), std::invalid_argument);
}

// A game received just after midnight may still be of the day before, until 01:00 UTC; a
// game of either day holds at most ten ticks for every second since that day began.
TEST(OpenDailies, AreTodaysAndYesterdaysUntilOneAndNoLongerThanTheirDays) {
  const DailySecret secret(std::vector<std::uint8_t>(32, 7));
  const std::int64_t new_year = 1798761600;  // 2027-01-01T00:00:00Z
  const struct {
    std::int64_t received;
    const char* today;
    const char* yesterday;
    std::int32_t today_most, yesterday_most;
    bool yesterday_closed;
  } cases[] = {
      {new_year, "2027-01-01", "2026-12-31", 0, 864000, false},
      {new_year + 600, "2027-01-01", "2026-12-31", 6000, 870000, false},
      {new_year + 1800, "2027-01-01", "2026-12-31", 18000, 882000, false},
      {new_year + 3599, "2027-01-01", "2026-12-31", 35990, 899990, false},
      {new_year + 3600, "2027-01-01", "2026-12-31", 36000, 900000, true},
      {new_year - 1, "2026-12-31", "2026-12-30", 863990, 1727990, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UtcDateTime(c.received));
    const auto open = secret.OpenAt(c.received);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(UtcDateTime(c.received).substr(0, 10), c.today);
    EXPECT_EQ(open[0].date, c.today);
    EXPECT_EQ(open[0].random, secret.Swarm(c.today).random);
    EXPECT_EQ(open[0].most_ticks, c.today_most);
    EXPECT_FALSE(open[0].closed);
    EXPECT_EQ(open[1].date, c.yesterday);
    EXPECT_EQ(open[1].random, secret.Swarm(c.yesterday).random);
    EXPECT_EQ(open[1].most_ticks, c.yesterday_most);
    EXPECT_EQ(open[1].closed, c.yesterday_closed);
  }
}

}  // namespace
}  // namespace zumbra::board
