// Runs the whole program once on a virtual machine, for tests of what a run leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless/virtual_host.h"
#include "program/program.h"

namespace korvanex::testing {

// What a run said on its way out.
struct RunMessages {
  std::vector<std::string> Exit;         // the lines on the screen
  std::vector<std::string> Diagnostics;  // the lines for standard error only
};

// Runs the program once; the host's script is set up by `script`. The program's exit code.
inline int RunOnce(const std::function<void(VirtualHost&)>& script,
                   RunMessages* messages = nullptr) {
  VirtualHost host;
  script(host);
  host.StopAtTick(20000);
  int code = -1;
  try {
    code = RunProgram(host);
  } catch (const HeadlessStop&) {
    ADD_FAILURE() << "the program did not end";
  }
  if (messages != nullptr) *messages = {host.ExitMessages(), host.Diagnostics()};
  return code;
}

}  // namespace korvanex::testing
