/*
 * Passes log calls to the installed logger and, separately, turns text into finished lines for the
 * output sink. The two halves meet in CLogger, which calls print or vprint for what its receiver
 * did not absorb. Those two check neither the logger nor a level, so a direct call to them
 * bypasses filtering.
 */
#include "engine/os/Printer.h"

#include <cstdio>

namespace vitrel
{
namespace os
{

ILogger* Printer::Logger = nullptr;

namespace
{

// The sink and its user pointer are set together and handed back together; the user pointer is
// never dereferenced here.
Printer::OutputSink g_outputSink = nullptr;
void* g_outputUser = nullptr;

// The terminal output's line buffer: 3997 characters of text, a line feed and the terminating zero
// fit with room to spare.
constexpr int kPrintBufferSize = 4000;
constexpr int kMaxPrintedText = 3997;

} // namespace

void Printer::log(const char* text, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, level);
}

void Printer::log(const char* text, const char* hint, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, hint, level);
}

void Printer::log(const wchar_t* text, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, level);
}

void Printer::logf(const char* format, ...)
{
    if (!Logger)
        return;
    va_list arguments;
    va_start(arguments, format);
    Logger->vlogf(ELL_INFORMATION, format, arguments);
    va_end(arguments);
}

void Printer::logf(ELOG_LEVEL level, const char* format, ...)
{
    if (!Logger)
        return;
    va_list arguments;
    va_start(arguments, format);
    Logger->vlogf(level, format, arguments);
    va_end(arguments);
}

void Printer::setLogLevel(ELOG_LEVEL level)
{
    if (Logger)
        Logger->setLogLevel(level);
}

ELOG_LEVEL Printer::getLogLevel()
{
    return Logger ? Logger->getLogLevel() : ELL_NONE;
}

void Printer::print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vprint(format, arguments);
    va_end(arguments);
}

// Consumes the argument list, so a caller that needs it again must pass a copy.
void Printer::vprint(const char* format, va_list arguments)
{
    if (!format)
        return;
    char buffer[kPrintBufferSize];
    int length = std::vsnprintf(buffer, kMaxPrintedText + 1, format, arguments);
    // vsnprintf returns the length the whole text would have had, so a 5000-character message
    // reports 5000 and is cut to 3997. The line feed then lands at index 3997 and the zero at
    // 3998. A formatting error leaves a bare line feed.
    if (length < 0)
        length = 0;
    else if (length > kMaxPrintedText)
        length = kMaxPrintedText;
    buffer[length] = '\n';
    buffer[length + 1] = '\0';
    if (g_outputSink)
        g_outputSink(buffer, g_outputUser);
}

void Printer::setOutputSink(OutputSink sink, void* user)
{
    g_outputSink = sink;
    g_outputUser = user;
}

} // namespace os
} // namespace vitrel
