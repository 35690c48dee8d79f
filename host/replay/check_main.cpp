// zorvane-replay-check — reads one replay (stdin, or --file PATH), plays it headless with the game's
// own code and prints one JSON line: {"verdict":"accepted"|"refused", ...}. Exit 0 when accepted,
// 1 when refused, 2 on a usage error.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "engine/base/Log.h"
#include "host/replay/ReplayCheck.h"

#ifndef ZORVANE_DEFAULT_ASSET_DIR
#define ZORVANE_DEFAULT_ASSET_DIR ""
#endif

namespace {

// At most `limit` + 1 bytes: one more than allowed is enough to refuse.
std::string readBounded(std::istream& in, size_t limit) {
    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= limit && in.read(buffer, sizeof buffer), in.gcount() > 0)
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    return bytes;
}

// <prefix>/share/zorvane/assets beside an installed <prefix>/bin/zorvane-replay-check.
std::string installedAssets() {
    char exe[4096] = {};
    // readlink adds no terminating zero, so the path is built from the returned length. An error
    // gives -1 and ends in an empty result.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    std::error_code ec;
    const auto dir =
        std::filesystem::path(std::string(exe, static_cast<size_t>(n))).parent_path() / "../share/zorvane/assets";
    // For a program in /usr/local/bin this gives /usr/local/share/zorvane/assets, with the ".."
    // resolved. If there is no such folder the result is empty and main goes on to the built-in
    // default.
    return std::filesystem::is_directory(dir, ec) ? std::filesystem::weakly_canonical(dir, ec).string() : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a driver that the environment already names. Both have to be set
    // before SDL starts, since it reads them when its subsystems are initialized.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string file, assets;
    // The asset folder is chosen in this order: --assets, this variable, the installed folder, the
    // compiled-in default. An empty value counts as not set.
    if (const char* env = std::getenv("ZORVANE_ASSET_DIR"); env && *env) assets = env;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option without its value, such as a trailing --file, fails the i + 1 test and ends in
        // the usage message with exit code 2.
        if ((arg == "--file" || arg == "--assets") && i + 1 < argc) {
            (arg == "--file" ? file : assets) = argv[++i];
        } else if (arg == "--build") {
            std::cout << host::replay::currentBuild() << "\n";
            return 0;
        } else {
            std::cerr << "usage: zorvane-replay-check [--file REPLAY] [--assets DIR] [--build]\n";
            return 2;
        }
    }
    if (assets.empty()) assets = installedAssets();
    if (assets.empty()) assets = ZORVANE_DEFAULT_ASSET_DIR;
    zen::setLogLevel(zen::LogLevel::Error);
    std::string bytes;
    if (file.empty()) {
        bytes = readBounded(std::cin, host::replay::kMaxBytes);
    } else {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened is a usage error with exit code 2 and no JSON. One that
        // opens but holds no valid replay gives a JSON refusal and exit code 1.
        if (!in) {
            std::cerr << "zorvane-replay-check: cannot read " << file << "\n";
            return 2;
        }
        bytes = readBounded(in, host::replay::kMaxBytes);
    }
    const host::replay::CheckResult result = host::replay::checkBytes(bytes, {assets});
    std::cout << host::replay::toJson(result, host::replay::currentBuild()) << std::endl;
    SDL_Quit();
    return result.accepted ? 0 : 1;
}
