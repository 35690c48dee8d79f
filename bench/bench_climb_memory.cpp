// bench_climb_memory — peak memory of the long climb with drawing on: 30,000 frames held through all
// ten themes and on into theme 1, once per picture bucket (Small 640 × 480, Medium 1024 × 768,
// High 1920 × 1200), each in its own process so each peak is its own. Headless always; windowed
// too when a display is there (DISPLAY set; run it under xvfb-run to get one).
//
// Per run it prints:
//   peak_mb        peak resident memory of the process (VmHWM) at the end
//   theme3_mb      the same when theme 3 begins;  growth_mb = peak_mb − theme3_mb (flat: about 0)
//   tex_peak_mb    the most texture pixels alive at once (4 bytes a pixel)
//   base_mb        resident memory after boot less the texture pixels alive then: code, libraries,
//                  the frame buffers, the game's own data
//   ratio          peak_mb / (base_mb + tex_peak_mb): what the peak holds beyond live pictures
//   base_growth_mb what is resident beside the live pictures (VmRSS less their bytes, the lowest in
//                  each theme), from theme 3 to the highest later: themes differ in picture bytes,
//                  so growth_mb moves with the theme's sheets; this one moves only with a leak
//
// ZORVANE_CLIMB_FRAMES=N shortens the climb (quick checks); ZORVANE_CLIMB_BUCKETS=High runs one;
// ZORVANE_CLIMB_BACKENDS=sdl only the windowed runs. ZORVANE_CLIMB_TRACE=FILE writes a line per frame
// (frame, theme, backgroundIndex, VmRSS, VmHWM and texture megabytes, pending preloads, then the
// allocator's megabytes in use, mapped on their own, and held in its arenas): where a peak is.
#include <malloc.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/climb.h"
#include "engine/render/Texture.h"

extern char** environ;

namespace {

using bench::statusMb;

double mb(size_t bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

int climbFrames() {
    const char* v = std::getenv("ZORVANE_CLIMB_FRAMES");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 30000;
}

// The climb itself, in the child process.
int runChild(const std::string& bucket, int w, int h, const char* backend) {
    bench::ClimbGame& game = bench::ClimbGame::get(w, h, true, backend);
    if (!game.ok()) {
        std::printf("ERROR %s\n", game.error().c_str());
        return 1;
    }
    HelloWorld* g = game.newGame();
    if (!g) {
        std::printf("ERROR no fresh game\n");
        return 1;
    }
    const double base = statusMb("VmRSS") - mb(zen::Texture2D::liveBytes());
    size_t texPeak = zen::Texture2D::liveBytes();
    double theme3 = 0;
    int themes = 1;
    // Per theme from the third on: the least resident memory beside the live pictures.
    std::vector<double> beside;
    double besideNow = 1e9;
    const auto sampleBeside = [&] {
        besideNow = std::min(besideNow, statusMb("VmRSS") - mb(zen::Texture2D::liveBytes()));
    };
    const int frames = climbFrames();
    FILE* trace = std::getenv("ZORVANE_CLIMB_TRACE") ? std::fopen(std::getenv("ZORVANE_CLIMB_TRACE"), "w") : nullptr;
    {
        bench::ClimbPlayer player(g->lives);
        for (int f = 0; f < frames; ++f) {
            player.beforeFrame(g, f);
            const int theme = g->theme;
            const bool pending = g->pendingPreloads > 0;
            const auto t0 = std::chrono::steady_clock::now();
            game.frame();
            texPeak = std::max(texPeak, zen::Texture2D::liveBytes());
            if (g->theme != theme) {
                if (themes >= 3) beside.push_back(besideNow);
                besideNow = 1e9;
                if (++themes == 3) theme3 = statusMb("VmHWM");
            }
            if (themes >= 3 && f % 30 == 0) sampleBeside();
            if (trace) {
                const struct mallinfo2 heap = mallinfo2();
                std::fprintf(trace, "%d %d %d %.1f %.1f %.1f %d %.2f %.2f %.2f\n", f, g->theme, g->backgroundIndex,
                             statusMb("VmRSS"), statusMb("VmHWM"), mb(zen::Texture2D::liveBytes()), g->pendingPreloads,
                             mb(heap.uordblks), mb(heap.hblkhd), mb(heap.arena));
            }
            // As in the course benchmark: while pictures decode, the loader gets a device's frame time.
            if (pending) std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        }
    }
    if (themes >= 3 && besideNow < 1e9) beside.push_back(besideNow);
    double besideGrowth = 0;
    for (double b : beside) besideGrowth = std::max(besideGrowth, b - beside.front());
    const double peak = statusMb("VmHWM");
    std::printf(
        "RESULT bucket=%s backend=%s frame=%dx%d frames=%d themes=%d peak_mb=%.0f theme3_mb=%.0f "
        "growth_mb=%.1f tex_peak_mb=%.0f base_mb=%.0f ratio=%.2f base_growth_mb=%.1f\n",
        bucket.c_str(), backend, w, h, frames, themes, peak, theme3, theme3 > 0 ? peak - theme3 : 0.0, mb(texPeak),
        base, peak / (base + mb(texPeak)), besideGrowth);
    std::fflush(stdout);
    // Leave without tearing the game down: exit order is not what this measures.
    _exit(0);
}

// Runs this program again as a child for one bucket and returns its RESULT (or ERROR) line.
std::string runBucket(const char* self, const char* bucket, const char* backend) {
    int out[2];
    if (pipe(out) != 0) return "ERROR no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{self, "--child", bucket, backend};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return std::string("ERROR cannot start ") + self + ": " + std::strerror(rc);
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string line;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string l = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (l.rfind("RESULT", 0) == 0 || l.rfind("ERROR", 0) == 0) line = l;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (line.empty())
        line = "ERROR the " + std::string(bucket) + " run printed nothing (exit status " + std::to_string(status) + ")";
    return line;
}

struct Bucket {
    const char* name;
    int w, h;
};
constexpr Bucket kBuckets[] = {{"Small", 640, 480}, {"Medium", 1024, 768}, {"High", 1920, 1200}};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        for (const Bucket& b : kBuckets)
            if (b.name == std::string(argv[2])) return runChild(b.name, b.w, b.h, argv[3]);
        std::printf("ERROR no bucket '%s'\n", argv[2]);
        return 1;
    }
    const char* only = std::getenv("ZORVANE_CLIMB_BUCKETS");
    std::vector<const char*> backends{"offscreen"};
    if (std::getenv("DISPLAY")) backends.push_back("sdl");
    if (const char* onlyBackends = std::getenv("ZORVANE_CLIMB_BACKENDS")) {  // "sdl", "offscreen" or both
        backends.clear();
        for (const char* b : {"offscreen", "sdl"})
            if (std::strstr(onlyBackends, b)) backends.push_back(b);
    }
    int failures = 0;
    for (const char* backend : backends) {
        for (const Bucket& b : kBuckets) {
            if (only && !std::strstr(only, b.name)) continue;
            const std::string line = runBucket("/proc/self/exe", b.name, backend);
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
            if (line.rfind("ERROR", 0) == 0) ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
