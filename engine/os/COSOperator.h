#pragma once

#include "engine/core/vitrelString.h"
#include "engine/os/IOSOperator.h"

namespace vitrel
{

/// The device's OS operator: reports the version text it was given and has no clipboard, processor
/// speed or memory figures.
class COSOperator : public IOSOperator
{
public:
    /// `version` is widened byte by byte; null gives an empty version.
    explicit COSOperator(const char* version);

    const wchar_t* getOperationSystemVersion() const override;
    void copyToClipboard(const char* text) const override;
    const char* getTextFromClipboard() const override;
    bool getProcessorSpeedMHz(std::uint32_t* out) const override;
    bool getSystemMemory(std::uint32_t* total, std::uint32_t* available) const override;

private:
    core::stringw m_operatingSystem;
};

} // namespace vitrel
