// RecordedGames — real games played by the desktop binary (headless, scripted, rendering as a player
// sees it) and recorded with --replay-out; made once per test process and shared.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/services/ServicesTestSupport.h"

namespace zen::test {

struct RecordedGame {
    std::string replay;  ///< the replay's bytes; empty when the run failed
    int score = -1;      ///< the score the game submitted
};

/// Plays the scripted round (every ball lost, game over) at `dt` per frame and records it.
inline RecordedGame recordScriptedGame(const std::string& dt) {
    static TempDir dir;
    const std::string name = "game-" + dt;
    const std::string script = std::string(ZORVANE_FIXTURE_DIR) + "/game/scripted/full-round.txt";
    const std::string cmd = "cd '" + dir.path() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 300 '" +
                            ZORVANE_BINARY + "' --headless --dt " + dt +
                            " --frames 1500 --scene game --set LastYear=9999 --set FirstGame=1 --input '" + script +
                            "' --data-dir data-" + dt + " --replay-out " + name + ".zrpl > " + name + ".log 2>&1";
    RecordedGame game;
    const int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return game;
    game.replay = dir.read(name + ".zrpl");
    std::ifstream log(dir.file(name + ".log"));
    const std::string stored = "leaderboard 0: score ";
    for (std::string line; std::getline(log, line);)
        if (size_t at = line.find(stored); at != std::string::npos)
            game.score = std::atoi(line.c_str() + at + stored.size());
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
