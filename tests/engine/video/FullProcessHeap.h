#pragma once

#include "engine/core/ProcessBuffer.h"

#include <vector>

namespace vitrel
{
namespace test
{

/// Fills the process-buffer heap with excess mode off, so that a further request succeeds only
/// when the code under test switches excess mode on. Gives everything back, and restores the
/// previous excess setting, when destroyed.
class FullProcessHeap
{
public:
    FullProcessHeap() : m_previous(core::isProcessBufferHeapExcessEnabled())
    {
        // The area exists only once its initialisation step has run.
        core::initProcessBufferHeap(true);
        core::setProcessBufferHeapExcessEnabled(false);
        for (int size = 4096; size >= 8; size /= 2)
            while (char* block = core::allocProcessBuffer(size))
                m_blocks.push_back(block);
    }
    ~FullProcessHeap()
    {
        for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
            core::releaseProcessBuffer(*it);
        core::setProcessBufferHeapExcessEnabled(m_previous);
    }
    FullProcessHeap(const FullProcessHeap&) = delete;
    FullProcessHeap& operator=(const FullProcessHeap&) = delete;

    /// True when the heap really is full (a small request without excess fails).
    bool isFull() const { return core::allocProcessBuffer(1) == nullptr; }

private:
    bool m_previous;
    std::vector<char*> m_blocks;
};

} // namespace test
} // namespace vitrel
