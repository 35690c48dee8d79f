// Log — levelled, tagged log lines to stderr, with an optional sink so tests can read them.
// A line reads "TAG: message". Use ZLOG_* macros; they format with printf rules.
#pragma once

#include <functional>
#include <string>

namespace zen {

enum class LogLevel { Debug, Info, Warning, Error };

/// Writes one line "TAG: message" at the given level to stderr and to the sink, if any.
void logMessage(LogLevel level, const char* tag, const std::string& message);
/// printf-style formatting into a std::string.
std::string formatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// Lines below this level are dropped (default Info).
void setLogLevel(LogLevel level);
/// Sets the level from an environment variable holding "debug", "info", "warning" or "error"; an
/// unset or unknown value leaves the level as it is. The application calls it with the variable its
/// description names.
void applyLogLevelFromEnvironment(const char* variable);
LogLevel getLogLevel();
/// Receives every line that passes the level filter (tests record them). Empty function clears it.
void setLogSink(std::function<void(LogLevel, const std::string& tag, const std::string& message)> sink);

}  // namespace zen

#define ZLOG_DEBUG(tag, ...) ::zen::logMessage(::zen::LogLevel::Debug, tag, ::zen::formatString(__VA_ARGS__))
#define ZLOG_INFO(tag, ...) ::zen::logMessage(::zen::LogLevel::Info, tag, ::zen::formatString(__VA_ARGS__))
#define ZLOG_WARN(tag, ...) ::zen::logMessage(::zen::LogLevel::Warning, tag, ::zen::formatString(__VA_ARGS__))
#define ZLOG_ERROR(tag, ...) ::zen::logMessage(::zen::LogLevel::Error, tag, ::zen::formatString(__VA_ARGS__))
