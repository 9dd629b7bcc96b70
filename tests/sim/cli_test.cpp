// zumbra-sim refuses bad state files, input and options with a message naming the key, the
// line or the option and exit status 2, reports output it could not write completely with a
// message and status 1, and otherwise starts from the new game with the state laid over it;
// the game it records (--record, of a daily swarm with --daily) replays to the world it printed.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Runs the zumbra-sim program through the shell and judges it by its exit status, standard output
// and standard error. Each test owns a directory that holds the state, input and recorded files it
// writes, and the captured output, which the next run overwrites. Sim puts a fixed seed in front
// and hands over to Bare, which builds and runs the command. Many refusals come from tables of bad
// text; accepted runs are checked by parsing the printed JSON or by reading the written files
// back.
struct Result {
  int status;
  std::string out, err;
};

class SimCli : public ::testing::Test {
 protected:
  // The process id and the test name keep tests apart when several run at once. GoogleTest builds
  // a new fixture for each test, so this is worked out afresh each time.
  fs::path dir =
      fs::temp_directory_path() / ("zumbra-sim-cli-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Write(const std::string& name, const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a run can read it.
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    // A missing or empty file gives an empty string and no error, so a test that needs content has
    // to check for it.
    s << in.rdbuf();
    return s.str();
  }
  // A non-empty out redirects standard output elsewhere. Result.out is still read from the file in
  // dir, which such a run does not write, so only status and err then tell about it.
  Result Sim(const std::string& args, const std::string& out = "") {
    return Bare("--seed 4 " + args, out);
  }
  // Without the seed, which --replay would refuse.
  Result Bare(const std::string& args, const std::string& out = "") {
    // The shell splits args at blanks, so one string can carry several options with their values.
    const std::string cmd = std::string(ZUMBRA_SIM) + " " + args + " >" +
                            (out.empty() ? (dir / "out").string() : out) + " 2>" +
                            (dir / "err").string();
    const int raw = std::system(cmd.c_str());
    // std::system answers a wait status, not an exit code, so it is unpacked here. An abnormal end
    // becomes -1, which none of the tests expects.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(dir / "out"), Read(dir / "err")};
  }
};

// One refused text and what its message must contain. The field state holds the contents of the
// file, for the input table as well as for the state table.
struct Refusal {
  const char* name;
  const char* state;
  const char* names;  // what the message must mention
};

// Numbers must come back in the message as they were written: 18446744073709551615 read into a
// signed 64-bit value would turn into -1 and fail its row. The row that sets only LastBee to 3 is
// refused for a LastActiveBee of 6, which comes from the new game, so the ranges are checked on
// the combined world and not on the file alone.
const Refusal kStateRefusals[] = {
    {"unknown_key", R"({"Bogus": 1})", "Bogus"},
    {"wrong_type", R"({"CanX": "left"})", "CanX"},
    {"bool_for_int", R"({"Score": true})", "Score"},
    {"int_for_bool", R"({"GameRunning": 1})", "GameRunning"},
    {"out_of_16_bits", R"({"CanY": 40000})", "CanY"},
    {"kind_out_of_range", R"({"BeeKind": [0, 6]})", "BeeKind[1]"},
    {"too_many_cans", R"({"CansLeft": 6})", "CansLeft"},
    {"table_too_long", R"({"SprayX": [0,0,0,0,0,0,0,0,0,0,0,0]})", "SprayX"},
    {"not_an_object", R"([1, 2])", "object"},
    {"not_json", R"({"Score": )", "JSON"},
    {"top_of_64_bits_unsigned", R"({"Score": 18446744073709551615})", "18446744073709551615"},
    {"top_of_64_bits_signed", R"({"CanX": 9223372036854775807})", "CanX\": 9223372036854775807"},
    {"bottom_of_64_bits", R"({"Score": -9223372036854775808})", "-9223372036854775808"},
    {"past_64_bits", R"({"Score": 18446744073709551616})", "18446744073709551616 is outside"},
    {"far_below_64_bits", R"({"CanX": -99999999999999999999999})", "-99999999999999999999999"},
    {"a_fraction", R"({"CanX": 1.5})", "CanX"},
    {"unsigned_in_a_table", R"({"BeeKind": [18446744073709551615]})", "BeeKind[0]"},
    {"just_past_32_bits", R"({"Score": 2147483648})", "2147483648 is outside"},
    // The ranges a replay's world is held to: what the rules can reach.
    {"no_active_bee", R"({"LastActiveBee": -1})", "LastActiveBee\": -1 is outside 0..60"},
    {"more_active_bees_than_bees", R"({"LastBee": 3})", "LastActiveBee\": 6 is above LastBee 3"},
    {"a_delay_the_rules_never_set", R"({"RespawnDelay": 17})", "RespawnDelay\": 17 is outside"},
    {"a_life_past_its_shot", R"({"SprayLife": [0, 19]})", "SprayLife[1]\": 19 is outside 0..18"},
};

