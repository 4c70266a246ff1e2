// The manual pages name every option, setting and script key the programs know.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "headless/key_names.h"
#include "headless/options.h"
#include "settings/config.h"

namespace korvanex {
namespace {

// Holds the manual pages against what the programs themselves report, so an option, key word or
// setting without its entry fails here. Each test takes its names from the program, reads a page
// as raw roff and searches for the exact markup of a described name. A page that cannot be opened
// reads as an empty string, which makes the tests fail rather than pass unnoticed.
std::string ManualPage(const std::string& name) {
  std::ifstream file(std::string(KORVANEX_SOURCE_DIR) + "/data/man/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// How roff writes a long option: each '-' escaped.
std::string RoffOption(const std::string& option) {
  std::string roff;
  for (const char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
  return roff;
}

// The long option a help line starts with after its indentation ("--seed" of "  --seed N ...",
// "--help" of "  -h, --help ..."), or "".
std::string LeadingOption(const std::string& line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == 0 || start == std::string::npos) return "";
  // A short form first: "-h, ".
  if (line.compare(start, 1, "-") == 0 && line.compare(start, 2, "--") != 0 &&
      line.compare(start + 2, 2, ", ") == 0) {
    start += 4;
  }
  if (line.compare(start, 2, "--") != 0) return "";
  size_t end = start + 2;
  while (end < line.size() && ((line[end] >= 'a' && line[end] <= 'z') || line[end] == '-')) ++end;
  return end > start + 2 ? line.substr(start, end - start) : "";
}

TEST(ManualPages, TheRunnersPageDescribesEveryOption) {
  const char* argv[] = {"korvanex-headless", "--help"};
  const std::string help = ParseRunnerOptions(2, argv).HelpText;
  const std::string page = ManualPage("korvanex-headless.6");
  ASSERT_FALSE(page.empty());
  int options = 0;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    const std::string option = LeadingOption(line);
    if (option.empty()) continue;
    ++options;
    const std::string roff = RoffOption(option);
    // Written as .B --long, .BI --long " ARG", or with its short form .BR -s ", " --long.
    const bool described = page.find(".BI " + roff + " ") != std::string::npos ||
                           page.find(".B " + roff + "\n") != std::string::npos ||
                           page.find("\", \" " + roff + "\n") != std::string::npos;
    EXPECT_TRUE(described) << option
                           << " needs a .TP entry under OPTIONS in data/man/korvanex-headless.6";
  }
  EXPECT_GT(options, 10);
}

TEST(ManualPages, TheRunnersPageListsEveryKeyName) {
  const std::string page = ManualPage("korvanex-headless.6");
  for (const std::string_view name : KeyWordNames()) {
    EXPECT_NE(page.find("\\fB" + std::string(name) + "\\fR"), std::string::npos)
        << "key name '" << name << "' is missing under KEY NAMES in data/man/korvanex-headless.6";
  }
}

TEST(ManualPages, TheGamesPageDescribesEverySetting) {
  const std::string page = ManualPage("korvanex.6");
  const size_t files = page.find(".SH FILES");
  const size_t environment = page.find(".SH ENVIRONMENT");
  ASSERT_NE(files, std::string::npos);
  ASSERT_NE(environment, std::string::npos);
  // substr takes a length, so ENVIRONMENT has to follow FILES on the page.
  const std::string section = page.substr(files, environment - files);
  for (const std::string_view name : SettingNames()) {
    // Written as: .BR name " = " value, or .BR first ", " name " = " value.
    bool listed = false;
    for (const std::string before : {".BR ", "\" "}) {
      for (const std::string after : {" \", \"", " \" = \""}) {
        listed = listed || section.find(before + std::string(name) + after) != std::string::npos;
      }
    }
    EXPECT_TRUE(listed) << "setting '" << name << "' is missing under FILES in data/man/korvanex.6";
  }
}

}  // namespace
}  // namespace korvanex
