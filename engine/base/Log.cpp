// Log — levelled "TAG: message" lines to stderr and an optional sink. Safe from any thread.
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zen {

namespace {

std::mutex& logMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}

// Held while the sink runs, and while it is replaced: sinks (the tests' recorders) are not
// thread-safe, and a line from the texture loader may arrive while the main thread logs or swaps
// the sink. Recursive, so a sink may itself log.
std::recursive_mutex& sinkMutex() {
    static std::recursive_mutex* m = new std::recursive_mutex();
    return *m;
}

LogLevel levelFromEnvironment() {
    const char* env = std::getenv("ZORVANE_LOG");
    if (!env) return LogLevel::Info;
    if (std::strcmp(env, "debug") == 0) return LogLevel::Debug;
    if (std::strcmp(env, "info") == 0) return LogLevel::Info;
    if (std::strcmp(env, "warning") == 0 || std::strcmp(env, "warn") == 0) return LogLevel::Warning;
    if (std::strcmp(env, "error") == 0) return LogLevel::Error;
    return LogLevel::Info;
}

struct LogState {
    LogLevel level = levelFromEnvironment();
    std::function<void(LogLevel, const std::string&, const std::string&)> sink;
};

LogState& state() {
    static LogState* s = new LogState();
    return *s;
}

}  // namespace

void logMessage(LogLevel level, const char* tag, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(logMutex());
        if (level < state().level) return;
        std::fprintf(stderr, "%s: %s\n", tag ? tag : "", message.c_str());
    }
    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    if (state().sink) state().sink(level, tag ? tag : "", message);
}

std::string formatString(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

void setLogLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(logMutex());
    state().level = level;
}

LogLevel getLogLevel() {
    std::lock_guard<std::mutex> lock(logMutex());
    return state().level;
}

void setLogSink(std::function<void(LogLevel, const std::string& tag, const std::string& message)> sink) {
    // Waits for a line being delivered, so the old sink is never called once this returns.
    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    state().sink = std::move(sink);
}

}  // namespace zen
