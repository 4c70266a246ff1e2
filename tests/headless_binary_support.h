// A fixture that runs the headless binary as a user does, in a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "store_test_support.h"

namespace korvanex::testing {

class HeadlessBinaryTest : public ::testing::Test {
 protected:
  // Runs the binary with the arguments in the scratch folder, its output in stdout.out and
  // stderr.out there; returns its exit code, or -1 when it did not exit.
  int Run(const std::string& arguments) const {
    const int status = RunCommand("'" KORVANEX_HEADLESS_BINARY "' " + arguments);
    return status < 128 ? status : -1;
  }
  // The same for any shell command; a command ended by a signal gives 128 + the signal.
  int RunCommand(const std::string& command) const {
    const std::string line =
        "cd '" + scratch_.Path().string() + "' && " + command + " 2>stderr.out >stdout.out";
    const int status = std::system(line.c_str());
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(scratch_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(scratch_ / name, std::ios::binary) << text;
  }
  ScratchFolder scratch_;
};

}  // namespace korvanex::testing
