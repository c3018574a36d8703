/*
 * Keeps the version text as a wide string made once at construction, and answers the clipboard and
 * hardware queries with fixed "nothing available" results.
 */
#include "engine/os/COSOperator.h"

namespace vitrel
{

COSOperator::COSOperator(const char* version) : m_operatingSystem(core::stringc2stringw(version)) {}

// The pointer refers to this object's own string, so it must not outlive the operator.
const wchar_t* COSOperator::getOperationSystemVersion() const
{
    return m_operatingSystem.c_str();
}

void COSOperator::copyToClipboard(const char*) const {}

const char* COSOperator::getTextFromClipboard() const
{
    return nullptr;
}

bool COSOperator::getProcessorSpeedMHz(std::uint32_t*) const
{
    return false;
}

bool COSOperator::getSystemMemory(std::uint32_t*, std::uint32_t*) const
{
    return false;
}

} // namespace vitrel
