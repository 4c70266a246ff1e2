// Placeholder until the program's start-up and shutdown land.
#include "shell/program.h"

namespace korvanex {

const std::string_view NoticeText = "";
int RunProgram(Host&) { return 0; }
void ResetAllState() {}
void DrawBlockLetters(std::string_view) {}
bool StartGraphics() { return true; }

}  // namespace korvanex
