// The window's replay mode: the window host under a playback host.
#include "window/replay_watch.h"

#include <iostream>
#include <new>

#include "program/program.h"
#include "replay/playback_host.h"
#include "replay/playback_store.h"
#include "replay/replay_file.h"
#include "replay/replay_library.h"
#include "replay/replay_view.h"
#include "store/stored_block.h"
#include "window/window_host.h"

namespace korvanex {

int WatchReplay(const std::string& choice, const WindowOptions& options) {
  constexpr int BadReplayStatus = 2;
  Replay replay;
  std::filesystem::path file;
  try {
    const std::filesystem::path store = options.Store ? *options.Store : DefaultStoreFilePath();
    file = ResolveReplay(choice, store, DefaultReplayFolder());
    replay = ReadReplayFile(file);
  } catch (const ReplayError& error) {
    std::cerr << "korvanex: " << error.what() << '\n';
    return BadReplayStatus;
  } catch (const std::bad_alloc&) {
    std::cerr << "korvanex: " << file.string() << ": " << ReplayOutOfMemory << '\n';
    return BadReplayStatus;
  }
  if (replay.Header.Program != ProgramVersion) {
    std::cerr << "korvanex: " << file.string() << ": recorded by Korvanex " << replay.Header.Program
              << ", this is " << ProgramVersion << "; it may not play as it was recorded\n";
  }
  try {
    const PlaybackStore store(replay.Body.Store);
    // The recorded game takes its keys from the file alone: an Esc typed for a lost focus would
    // end the watch instead of pausing anything.
    WindowOptions watching = options;
    watching.Settings.PauseOnFocusLoss = false;
    WindowHost window(watching);
    PlaybackHost playback(std::move(replay.Body), {&window, replay.Header.Game});
    playback.OnViewChanged([&window](const PlaybackHost::View& view) {
      window.SetTitle("Korvanex - " + ReplayViewText(view));
    });
    try {
      RunProgram(playback);
    } catch (const PlaybackOver&) {
    }
    // Played to its end (a game's end, or the program's), the last picture stays with a line
    // saying so; Esc or the window's close ended it at once.
    if (!playback.EndedByViewer()) {
      window.SpeakerTone(0);
      DrawReplayEndedLine();
      window.SetTitle(std::string("Korvanex - ") + ReplayEndedText);
      window.HoldUntilKey();
    }
    if (const auto divergence = playback.FirstDivergence()) {
      std::cerr << "korvanex: " << file.string() << ": from tick " << divergence->Tick
                << " the game went another way than recorded (" << divergence->What << ")\n";
    }
  } catch (const ReplayError& error) {
    std::cerr << "korvanex: " << file.string() << ": " << error.what() << '\n';
    return BadReplayStatus;
  } catch (const std::bad_alloc&) {
    std::cerr << "korvanex: " << file.string() << ": " << ReplayOutOfMemory << '\n';
    return BadReplayStatus;
  }
  return 0;
}

}  // namespace korvanex
