#pragma once

#include "engine/os/Printer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vitrel
{
namespace test
{

/// Installs itself as the engine logger for its lifetime and records every message as
/// "text" or "text: hint", with its level.
class LogCapture : public ILogger
{
public:
    struct SEntry
    {
        std::string text;
        ELOG_LEVEL level;
    };

    LogCapture() : m_previous(os::Printer::Logger) { os::Printer::Logger = this; }
    ~LogCapture() override { os::Printer::Logger = m_previous; }

    ELOG_LEVEL getLogLevel() const override { return ELL_DEBUG; }
    void setLogLevel(ELOG_LEVEL) override {}
    void log(const char* text, ELOG_LEVEL level) override { entries.push_back({text, level}); }
    void log(const char* text, const char* hint, ELOG_LEVEL level) override
    {
        entries.push_back({std::string(text) + ": " + hint, level});
    }
    void log(const wchar_t*, const wchar_t*, ELOG_LEVEL level) override
    {
        entries.push_back({"(wide)", level});
    }
    void log(const wchar_t*, ELOG_LEVEL level) override { entries.push_back({"(wide)", level}); }
    void vlogf(ELOG_LEVEL level, const char* format, va_list arguments) override
    {
        char buffer[512];
        std::vsnprintf(buffer, sizeof(buffer), format, arguments);
        entries.push_back({buffer, level});
    }

    /// The single message logged, or "" when there were none or several.
    std::string only() const { return entries.size() == 1 ? entries[0].text : std::string(); }

    std::vector<SEntry> entries;

private:
    ILogger* m_previous;
};

} // namespace test
} // namespace vitrel
