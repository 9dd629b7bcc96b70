// The HTTP layer's own rules, each on its own: which route a path reaches and what its
// placeholders take, how paths and queries are decoded and how a path is written in the log,
// which coding a client gets by its Accept-Encoding, which ETags it holds, whose connection
// counts against which client (an IPv6 /64 is one client) and how long a body may take.

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include "board/server/board_cache.h"
#include "board/server/client_address.h"
#include "board/server/compression.h"
#include "board/server/connection_limits.h"
#include "board/server/http_limits.h"
#include "board/server/http_message.h"
#include "board/server/http_server.h"
#include "board/server/memory_budget.h"
#include "board/server/router.h"

namespace zumbra::board {
namespace {

// Four patterns and a fallback go into one router, and Find is asked for each case in turn. It
// gives back the route, a flag saying that the path exists under another method, and the texts its
// placeholders took, in pattern order.
TEST(Routes, TakeTheirMethodPathAndPlaceholders) {
  Router router;
  const auto add = [&](const char* method, const char* pattern) {
    // The pattern is passed a second time as the route's name, so the name found below tells which
    // pattern matched.
    router.Add({method, pattern, pattern, Runs::OnIoThread, {}, {}});
  };
  add("GET", "/api/v1/boards/{name}");
  add("GET", "/api/v1/boards/{name}/around/{id}");
  add("GET", "/api/v1/replays/{id}.zrp");
  add("PUT", "/api/v1/players/{id}");
  // With an empty pattern, this route takes the GET paths that no pattern fits. It is still bound
  // to its method, which is why POST /index.html finds nothing.
  router.Fallback({"GET", "", "static", Runs::OnIoThread, {}, {}});
  struct Case {
    const char* method;
    const char* path;
    const char* route;  // nullptr: none
    bool other_method;
    std::vector<std::string> matches;
  };
  // HEAD is served by the GET route. An {id} needs at least one digit and nothing but digits, and
  // nineteen are refused although that number would fit a signed 64-bit integer. Such a path falls
  // through to "static", while /players/9, which fits a pattern of another method, reports
  // other_method and skips the fallback.
  const Case cases[] = {
      {"GET", "/api/v1/boards/week", "/api/v1/boards/{name}", false, {"week"}},
      {"HEAD", "/api/v1/boards/week", "/api/v1/boards/{name}", false, {"week"}},
      {"GET", "/api/v1/boards/week/around/17", "/api/v1/boards/{name}/around/{id}", false,
       {"week", "17"}},
      {"GET", "/api/v1/replays/42.zrp", "/api/v1/replays/{id}.zrp", false, {"42"}},
      {"GET", "/api/v1/replays/42.txt", "static", false, {}},
      {"GET", "/api/v1/replays/.zrp", "static", false, {}},
      {"GET", "/api/v1/replays/4x2.zrp", "static", false, {}},
      {"GET", "/api/v1/replays/1234567890123456789.zrp", "static", false, {}},
      {"GET", "/api/v1/boards/week/around/-1", "static", false, {}},
      {"GET", "/api/v1/boards/", "static", false, {}},
      {"PUT", "/api/v1/players/9", "/api/v1/players/{id}", false, {"9"}},
      {"GET", "/api/v1/players/9", nullptr, true, {}},
      {"DELETE", "/api/v1/boards/week", nullptr, true, {}},
      {"POST", "/index.html", nullptr, false, {}},
      {"GET", "/index.html", "static", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> matches;
    const auto found = router.Find(c.method, c.path, matches);
    const std::string what = std::string(c.method) + " " + c.path;
    EXPECT_EQ(found.route ? found.route->name : "(none)", c.route ? c.route : "(none)") << what;
    EXPECT_EQ(found.other_method, c.other_method) << what;
    if (found.route) {
      // Placeholder texts are compared only when a route was found, so what Find leaves in the
      // vector otherwise is not pinned down.
      EXPECT_EQ(matches, c.matches) << what;
    }
  }
}

// The second argument of PercentDecoded says whether a plus means a space, as it does in queries;
// in a path it stays a plus.
TEST(Paths, AreDecodedOnceAndLoggedWithEveryUnsafeByteEscaped) {
  EXPECT_EQ(PercentDecoded("/a%20b%2Fc", false), "/a b/c");
  EXPECT_EQ(PercentDecoded("a+b", false), "a+b");
  EXPECT_EQ(PercentDecoded("a+b%2b", true), "a b+");
  EXPECT_EQ(PercentDecoded("%252e", false), "%2e");  // once, never twice
  // A percent sign without two hex digits after it spoils the whole text: the result is nullopt,
  // not a partly decoded string.
  for (const char* broken : {"%", "%2", "%zz", "a%g1"}) {
    EXPECT_EQ(PercentDecoded(broken, false), std::nullopt) << broken;
  }
  // An escaped newline keeps a request from starting a log line of its own, and an escaped 0x1B
  // keeps it from sending terminal codes.
  EXPECT_EQ(EscapedForLog("/a\nGET /x\x1b[31m"), "/a%0AGET%20/x%1B[31m");
  // The percent sign is escaped too, so a %0A typed literally reads differently from a real
  // newline. Bytes above ASCII are written one by one.
  EXPECT_EQ(EscapedForLog("/100%/\x7f\xc3\xa9"), "/100%25/%7F%C3%A9");
}

TEST(Queries, GiveTheFirstValueOfEachName) {
  Request req;
  // Names are decoded before they are compared: %6d is "m", so na%6de is found as "name". A bare
  // "flag" counts as present with an empty value, unlike a missing name.
  req.query = "limit=10&offset=&limit=20&na%6de=a+b%21&flag";
  EXPECT_EQ(req.Param("limit"), "10");
  EXPECT_EQ(req.Param("offset"), "");
  EXPECT_EQ(req.Param("name"), "a b!");
  EXPECT_EQ(req.Param("flag"), "");
  EXPECT_EQ(req.Param("missing"), std::nullopt);
}

TEST(Encodings, FollowTheClientsPreferencesAmongThoseAtHand) {
  struct Case {
    const char* accept;
    bool gzip, brotli;
    Encoding chosen;
  };
  // At equal weight Brotli wins over gzip, and a higher q beats that order. The star stands for
  // codings not named, so "*, br;q=0" leaves gzip. Without a header, nothing is compressed.
  const Case cases[] = {
      {"", true, true, Encoding::Identity},
      {"gzip", true, true, Encoding::Gzip},
      {"gzip, deflate, br", true, true, Encoding::Brotli},
      {"gzip, br", true, false, Encoding::Gzip},
      {"br", false, true, Encoding::Brotli},
      {"br;q=0, gzip", true, true, Encoding::Gzip},
      {"gzip;q=0.5, br;q=0.4", true, true, Encoding::Gzip},
      {"*", true, true, Encoding::Brotli},
      {"*, br;q=0", true, true, Encoding::Gzip},
      {"gzip;q=0, br;q=0", true, true, Encoding::Identity},
      {"identity", true, true, Encoding::Identity},
      {"GZIP, Br;Q=0", true, true, Encoding::Gzip},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChosenEncoding(c.accept, c.gzip, c.brotli), c.chosen) << c.accept;
  }
  const std::string text(2000, 'z');
  EXPECT_LT(Gzipped(text).size(), text.size());
}

TEST(Etags, AreHeldByTheClientThatNamesThem) {
  const std::string etag = EtagOf("the board");
  EXPECT_EQ(etag, EtagOf("the board"));
  EXPECT_NE(etag, EtagOf("the board "));
  // Each string becomes a header line of its own, so a list within one line and a list spread over
  // several lines can both be tried.
  const auto holds = [&](std::vector<std::string> lines) {
    Request req;
    for (auto& line : lines) req.headers.emplace_back("if-none-match", line);
    return ClientHas(req, etag);
  };
  EXPECT_TRUE(holds({etag}));
  // The weak mark W/ is ignored in the comparison.
  EXPECT_TRUE(holds({"W/" + etag}));
  EXPECT_TRUE(holds({"\"x\", " + etag}));
  EXPECT_TRUE(holds({"\"x\"", etag}));
  EXPECT_TRUE(holds({"*"}));
  EXPECT_FALSE(holds({}));
  EXPECT_FALSE(holds({"\"x\""}));
  EXPECT_FALSE(holds({etag.substr(1, etag.size() - 2)}));  // unquoted is another tag
}

TEST(Clients, AreAnIpv4AddressOrAnIpv6Slash64) {
  const auto key = [](const char* text) {
    return RateKey(boost::asio::ip::make_address(text).to_string());
  };
  EXPECT_EQ(key("192.0.2.1"), "192.0.2.1");
  // An IPv4 address mapped into IPv6 must share its key with the plain form, or one client would
  // have two shares.
  EXPECT_EQ(key("::ffff:192.0.2.1"), "192.0.2.1");
  EXPECT_EQ(key("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
  EXPECT_EQ(key("2001:db8:1:2:ffff:ffff:ffff:ffff"), key("2001:db8:1:2::1"));
  EXPECT_NE(key("2001:db8:1:2::1"), key("2001:db8:1:3::1"));
}

TEST(Clients, HoldTheirShareAndGiveItBack) {
  // One proxy is named, a client may hold two connections, and five may be open in all.
  ConnectionLimits limits({"10.0.0.1"}, 2, 5);
  const auto address = [](const char* text) { return boost::asio::ip::make_address(text); };
  using Verdict = ConnectionLimits::Verdict;
  // Declared after limits, the slots are destroyed before it, while there is still something to
  // give their places back to.
  std::vector<ConnectionSlot> held(8);
  EXPECT_EQ(limits.Admit(address("2001:db8::1"), held[0]), Verdict::Admitted);
  EXPECT_EQ(limits.Admit(address("2001:db8::2"), held[1]), Verdict::Admitted);
  // A third address of the same /64 is the same client.
  EXPECT_EQ(limits.Admit(address("2001:db8::3"), held[2]), Verdict::PerClient);
  EXPECT_EQ(limits.Admit(address("192.0.2.1"), held[3]), Verdict::Admitted);
  // The operator's proxy speaks for many, and is held to the whole limit alone.
  EXPECT_EQ(limits.Admit(address("10.0.0.1"), held[4]), Verdict::Admitted);
  EXPECT_EQ(limits.Admit(address("10.0.0.1"), held[5]), Verdict::Admitted);
  EXPECT_EQ(limits.Admit(address("10.0.0.1"), held[6]), Verdict::Total);
  EXPECT_EQ(limits.Open(), 5u);
  // Overwriting a slot with an empty one gives its place back: one for the /64, one for the proxy.
  held[0] = ConnectionSlot();
  held[4] = ConnectionSlot();
  EXPECT_EQ(limits.Open(), 3u);
  EXPECT_EQ(limits.Admit(address("2001:db8::3"), held[2]), Verdict::Admitted);
}

TEST(HeldBytes, StayWithinEachClientsShareAndTheWhole) {
  MemoryBudget budget(100, 250);
  using Verdict = MemoryBudget::Verdict;
  EXPECT_EQ(budget.Take("a", 60), Verdict::Taken);
  // 60 + 41 is 101, one past the share of 100. A refused Take holds nothing, so the 40 that
  // follows still fits exactly.
  EXPECT_EQ(budget.Take("a", 41), Verdict::PerClient);
  EXPECT_EQ(budget.Take("a", 40), Verdict::Taken);
  EXPECT_EQ(budget.Take("b", 100), Verdict::Taken);
  // A proxy's bytes count against the whole alone.
  EXPECT_EQ(budget.Take("", 51), Verdict::Total);
  // 200 are held by now: 51 more would make 251, while 50 reaches the limit of 250, which is still
  // allowed.
  EXPECT_EQ(budget.Take("", 50), Verdict::Taken);
  EXPECT_EQ(budget.Take("c", 1), Verdict::Total);
  EXPECT_EQ(budget.Held(), 250u);
  {
    // HeldBytes takes charge of bytes already taken and does not count them again. Its end brings
    // 250 down to 190, leaving room for the 60 of "c".
    HeldBytes held(&budget, "a", 60);  // the first 60 of "a", given back as it ends
  }
  EXPECT_EQ(budget.Take("c", 60), Verdict::Taken);
  // "a" still holds 40, so 61 more would break its own share as well as the whole; the verdict is
  // then Total.
  EXPECT_EQ(budget.Take("a", 61), Verdict::Total);
  // Nothing asked for is past every share.
  EXPECT_EQ(MemoryBudget(100, 250).Take("d", 101), Verdict::PerClient);
}

TEST(StoreAddresses, AreLoggedWithoutTheirPasswords) {
  // A password in the user part is cut out with its colon, even if it contains a colon itself. In
  // the query its value becomes "...", and the parameter name must match in full, so oldpassword
  // is left alone.
  const std::pair<const char*, const char*> cases[] = {
      {"sqlite:/var/lib/zumbra-board/board.db", "sqlite:/var/lib/zumbra-board/board.db"},
      {"postgresql://board@db/board", "postgresql://board@db/board"},
      {"postgresql://board:s3cr:et@db:5432/board", "postgresql://board@db:5432/board"},
      {"postgresql://db/board?user=board&password=s3cret&sslmode=require",
       "postgresql://db/board?user=board&password=...&sslmode=require"},
      {"postgresql://db/board?password=s3cret", "postgresql://db/board?password=..."},
      {"postgresql://db/board?oldpassword=x", "postgresql://db/board?oldpassword=x"},
  };
  for (const auto& [given, logged] : cases) EXPECT_EQ(StoreForLog(given), logged) << given;
}

TEST(Bodies, MayTakeAsLongAsTheirSizeAtTheSlowestRateAllowed) {
  using std::chrono::milliseconds;
  EXPECT_EQ(BodyTime(0), kBodyGrace);
  // Ten seconds' worth of bytes at the slowest rate adds 10000 ms to the grace that even an empty
  // body gets.
  EXPECT_EQ(BodyTime(10 * kBodyBytesPerSecond), kBodyGrace + milliseconds(10000));
  EXPECT_EQ(BodyTime(kMaxBodyBytes), kBodyWithin);
}

}  // namespace
}  // namespace zumbra::board
