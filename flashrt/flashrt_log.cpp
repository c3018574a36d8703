/*
 * Formats log messages into one shared buffer and hands them to a replaceable callback, which
 * starts out as the standard logger.
 */
#include "flashrt/flashrt_log.h"

#include <cstdarg>
#include <cstdio>

namespace flashrt
{

namespace
{

log_callback s_log_callback = standard_logger;

// One buffer shared by both functions; the runtime logs from the main thread only.
char s_log_buffer[500];

void log_formatted(bool error, const char* format, va_list args)
{
    if (s_log_callback == nullptr)
    {
        return;
    }
    std::vsnprintf(s_log_buffer, sizeof(s_log_buffer), format, args);
    // The text is valid only until the next message: a callback that keeps it must copy it, and
    // one that logs itself overwrites the buffer.
    s_log_callback(error, s_log_buffer);
}

} // namespace

void register_log_callback(log_callback callback)
{
    s_log_callback = callback;
}

void standard_logger(bool error, const char* message)
{
    std::fputs(message, error ? stderr : stdout);
}

void log_msg(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    log_formatted(false, format, args);
    va_end(args);
}

void log_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    log_formatted(true, format, args);
    va_end(args);
}

} // namespace flashrt
