// What the viewer of a replay is told: the playback's state in words, and the line on its last
// picture once it has ended.
#pragma once

#include <string>

#include "replay/playback_host.h"

namespace korvanex {

// "Wiederholung 1x", "Wiederholung 0,25x - Pause", for a window's title or a status line. Plain
// ASCII: a desktop in the C locale shows no other title.
std::string ReplayViewText(const PlaybackHost::View& view);

// The same for a replay played to its end, whose last picture stays until a key.
inline constexpr const char* ReplayEndedText = "Wiederholung zu Ende";

// Writes "Wiederholung zu Ende - eine Taste schließt" on the picture as it stands: across the
// bottom of the graphics screen, or on the text screen's last line. Only after the playback: the
// game's screen is changed.
void DrawReplayEndedLine();

}  // namespace korvanex
