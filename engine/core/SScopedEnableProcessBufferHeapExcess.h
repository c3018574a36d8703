#pragma once

#include "engine/core/ProcessBuffer.h"

namespace vitrel
{
namespace core
{

/// Enables the process-buffer heap's excess path for its lifetime and restores the previous setting.
class SScopedEnableProcessBufferHeapExcess
{
public:
    SScopedEnableProcessBufferHeapExcess() : m_previous(isProcessBufferHeapExcessEnabled())
    {
        setProcessBufferHeapExcessEnabled(true);
    }
    ~SScopedEnableProcessBufferHeapExcess() { setProcessBufferHeapExcessEnabled(m_previous); }

    SScopedEnableProcessBufferHeapExcess(const SScopedEnableProcessBufferHeapExcess&) = delete;
    SScopedEnableProcessBufferHeapExcess& operator=(const SScopedEnableProcessBufferHeapExcess&) = delete;

private:
    bool m_previous;
};

} // namespace core
} // namespace vitrel
