#pragma once

#include "engine/core/IReferenceCounted.h"

#include <cstdarg>

namespace vitrel
{

/// Log levels, ordered: a message passes a logger when its level is at least the logger's level.
enum ELOG_LEVEL : std::int32_t
{
    ELL_DEBUG = 0,
    ELL_INFORMATION = 1,
    ELL_WARNING = 2,
    ELL_ERROR = 3,
    ELL_NONE = 4
};

/// The engine log behind `vitrel::os::Printer`.
class ILogger : public IReferenceCounted
{
public:
    virtual ELOG_LEVEL getLogLevel() const = 0;
    virtual void setLogLevel(ELOG_LEVEL level) = 0;
    virtual void log(const char* text, ELOG_LEVEL level = ELL_INFORMATION) = 0;
    /// Logs "text: hint" as one message.
    virtual void log(const char* text, const char* hint, ELOG_LEVEL level = ELL_INFORMATION) = 0;
    virtual void log(const wchar_t* text, const wchar_t* hint, ELOG_LEVEL level = ELL_INFORMATION) = 0;
    virtual void log(const wchar_t* text, ELOG_LEVEL level = ELL_INFORMATION) = 0;
    virtual void vlogf(ELOG_LEVEL level, const char* format, va_list arguments) = 0;

    /// printf-style message at `level`.
    void logf(ELOG_LEVEL level, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

} // namespace vitrel
