#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{

/// Services of the operating system.
class IOSOperator : public IReferenceCounted
{
public:
    /// The operating system's version text.
    virtual const wchar_t* getOperationSystemVersion() const = 0;
    virtual void copyToClipboard(const char* text) const = 0;
    /// The clipboard's text, or null.
    virtual const char* getTextFromClipboard() const = 0;
    /// False when unknown; `out` is then untouched.
    virtual bool getProcessorSpeedMHz(std::uint32_t* out) const = 0;
    /// False when unknown; the outputs are then untouched.
    virtual bool getSystemMemory(std::uint32_t* total, std::uint32_t* available) const = 0;
};

} // namespace vitrel
