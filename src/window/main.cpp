// korvanex: the game in a desktop window.
#include "shell/program.h"
#include "store/stored_block.h"
#include "window/window_host.h"

int main() {
  korvanex::SetStoreFilePath(korvanex::DefaultStoreFilePath());
  korvanex::WindowHost host;
  const int exitCode = korvanex::RunProgram(host);
  host.HoldExitMessage();
  return exitCode;
}
