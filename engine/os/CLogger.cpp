/*
 * Filters messages by level, offers each one that passes to the event receiver, and prints it only
 * if the receiver is absent or declines it. Plain text takes the direct path through log, while
 * "text: hint" pairs go through logf into vlogf and are formatted there. Wide strings are narrowed
 * first and then join the same paths.
 */
#include "engine/os/CLogger.h"

#include "engine/core/IEventReceiver.h"
#include "engine/core/SEvent.h"
#include "engine/core/vitrelString.h"
#include "engine/os/Printer.h"

#include <cstdio>

namespace vitrel
{

namespace
{

// A formatted message keeps at most 3997 characters; the buffer leaves room for the terminating
// zero and matches the printer's own line buffer.
constexpr int kMessageBufferSize = 4000;
constexpr int kMaxMessageText = 3997;

// Keeps a null string from reaching a "%s" or the receiver.
const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

CLogger::CLogger(IEventReceiver* receiver) : m_logLevel(ELL_INFORMATION), m_receiver(receiver) {}

ELOG_LEVEL CLogger::getLogLevel() const
{
    return m_logLevel;
}

void CLogger::setLogLevel(ELOG_LEVEL level)
{
    m_logLevel = level;
}

void CLogger::setReceiver(IEventReceiver* receiver)
{
    m_receiver = receiver;
}

// Returns true only when the receiver absorbed the message. The event carries the caller's
// pointer, so a receiver that keeps the text beyond onEvent must copy it.
bool CLogger::offerToReceiver(const char* text, ELOG_LEVEL level)
{
    if (!m_receiver)
        return false;
    SEvent event{};
    event.EventType = EET_LOG_TEXT_EVENT;
    event.LogEvent.Text = text;
    event.LogEvent.Level = level;
    return m_receiver->onEvent(event);
}

void CLogger::log(const char* text, ELOG_LEVEL level)
{
    if (level < m_logLevel)
        return;
    text = orEmpty(text);
    if (offerToReceiver(text, level))
        return;
    // The text is printed as an argument, never as a format: it may contain '%'.
    os::Printer::print("%s", text);
}

void CLogger::log(const char* text, const char* hint, ELOG_LEVEL level)
{
    logf(level, "%s: %s", orEmpty(text), orEmpty(hint));
}

void CLogger::log(const wchar_t* text, const wchar_t* hint, ELOG_LEVEL level)
{
    // The level is tested here as well as in vlogf, so a dropped message costs no string
    // conversion.
    if (level < m_logLevel)
        return;
    core::stringc narrowText = core::stringw2stringc(text);
    core::stringc narrowHint = core::stringw2stringc(hint);
    logf(level, "%s: %s", narrowText.c_str(), narrowHint.c_str());
}

void CLogger::log(const wchar_t* text, ELOG_LEVEL level)
{
    if (level < m_logLevel)
        return;
    core::stringc narrowText = core::stringw2stringc(text);
    log(narrowText.c_str(), level);
}

void CLogger::vlogf(ELOG_LEVEL level, const char* format, va_list arguments)
{
    if (level < m_logLevel || !format)
        return;
    if (m_receiver)
    {
        char buffer[kMessageBufferSize];
        // Formatting uses up a va_list, and the printer below still needs the original if the
        // receiver declines, so this pass works on a copy.
        va_list copy;
        va_copy(copy, arguments);
        int length = std::vsnprintf(buffer, kMaxMessageText + 1, format, copy);
        va_end(copy);
        // After a formatting error the buffer's content is not reliable, so the receiver is
        // offered an empty text.
        if (length < 0)
            buffer[0] = '\0';
        if (offerToReceiver(buffer, level))
            return;
    }
    os::Printer::vprint(format, arguments);
}

} // namespace vitrel
