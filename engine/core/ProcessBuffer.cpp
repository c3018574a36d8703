#include "engine/core/ProcessBuffer.h"

#include "engine/core/InitializationSteps.h"
#include "engine/os/Printer.h"

#include <cstdint>

namespace vitrel
{
namespace core
{

namespace
{

// Heap words are 8 bytes so that payloads suit pointers and 64-bit values; a length word holds the
// block's size in words, positive while the block is in use and negated while it is free.
using Word = std::int64_t;

constexpr std::int64_t kHeapWords = static_cast<std::int64_t>(kProcessBufferHeapBytes / sizeof(Word));
// In front of the area's first block: a zero sentinel that stops the merge with a previous block.
constexpr std::int64_t kPrefixWords = 1;

class CProcessBufferHeap
{
public:
    constexpr CProcessBufferHeap() = default;

    bool exists() const { return m_begin != nullptr; }
    bool hasBlocksInUse() const { return m_top != m_begin; }
    std::int64_t sizeInWords() const { return m_end - m_begin; }
    bool contains(const void* pointer) const
    {
        auto address = reinterpret_cast<std::uintptr_t>(pointer);
        return exists() && address >= reinterpret_cast<std::uintptr_t>(m_begin) &&
               address < reinterpret_cast<std::uintptr_t>(m_end);
    }

    void create()
    {
        Word* area = new Word[kHeapWords + kPrefixWords];
        // The sentinel must read 0 whatever the allocator gives.
        area[0] = 0;
        m_begin = m_top = area + kPrefixWords;
        m_end = m_begin + kHeapWords;
    }

    void free()
    {
        if (m_begin)
            delete[](m_begin - kPrefixWords);
        m_begin = m_top = m_end = nullptr;
    }

    /// Null when the request does not fit.
    char* allocate(std::int64_t size)
    {
        const std::int64_t needed =
            (size + static_cast<std::int64_t>(sizeof(Word)) - 1) / static_cast<std::int64_t>(sizeof(Word)) +
            2;
        if (!exists() || needed > m_end - m_top)
            return nullptr;
        Word* header = m_top;
        header[0] = needed;
        m_top += needed;
        m_top[-1] = needed;
        return reinterpret_cast<char*>(header + 1);
    }

    void release(void* pointer)
    {
        auto address = reinterpret_cast<std::uintptr_t>(pointer);
        auto offset = address - reinterpret_cast<std::uintptr_t>(m_begin);
        Word* header = reinterpret_cast<Word*>(pointer) - 1;
        // A pointer that is not the payload of a block in use (released twice, or never handed out)
        // would corrupt the block chain: refuse it.
        if (offset % sizeof(Word) != 0 || header < m_begin || header >= m_top || header[0] < 2 ||
            header[0] > m_top - header || header[header[0] - 1] != header[0])
        {
            os::Printer::logf(ELL_ERROR, "Process buffer release of a block not in use: 0x%08lx",
                              static_cast<unsigned long>(address));
            return;
        }
        const Word length = header[0];
        Word* trailer = header + length - 1;
        header[0] = -length;
        trailer[0] = -length;

        if (m_top[-1] < 0)
        {
            // The released block was the topmost one: drop it, and the free block under it if any.
            m_top += m_top[-1];
            if (m_top[-1] < 0)
                m_top += m_top[-1];
            return;
        }

        Word* mergedHeader = header;
        Word mergedLength = length;
        if (mergedHeader[-1] < 0)
        {
            mergedLength += -mergedHeader[-1];
            mergedHeader += mergedHeader[-1];
            mergedHeader[0] = -mergedLength;
            mergedHeader[mergedLength - 1] = -mergedLength;
        }
        Word* next = mergedHeader + mergedLength;
        if (next < m_top && next[0] < 0)
        {
            mergedLength += -next[0];
            mergedHeader[0] = -mergedLength;
            mergedHeader[mergedLength - 1] = -mergedLength;
        }
    }

