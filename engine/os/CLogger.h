#pragma once

#include "engine/os/ILogger.h"

namespace vitrel
{

class IEventReceiver;

/// The engine log: drops messages below its level, offers the rest to its receiver as log-text
/// events, and sends what the receiver does not absorb to the printer's terminal output.
class CLogger : public ILogger
{
public:
    /// `receiver` is not owned and may be null.
    explicit CLogger(IEventReceiver* receiver);

    ELOG_LEVEL getLogLevel() const override;
    void setLogLevel(ELOG_LEVEL level) override;
    void log(const char* text, ELOG_LEVEL level = ELL_INFORMATION) override;
    void log(const char* text, const char* hint, ELOG_LEVEL level = ELL_INFORMATION) override;
    void log(const wchar_t* text, const wchar_t* hint, ELOG_LEVEL level = ELL_INFORMATION) override;
    void log(const wchar_t* text, ELOG_LEVEL level = ELL_INFORMATION) override;
    void vlogf(ELOG_LEVEL level, const char* format, va_list arguments) override;

    /// Replaces the receiver (not owned; null for none).
    void setReceiver(IEventReceiver* receiver);

private:
    bool offerToReceiver(const char* text, ELOG_LEVEL level);

    ELOG_LEVEL m_logLevel;
    IEventReceiver* m_receiver;
};

} // namespace vitrel
