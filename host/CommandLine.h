// CommandLine — the desktop binary's options, parsed into one struct the host and the game read.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/platform/Application.h"

namespace host {

/// A value given with --set: integer literal, number with a '.', or anything else as a string.
using SettingValue = std::variant<int, float, std::string>;

struct Setting {
    std::string key;
    SettingValue value;
};

/// Writes a --set value into the settings store under its type.
void storeSetting(const Setting& setting);

/// --frames-dir / --frame-range: every `step`-th frame from `first` to `last` (inclusive; 0 = no end)
/// saved as DIR/frame-NNNNNN.png, NNNNNN the frame number.
struct FrameCapture {
    std::string dir;  ///< empty = off
    long first = 1, last = 0, step = 1;
    bool enabled() const { return !dir.empty(); }
    bool wants(long frame) const {
        return enabled() && frame >= first && (last == 0 || frame <= last) && (frame - first) % step == 0;
    }
    /// The file of one frame.
    std::string fileFor(long frame) const;
};

struct Options {
    zen::AppOptions app;    ///< backend, frame size, data dir, frames, dt
    bool headless = false;  ///< offscreen backend, recorded audio
    bool help = false;
    std::vector<Setting> settings;  ///< --set, stored before launch in the given order
    std::string inputFile;          ///< --input: timed touches and keys
    std::string dumpFile;           ///< --dump: node tree and settings as JSON at exit
    std::string traceFile;          ///< --trace: JSON lines of audio, message boxes, host calls, scenes
    std::string screenshotFile;     ///< --screenshot: PNG of the last frame
    FrameCapture frameCapture;      ///< --frames-dir, --frame-range: numbered PNGs of chosen frames
    // Read by the game:
    std::string startScene;         ///< --scene NAME ("" = the normal start)
    bool demoAds = false;           ///< --demo-ads: the desktop video-ad stand-in has an ad ready
    bool printLeaderboard = false;  ///< --leaderboard: print the local leaderboard and exit
    std::string replayOut;          ///< --replay-out: the last finished game's replay
    std::string scoresUrl;          ///< --scores-url: the score server (stored as "ScoresUrl")
};

/// Outcome of parsing: options, or the first error (a message for stderr).
struct ParseResult {
    Options options;
    std::string error;
    bool unknownOption = false;  ///< the error is an option nobody knows: show the option list
    bool ok() const { return error.empty(); }
};

/// Parses argv (argv[0] is skipped).
ParseResult parseCommandLine(int argc, const char* const* argv);
/// The typing rule of --set values.
SettingValue parseSettingValue(const std::string& text);
/// An http(s) address of a score server: scheme, host, optional port and path, nothing else.
bool isScoresUrl(const std::string& url);
/// The --help text; `startScenes` are the names --scene knows (the game's start-scene table).
std::string usage(const std::string& program, const std::vector<std::string>& startScenes);

/// The options the binary was started with (defaults until main sets them).
const Options& options();
void setOptions(const Options& options);

}  // namespace host
