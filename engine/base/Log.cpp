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

struct LogState {
    LogLevel level = LogLevel::Info;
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

void applyLogLevelFromEnvironment(const char* variable) {
    const char* env = variable ? std::getenv(variable) : nullptr;
    if (!env) return;
    if (std::strcmp(env, "debug") == 0)
        setLogLevel(LogLevel::Debug);
    else if (std::strcmp(env, "info") == 0)
        setLogLevel(LogLevel::Info);
    else if (std::strcmp(env, "warning") == 0 || std::strcmp(env, "warn") == 0)
        setLogLevel(LogLevel::Warning);
    else if (std::strcmp(env, "error") == 0)
        setLogLevel(LogLevel::Error);
}

void setLogSink(std::function<void(LogLevel, const std::string& tag, const std::string& message)> sink) {
    // Waits for a line being delivered, so the old sink is never called once this returns.
    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    state().sink = std::move(sink);
}

}  // namespace zen
