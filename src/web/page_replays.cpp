// Recording and watching replays in the page, without threads or exceptions.
#include "web/page_replays.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "program/program.h"
#include "replay/playback_host.h"
#include "replay/playback_store.h"
#include "replay/replay_file.h"
#include "replay/replay_library.h"
#include "replay/replay_view.h"
#include "store/stored_block.h"

// clang-format off
EM_JS(void, korvanex_replay_kept, (const char* problem), {
  if (Module.saveStore) Module.saveStore();
  const text = UTF8ToString(problem);
  if (text) console.warn("Korvanex: the replay could not be kept: " + text);
  if (Module.onReplayKept) Module.onReplayKept(text);
});

EM_JS(void, korvanex_watch_state, (const char* text), {
  if (Module.onWatchState) Module.onWatchState(UTF8ToString(text));
});

EM_JS(void, korvanex_watch_ended, (), {
  Module.korvanexWatchEnded = true;
  if (Module.onWatchEnded) Module.onWatchEnded();
});
// clang-format on

namespace korvanex {

// The callback outlives this call, so it holds its own copy of the folder. The score table is read
// when a game ends, not when the callback is set.
void KeepReplaysInPage(RecordingHost& recorder, const std::filesystem::path& folder) {
  recorder.OnGameEnded([folder](const ReplayHeader& header, std::vector<uint8_t> rawBody) {
    const std::vector<HighScoreEntry> table(Stored.Entries.begin(), Stored.Entries.end());
    const std::vector<uint8_t> file = ReplayFileBytes(header, rawBody);
    const auto problem = KeepGameReplay(folder, header, file, table);
    // An empty text tells the page that the replay was kept; the page's store is saved in either
    // case.
    korvanex_replay_kept(problem ? problem->c_str() : "");
  });
}

namespace {

// Silences the speaker, then, unless the viewer ended the playback, leaves the last picture up
// until a key. It never returns, so the caller's locals stay alive while the page is told.
[[noreturn]] void EndWatch(WebHost& page, const PlaybackHost& playback) {
  page.SpeakerTone(0);
  if (!playback.EndedByViewer()) {
    DrawReplayEndedLine();
    korvanex_watch_state(ReplayEndedText);
    page.PresentNow();
    // Keys left over from the playback are thrown away first, or one of them would close the last
    // picture at once. The wait then runs in slices of a second until a new key comes.
    KeyboardModel& keyboard = Keyboard();
    while (keyboard.HasByte()) keyboard.ReadByte();
    while (!keyboard.HasByte()) page.WaitUntil(page.NowMicros() + 1000000, true);
  }
  korvanex_watch_ended();
  // The page loads again; until then nothing more happens here.
  for (;;) emscripten_sleep(1000);
}

}  // namespace

void WatchReplayInPage(WebHost& page, std::span<const uint8_t> file) {
  Replay replay = ParseReplay(file);
  // Built before the next line moves the body away, store included; the header is not moved and
  // can still be read there.
  const PlaybackStore store(replay.Body.Store);
  PlaybackHost playback(std::move(replay.Body), {&page, replay.Header.Game});
  playback.OnViewChanged(
      [](const PlaybackHost::View& view) { korvanex_watch_state(ReplayViewText(view).c_str()); });
  // The watch can finish in two ways: playback reports its end from inside RunProgram, which then
  // never gets control back, or the program returns by itself and the last line ends the watch.
  playback.OnOver([&page, &playback] { EndWatch(page, playback); });
  RunProgram(playback);
  EndWatch(page, playback);
}

}  // namespace korvanex