TEST_F(SimCli, BadStatesAreRefusedNamingTheKey) {
  for (const Refusal& r : kStateRefusals) {
    SCOPED_TRACE(r.name);
    const Result res = Sim("--ticks 1 --state " + Write("state.json", r.state).string());
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.err.find(r.names), std::string::npos) << res.err;
    // Standard output stays empty on a refusal, so a reader of the JSON never meets half a result.
    EXPECT_TRUE(res.out.empty());
  }
}

const Refusal kInputRefusals[] = {
    {"missing_argument", "1 press\n2 move\n", "line 2"},
    {"unknown_event", "# a comment\n\n3 fly 4\n", "line 3"},
    {"ticks_go_backwards", "5 press\n4 press\n", "line 2"},
    {"tick_zero", "0 press\n", "line 1"},
    {"trailing_words", "1 keyup now\n", "line 1"},
};

TEST_F(SimCli, BadInputLinesAreRefusedWithTheirNumber) {
  for (const Refusal& r : kInputRefusals) {
    SCOPED_TRACE(r.name);
    const Result res = Sim("--ticks 1 --input " + Write("input.txt", r.state).string());
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.err.find(r.names), std::string::npos) << res.err;
  }
}

TEST_F(SimCli, AStateOverwritesOnlyTheEntriesItNames) {
  // With --ticks 0 no rule has run yet, so the printed values are those of the state and the new
  // game and not the result of a move.
  const Result res =
      Sim("--ticks 0 --state " +
          Write("state.json", R"({"BeeX": [1, 2], "Score": 4990, "Music": false})").string());
  ASSERT_EQ(res.status, 0) << res.err;
  const auto world = nlohmann::json::parse(res.out)["world"];
  EXPECT_EQ(world["BeeX"][0], 1);
  EXPECT_EQ(world["BeeX"][1], 2);
  // A table cleared before the two given entries were laid over it would show 0 here; 10 or more
  // tells the new game's bee from that.
  EXPECT_GE(world["BeeX"][2].get<int>(), 10) << "later entries keep the new game's bees";
  EXPECT_EQ(world["BeeX"].size(), 61u);
  EXPECT_EQ(world["SprayX"].size(), 11u);
  EXPECT_EQ(world["Score"], 4990);
  EXPECT_EQ(world["Music"], false);
  EXPECT_EQ(world["CanX"], 284);
}

TEST_F(SimCli, PngsShowTheBackBufferAtTheirTicks) {
  const fs::path png = dir / "frame.png";
  const Result res = Sim("--ticks 3 --png 2:" + png.string());
  ASSERT_EQ(res.status, 0) << res.err;
  const std::string bytes = Read(png);
  // 33 bytes are the 8-byte PNG signature and the 25-byte IHDR chunk. Stopping here on a shorter
  // file keeps the reads below inside the string.
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // PNG stores its numbers with the high byte first. The casts matter where char is signed: 385 is
  // the bytes 01 81, and 81 taken as a negative char would fill the upper bits and spoil the sum.
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) |
           (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  // The width follows 8 signature bytes, 4 of chunk length and 4 of chunk type, so it starts at
  // 16; the height is the next four bytes.
  EXPECT_EQ(be32(16), 569);
  EXPECT_EQ(be32(20), 385);
}

TEST_F(SimCli, OutputNotWrittenCompletelyIsAnError) {
  // On Linux this device can be opened but refuses each write as if the disk were full, which
  // reaches the errors that come after a successful open.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const Result png = Sim("--ticks 3 --png 2:/dev/full");
  EXPECT_EQ(png.status, 1);
  EXPECT_NE(png.err.find("/dev/full"), std::string::npos) << png.err;
  const Result out = Sim("--ticks 3", "/dev/full");
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.err.find("standard output"), std::string::npos) << out.err;
}

TEST_F(SimCli, APngThatCannotBeCreatedIsARefusedArgument) {
  // The parent folders do not exist, so the open itself fails. That counts as a bad argument with
  // status 2, unlike the failed write above with status 1.
  const Result res = Sim("--ticks 3 --png 2:" + (dir / "no" / "such" / "folder.png").string());
  EXPECT_EQ(res.status, 2);
  EXPECT_NE(res.err.find("--png"), std::string::npos) << res.err;
  EXPECT_NE(res.err.find("folder.png"), std::string::npos) << res.err;
}

// A replay is checked, never drawn or changed: an option beside it would be ignored, so the
// line is refused before the replay is read and nothing is written.
TEST_F(SimCli, OptionsBesideAReplayAreRefused) {
  const fs::path replay = fs::path(ZUMBRA_REPLAY_DIR) / "window_game.zrp";
  for (const std::string extra : {"--png 100:" + (dir / "x.png").string(), std::string("--ticks 5"),
                                  std::string("--bench 10")}) {
    SCOPED_TRACE(extra);
    const Result res = Sim("--replay " + replay.string() + " " + extra);
    EXPECT_EQ(res.status, 2);
    // The first word alone, such as --png out of "--png 100:...", is what the message has to name.
    const std::string flag = extra.substr(0, extra.find(' '));
    EXPECT_NE(res.err.find("--replay takes no other option"), std::string::npos) << res.err;
    EXPECT_NE(res.err.find(flag), std::string::npos) << res.err;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
  }
}

