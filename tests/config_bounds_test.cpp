// The settings file as a careless user leaves it: a FIFO, a link to an endless device, a huge file,
// endless lines. Each is reported briefly and the defaults are used, at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "child_process_support.h"
#include "settings/config.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ScratchFolder;

// Loads the file in a child that an alarm ends after a few seconds: a reader that blocks or reads
// without end fails instead of holding up the tests. Exit 0: the defaults, not readable, reported
// in fewer than 300 characters.
testing::ChildEnd LoadInChild(const std::filesystem::path& file) {
  return testing::RunInChild([&] {
    ::alarm(5);
    std::ostringstream problems;
    const ConfigContents contents = LoadConfig(file, problems);
    if (contents.Readable || !(contents.Settings == GameSettings{})) return 1;
    if (problems.str().empty() || problems.str().size() > 300) return 2;
    return 0;
  });
}

TEST(ConfigBounds, OnlyAPlainFileOfASensibleSizeIsRead) {
  ScratchFolder folder;
  const auto fifo = folder / "fifo.conf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto zero = folder / "zero.conf";
  std::filesystem::create_symlink("/dev/zero", zero);
  const auto huge = folder / "huge.conf";
  testing::WriteBytes(huge, std::vector<uint8_t>(ConfigFileLimit + 1, '#'));
  for (const auto& file : {fifo, zero, huge}) {
    const testing::ChildEnd end = LoadInChild(file);
    EXPECT_TRUE(end.Exited) << file << " ended by signal " << end.Status;
    EXPECT_EQ(end.Status, 0) << file;
  }
  // The limit itself is still a settings file.
  std::string text = "volume = 40\n";
  text.resize(ConfigFileLimit, '#');
  testing::WriteBytes(huge, {text.begin(), text.end()});
  std::ostringstream problems;
  const ConfigContents contents = LoadConfig(huge, problems);
  EXPECT_TRUE(contents.Readable);
  EXPECT_EQ(contents.Settings.Volume, 40);
}

TEST(ConfigBounds, ReportedLinesAreCut) {
  const std::string endless(20000, 'x');
  for (const std::string& text :
       {endless + "\n", "volume = " + endless + "\n", endless + " = 1\n"}) {
    std::ostringstream problems;
    ParseConfig(text, "korvanex.conf", problems);
    EXPECT_FALSE(problems.str().empty());
    EXPECT_LT(problems.str().size(), 300u) << problems.str().substr(0, 100);
  }
}

}  // namespace
}  // namespace korvanex
