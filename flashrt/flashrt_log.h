#pragma once

namespace flashrt
{

/// Receives every formatted log message; `error` is true for `log_error`.
typedef void (*log_callback)(bool error, const char* message);

/// Replaces the log callback; null turns logging off.
void register_log_callback(log_callback callback);

/// The callback in place at start-up: writes the text unchanged to standard output, or to standard
/// error when `error` is true. Adds no line break.
void standard_logger(bool error, const char* message);

/// printf-style message to the callback; text beyond 499 characters is cut. Nothing is formatted
/// when no callback is set.
void log_msg(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace flashrt