TEST_F(SimCli, TicksAreRefusedAboveTheStatedLimit) {
  // One past the limit, the largest signed 64-bit value and a number too large for 64 bits: a
  // value that wrapped or was clamped while being read could pass for a legal count.
  for (const char* ticks : {"1000001", "9223372036854775807", "99999999999999999999"}) {
    SCOPED_TRACE(ticks);
    const Result res = Sim(std::string("--ticks ") + ticks);
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.err.find("0 to 1000000"), std::string::npos) << res.err;
  }
  EXPECT_NE(Sim("--help").err.find("0 to 1000000"), std::string::npos) << "--help states it";
  // The limit itself is still accepted and played.
  EXPECT_EQ(Sim("--ticks 1000000").status, 0);
}

TEST_F(SimCli, UnknownOptionsAreUsageErrors) {
  EXPECT_EQ(Sim("--colour red").status, 2);
  EXPECT_EQ(Sim("--ticks many").status, 2);
  // An option the program does not have is named as such, with or without a word after it.
  for (const char* line : {"--version", "--frobnicate", "--colour red"}) {
    const auto res = Sim(line);
    EXPECT_EQ(res.status, 2) << line;
    EXPECT_NE(res.err.find("unknown option"), std::string::npos) << line << ": " << res.err;
  }
  // Here the option is the last word on the line, so there is nothing after it to take as its
  // value.
  EXPECT_NE(Sim("--seed").err.find("--seed needs a value"), std::string::npos);
}

// The recorded game is the run's: replayed, it ends in the world the run printed (stopped
// while the game runs, so that no input after its end moves the can).
TEST_F(SimCli, ARecordedRunReplaysToTheWorldItPrinted) {
  const fs::path input = fs::path(ZUMBRA_REPLAY_DIR) / "mouse_sweeps_and_fires" / "input.txt";
  const fs::path zrp = dir / "game.zrp";
  const Result run = Sim("--ticks 300 --input " + input.string() + " --record " + zrp.string());
  ASSERT_EQ(run.status, 0) << run.err;
  // Bare, because the replay brings its own start and a seed beside it would be refused.
  const Result replay = Bare("--replay " + zrp.string());
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(nlohmann::json::parse(replay.out)["world"], nlohmann::json::parse(run.out)["world"]);
  // rfind with position 0 can match only at the very start, so this tests a prefix without
  // searching the whole file.
  EXPECT_EQ(Read(zrp).rfind("zumbra-replay 2\nplayfield 569 385\nbefore-random ", 0), 0u);
}

TEST_F(SimCli, ADailyRunRecordsItsDayAndItsState) {
  const fs::path zrp = dir / "daily.zrp";
  // The value is day, generator state and increment, the last two in hexadecimal. Both come back
  // in the before-random line, padded to 16 digits.
  const Result run = Sim(
      "--ticks 50 --daily 2026-12-24:00000000000000ff:0000000000000003 --record " + zrp.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read(zrp).rfind("zumbra-replay 2\nplayfield 569 385\ndaily 2026-12-24\n"
                            "before-random 00000000000000ff 0000000000000003\n",
                            0),
            0u);
  EXPECT_EQ(Bare("--replay " + zrp.string()).status, 0);
}

// args is a std::string, unlike the other fields, because one row is put together at run time from
// the path of its state file.
struct BadRecord {
  const char* name;
  std::string args;
  const char* says;
};

TEST_F(SimCli, BadRecordAndDailyOptionsAreRefused) {
  // An empty object is a valid state, so the refusal can only come from its standing beside
  // --record.
  const std::string state = Write("state.json", "{}").string();
  // The increment 10000000000000001 has 17 hexadecimal digits, one more than 64 bits hold. The
  // even increment is well formed and in range, and is refused for its parity alone.
  const BadRecord cases[] = {
      {"a_state_would_forge_the_start", "--state " + state + " --record x.zrp",
       "--record takes no --state"},
      {"no_such_day", "--daily 2026-02-30:1:3", "YYYY-MM-DD:STATEHEX:INCHEX"},
      {"no_increment", "--daily 2026-12-24:1", "YYYY-MM-DD:STATEHEX:INCHEX"},
      {"not_hexadecimal", "--daily 2026-12-24:xyz:3", "hexadecimal"},
      {"past_64_bits", "--daily 2026-12-24:1:10000000000000001", "hexadecimal"},
      {"an_even_increment", "--daily 2026-12-24:1:2", "must be odd"},
  };
  for (const BadRecord& c : cases) {
    SCOPED_TRACE(c.name);
    const Result res = Sim(c.args);
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.err.find(c.says), std::string::npos) << res.err;
  }
  // The relative name is resolved in the directory the test runs in, which the shell inherits, and
  // not in dir.
  EXPECT_FALSE(fs::exists("x.zrp"));
}

}  // namespace
