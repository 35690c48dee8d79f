// RecordedGames — real games played by the desktop binary (headless, scripted, rendering as a player
// sees it) and recorded with --replay-out; made once per test process and shared.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/services/ServicesTestSupport.h"

namespace zen::test {

struct RecordedGame {
    std::string replay;  ///< the replay's bytes; empty when the run failed
    int score = -1;      ///< the score the game submitted
};

/// Plays the scripted round (every ball lost, game over) at `dt` per frame and records it. The
/// recording is kept beside the other test processes' (keyed by the game binary's time), so the
/// suite plays each game once per build, not once per test process.
inline RecordedGame recordScriptedGame(const std::string& dt) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto stamp = fs::last_write_time(ZORVANE_BINARY, ec).time_since_epoch().count();
    const fs::path cache = fs::temp_directory_path() / ("zorvane-test-games-" + std::to_string(stamp));
    const fs::path replayFile = cache / ("game-" + dt + ".zrpl"), scoreFile = cache / ("game-" + dt + ".score");
    RecordedGame game;
    if (fs::exists(scoreFile, ec)) {
        std::ifstream in(replayFile, std::ios::binary);
        game.replay.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::ifstream(scoreFile) >> game.score;
        if (!game.replay.empty()) return game;
    }
    TempDir dir;
    const std::string name = "game-" + dt;
    const std::string script = std::string(ZORVANE_FIXTURE_DIR) + "/game/scripted/full-round.txt";
    const std::string cmd = "cd '" + dir.path() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 300 '" +
                            ZORVANE_BINARY + "' --headless --dt " + dt +
                            " --frames 2000 --scene game --set LastYear=9999 --set FirstGame=1 --input '" + script +
                            "' --data-dir data --replay-out " + name + ".zrpl > " + name + ".log 2>&1";
    const int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return game;
    game.replay = dir.read(name + ".zrpl");
    std::ifstream log(dir.file(name + ".log"));
    const std::string stored = "leaderboard 0: score ";
    for (std::string line; std::getline(log, line);)
        if (size_t at = line.find(stored); at != std::string::npos)
            game.score = std::atoi(line.c_str() + at + stored.size());
    // Into the cache whole (renamed), the score last: a reader sees both or neither.
    fs::create_directories(cache, ec);
    fs::rename(dir.file(name + ".zrpl"), replayFile, ec);
    if (!ec) {
        std::ofstream(dir.file("score")) << game.score;
        fs::rename(dir.file("score"), scoreFile, ec);
    }
    return game;
}

/// Two different real games: the scripted round at 60 and at 50 frames a second.
inline const RecordedGame& gameA() {
    static const RecordedGame g = recordScriptedGame("0.0166667");
    return g;
}
inline const RecordedGame& gameB() {
    static const RecordedGame g = recordScriptedGame("0.02");
    return g;
}

}  // namespace zen::test
