// The review export must write every picture as a BMP file that holds the stored bytes, and
// the contact sheet must be a PNG.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "art_test_support.h"
#include "gfx/bitmap_resource.h"
#include "sim/art_export.h"

namespace zumbra::art_test {
namespace {

// Runs the export into a directory made for the test and compares the files it leaves with the
// embedded resources, byte by byte. The fixture creates dir_ before each test body and removes it
// afterwards, so no test sees another's files. Strips are stored as bare DIBs and gain a 14-byte
// file header on export, while icons already carry one and must come out unchanged.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class art_Export : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps the directories apart even when the tests run side by side in separate
    // processes.
    dir_ = std::filesystem::temp_directory_path() /
           ("zumbra_art_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(art_Export, EveryStripBecomesABmpFileAroundItsStoredDib) {
  sim::ExportArt(dir_.string());
  for (const StripFacts& s : kStrips) {
    SCOPED_TRACE(s.name);
    const auto file = ReadAll(dir_ / (std::string(s.name) + ".bmp"));
    const auto dib = gfx::EmbeddedResources().Find(s.name);
    // A missing file reads as an empty vector, so this has to stop the test before the indexing
    // below runs past the end.
    ASSERT_EQ(file.size(), 14 + dib.size());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le32(file, 2), file.size());
    // The pixels start after the file header, the info header and 256 colour entries of 4 bytes:
    // 14 + 40 + 1024 = 1078.
    EXPECT_EQ(Le32(file, 10), 14u + 40u + 1024u);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file.begin() + 14));
  }
}

TEST_F(art_Export, IconsAreWrittenByteForByte) {
  sim::ExportArt(dir_.string());
  for (const char* name : {"CANICON", "MAINICON", "ICON"}) {
    SCOPED_TRACE(name);
    const auto stored = gfx::EmbeddedResources().Find(name);
    const auto file = ReadAll(dir_ / (std::string(name) + ".bmp"));
    // The range form compares the lengths too, so a cut-off or missing file fails here.
    EXPECT_TRUE(std::ranges::equal(stored, file));
  }
}

TEST_F(art_Export, ContactSheetIsAPng) {
  const auto path = dir_ / "sheet.png";
  sim::WriteContactSheet(path.string());
  const auto file = ReadAll(path);
  const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GT(file.size(), signature.size());
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), file.begin()));
}

}  // namespace
}  // namespace zumbra::art_test
