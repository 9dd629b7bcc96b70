#pragma once
// Parametrised cases named by their description: ctest lists and a failure reports
// "two_byte_char_across_the_limit", never the bytes of the case.

#include <cctype>
#include <string>

namespace zumbra::testing {

// The description as a test name: apostrophes dropped, every other run of characters but
// letters and digits one underscore.
inline std::string CaseName(const std::string& what) {
  std::string name;
  for (const char ch : what) {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      name += ch;
    } else if (ch != '\'' && !name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  if (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases that carry a `what`.
inline constexpr auto kNameByWhat = [](const auto& info) { return CaseName(info.param.what); };

}  // namespace zumbra::testing