    void listBlocks() const
    {
        for (Word* block = m_begin; block < m_top;)
        {
            Word length = block[0] < 0 ? -block[0] : block[0];
            if (length < 2)
                break;
            if (block[0] > 0)
                os::Printer::logf(ELL_ERROR, "0x%08lx: %8d", reinterpret_cast<unsigned long>(block + 1),
                                  static_cast<int>((length - 2) * static_cast<Word>(sizeof(Word))));
            block += length;
        }
    }

    /// The next area in the chain of retired areas.
    CProcessBufferHeap* m_nextRetired = nullptr;

private:
    Word* m_begin = nullptr;
    Word* m_end = nullptr;
    Word* m_top = nullptr;
};

struct SProcessBufferState
{
    constexpr SProcessBufferState() = default;

    // Process exit: an area with blocks still in use is kept (holders destroyed later may still
    // release into it); otherwise it is freed.
    ~SProcessBufferState()
    {
        if (heap.exists())
        {
            if (heap.hasBlocksInUse())
            {
                os::Printer::log("Destroying process buffer heap with allocated blocks:", ELL_ERROR);
                heap.listBlocks();
            }
            else
                heap.free();
        }
    }

    CProcessBufferHeap heap;
    bool excessEnabled = true;
    // Areas shut down while blocks were in use; each is freed after its last block is released.
    CProcessBufferHeap* retired = nullptr;
};

SProcessBufferState g_state;

// The heap's step is registered before the program's main function.
const int g_processBufferHeapStep = registerInitStep(&initProcessBufferHeap);

bool releaseIntoRetired(void* pointer)
{
    for (CProcessBufferHeap** link = &g_state.retired; *link; link = &(*link)->m_nextRetired)
    {
        CProcessBufferHeap* area = *link;
        if (!area->contains(pointer))
            continue;
        area->release(pointer);
        if (!area->hasBlocksInUse())
        {
            *link = area->m_nextRetired;
            area->free();
            delete area;
        }
        return true;
    }
    return false;
}

} // namespace

char* allocProcessBuffer(int size)
{
    if (size < 0)
    {
        os::Printer::logf(ELL_ERROR, "Process buffer request of a negative size: %d", size);
        return nullptr;
    }
    // Without an area (its step has not run, or has shut it down) the request takes the excess
    // path: no area is created behind the initialisation steps' back.
    if (char* payload = g_state.heap.allocate(size))
        return payload;
    if (!g_state.excessEnabled)
        return nullptr;
    return new char[static_cast<std::size_t>(size)];
}

void releaseProcessBuffer(void* pointer)
{
    if (!pointer)
        return;
    if (g_state.heap.contains(pointer))
    {
        g_state.heap.release(pointer);
        return;
    }
    if (releaseIntoRetired(pointer))
        return;
    delete[] static_cast<char*>(pointer);
}

bool isProcessBufferHeapExcessEnabled()
{
    return g_state.excessEnabled;
}

void setProcessBufferHeapExcessEnabled(bool enabled)
{
    g_state.excessEnabled = enabled;
}

void initProcessBufferHeap(bool initialise)
{
    CProcessBufferHeap& heap = g_state.heap;
    if (initialise)
    {
        if (heap.exists() && (heap.sizeInWords() == kHeapWords || heap.hasBlocksInUse()))
            return;
        heap.free();
        heap.create();
        return;
    }
    if (!heap.exists())
        return;
    if (heap.hasBlocksInUse())
    {
        os::Printer::log("Freeing process buffer heap would fail due to the following allocated blocks:",
                         ELL_ERROR);
        heap.listBlocks();
        os::Printer::log("Freeing anyways (at Vitrel exit)", ELL_ERROR);
        // The holders still own their blocks: keep the area until they have released them.
        CProcessBufferHeap* area = new CProcessBufferHeap(heap);
        area->m_nextRetired = g_state.retired;
        g_state.retired = area;
        heap = CProcessBufferHeap();
        return;
    }
    heap.free();
}

} // namespace core
} // namespace vitrel
