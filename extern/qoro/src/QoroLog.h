#pragma once

#include <cstdio>

/// Prints one engine message: "[QORO W<level>] " followed by the formatted text.
#define QORO_PRINT(level, format, ...) std::printf("[QORO W%d] " format, (level), ##__VA_ARGS__)

/// Prints a failed precondition at level 1 with the operation's name and the source line; `text`
/// is a literal that follows the prefix unchanged (it carries its own line ends).
#define QORO_ASSERT_FAILED(operation, text)                                                                  \
    std::printf("[QORO W%d] Assertion failed (%s:%d): " text, 1, (operation), __LINE__)

/// The same with the line number the message is known by, for the checks whose lines are fixed.
#define QORO_ASSERT_FAILED_AT(operation, line, text)                                                         \
    std::printf("[QORO W%d] Assertion failed (%s:%d): " text, 1, (operation), (line))
