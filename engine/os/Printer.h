#pragma once

#include "engine/os/ILogger.h"

#include <cstdarg>

namespace vitrel
{
namespace os
{

/// The engine's process-wide log front end: forwards to the installed logger, and drops messages
/// while none is installed. Main thread only.
class Printer
{
public:
    /// The logger messages go to; installed and cleared by the engine device. Not owned.
    static ILogger* Logger;

    static void log(const char* text, ELOG_LEVEL level = ELL_INFORMATION);
    /// Logs "text: hint" as one message.
    static void log(const char* text, const char* hint, ELOG_LEVEL level = ELL_INFORMATION);
    static void log(const wchar_t* text, ELOG_LEVEL level = ELL_INFORMATION);
    /// printf-style message at level information.
    static void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    /// printf-style message at `level`.
    static void logf(ELOG_LEVEL level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void setLogLevel(ELOG_LEVEL level);
    /// The logger's level; `ELL_NONE` without a logger.
    static ELOG_LEVEL getLogLevel();

    /// The log's terminal output: formats the message (at most 3997 characters are kept) and
    /// appends a line feed. The line goes to the output sink when one is set, else it is discarded.
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void vprint(const char* format, va_list arguments);

    /// Receives each finished line of the terminal output (with its line feed).
    using OutputSink = void (*)(const char* line, void* user);
    /// Sets where the terminal output goes; null discards it (the default).
    static void setOutputSink(OutputSink sink, void* user);
};

} // namespace os
} // namespace vitrel
