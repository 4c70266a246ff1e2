// The program's entry and exit: start-up, the text intro, gestures, title/game loop, shutdown.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/host.h"
#include "store/notice.h"

namespace korvanex {

// Insert, Caps Lock and Num Lock as they were just before graphics started; written back at exit.
extern uint8_t SavedLockBits;

// Runs the whole program on the given host; returns its exit code (0 normal, 1 failure).
int RunProgram(Host& host);

// Resets every record of every subsystem to the state the program starts with.
void ResetAllState();

void DrawBlockLetters(std::string_view cp437);
// Enters graphics; false after "VGA fehlt !" (the program then ends with exit code 1).
bool StartGraphics();

}  // namespace korvanex
