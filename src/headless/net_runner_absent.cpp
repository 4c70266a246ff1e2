// Net play where no UDP sockets are to be had (the browser's Node.js runner): --host, --join and
// --serve say so.
#include <iostream>

#include "headless/net_runner.h"
#include "headless/runner.h"

namespace korvanex {

int RunNetPlayer(const RunnerOptions&, const std::vector<ScriptEvent>&) {
  std::cerr << "korvanex-headless: net play is not part of this build\n";
  return BadInputStatus;
}

int RunRelay(const RunnerOptions&) {
  std::cerr << "korvanex-headless: net play is not part of this build\n";
  return BadInputStatus;
}

}  // namespace korvanex
