// korvanex: the game in a desktop window.
#include <iostream>

#include "program/program.h"
#include "replay/recording_host.h"
#include "replay/replay_keeper.h"
#include "replay/replay_library.h"
#include "settings/config.h"
#include "store/store_path_check.h"
#include "store/stored_block.h"
#include "window/command_line.h"
#include "window/net_play.h"
#include "window/replay_watch.h"
#include "window/window_host.h"

namespace {

// The exit status of a command line that cannot be used.
constexpr int BadCommandLineStatus = 2;

// What the player changed in the window during the run is kept for the next one; what the command
// line chose for this run only is not.
void KeepPlayersChoices(const korvanex::WindowPlacement& atStart,
                        const korvanex::WindowPlacement& atEnd, korvanex::GameSettings& kept) {
  if (atEnd.Fullscreen != atStart.Fullscreen) kept.Fullscreen = atEnd.Fullscreen;
  const bool resized = atEnd.Width != atStart.Width || atEnd.Height != atStart.Height;
  if (resized && atEnd.Width > 0 && atEnd.Height > 0) {
    kept.WindowWidth = atEnd.Width;
    kept.WindowHeight = atEnd.Height;
  }
}

}  // namespace

int main(int argc, char** argv) {
  korvanex::WindowCommandLine commandLine;
  try {
    commandLine = korvanex::ParseWindowCommandLine(argc, argv);
  } catch (const korvanex::CommandLineError& error) {
    std::cerr << "korvanex: " << error.what() << '\n' << korvanex::WindowUsageLine() << '\n';
    return BadCommandLineStatus;
  }
  using Request = korvanex::WindowCommandLine::Request;
  if (commandLine.Asked == Request::Help) {
    std::cout << korvanex::WindowHelpText();
    return 0;
  }
  if (commandLine.Asked == Request::Version) {
    std::cout << korvanex::WindowVersionText() << '\n';
    return 0;
  }

  const std::filesystem::path configFile = korvanex::DefaultConfigFilePath();
  korvanex::ConfigContents config = korvanex::LoadConfig(configFile, std::cerr);
  korvanex::WindowOptions options;
  options.Settings = config.Settings;
  commandLine.Apply(options);
  if (commandLine.Replay) return korvanex::WatchReplay(*commandLine.Replay, options);
  // A store file that can never hold the table is named now, not after a whole game.
  if (options.Store) {
    if (const auto problem = korvanex::StorePathProblem(*options.Store)) {
      std::cerr << "korvanex: --store '" << options.Store->string() << "': " << *problem << '\n';
      return BadCommandLineStatus;
    }
  }
  if (commandLine.HostPort || commandLine.Join) {
    korvanex::NetPlayRequest request;
    request.HostPort = commandLine.HostPort;
    request.Join = commandLine.Join;
    request.InputDelay = commandLine.InputDelay;
    return korvanex::PlayOverNetwork(request, options);
  }
  korvanex::SetStoreFilePath(options.Store ? *options.Store : korvanex::DefaultStoreFilePath());

  korvanex::WindowHost host(options);
  // Without a display the run ends "VGA fehlt !" after the intro: it makes no store file.
  if (!host.GraphicsAvailable()) korvanex::SetFirstStartMakesStoreFile(false);
  const auto placementAtStart = host.Placement();
  // Every run is recorded; each game's replay is kept as it ends.
  korvanex::RecordingHost recorder(
      host, {korvanex::SnapshotStoreFile(korvanex::StoreFilePath().string()), false});
  korvanex::ReplayKeeper keeper(recorder, korvanex::DefaultReplayFolder());
  const int exitCode = korvanex::RunProgram(recorder);
  host.HoldExitMessage();
  if (const auto problem = keeper.Finish()) {
    std::cerr << "korvanex: the replays could not be kept: " << *problem << '\n';
  }
  const auto placementAtEnd = host.Placement();
  if (placementAtStart && placementAtEnd) {
    KeepPlayersChoices(*placementAtStart, *placementAtEnd, config.Settings);
  }
  // A file that could not be read is not replaced by one that forgot what it held.
  if (config.Readable) korvanex::SaveConfig(configFile, config, std::cerr);
  return exitCode;
}
