/*
 * Interns texts so that equal strings share one counted block, which lets handles copy and compare
 * as pointers. A handle asks for the entry of its text, which is looked up in a process-wide hash
 * set or added to it, and then adds its own reference. The handle that takes the count to zero has
 * the entry removed from the set and its block freed. The set is made on first interning or by the
 * initialisation step, and the shutdown step drops it while blocks still held live on.
 */
#include "engine/core/SSharedString.h"

#include "engine/core/InitializationSteps.h"
#include "engine/core/SAllocator.h"
#include "engine/os/Printer.h"

#include <boost/unordered_set.hpp>

#include <cstring>
#include <new>
#include <utility>

namespace vitrel
{
namespace core
{
namespace detail
{

namespace
{

using SData = SSharedStringHeapEntry::SData;

// boost's hash_combine step over each character taken as a signed byte, kept in 32 bits so that
// the value does not depend on the width of size_t.
struct SSharedStringHash
{
    std::size_t operator()(const SSharedStringHeapEntry& entry) const
    {
        std::uint32_t hash = 0;
        for (const char* c = entry.Text; *c; ++c)
        {
            // The sign extension matters for bytes above 127: 0xE9 enters the sum as 0xFFFFFFE9
            // whether plain char is signed or not. For the text "a" the single round gives 97 +
            // 0x9E3779B9 = 0x9E377A1A.
            std::uint32_t value =
                static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*c)));
            hash ^= value + 0x9E3779B9u + (hash << 6) + (hash >> 2);
        }
        return hash;
    }
};

// Compares texts and ignores `Data`, because lookup keys carry a null `Data`.
struct SSharedStringEqual
{
    bool operator()(const SSharedStringHeapEntry& a, const SSharedStringHeapEntry& b) const
    {
        return std::strcmp(a.Text, b.Text) == 0;
    }
};

using SharedStringSet = boost::unordered_set<SSharedStringHeapEntry, SSharedStringHash, SSharedStringEqual,
                                             SAllocator<SSharedStringHeapEntry, 0>>;

// Null before any dynamic initialiser runs, so static objects of other files can intern names in
// any order.
SharedStringSet* g_sharedStringHeap = nullptr;

SharedStringSet& ensureHeap()
{
    if (!g_sharedStringHeap)
    {
        g_sharedStringHeap = new SharedStringSet(10);
        g_sharedStringHeap->max_load_factor(1.0f);
    }
    return *g_sharedStringHeap;
}

} // namespace

SSharedStringHeapEntry::SData CSharedStringHeap::EmptyString = {1, {0, 0, 0, 0}};

SData* SSharedStringHeapEntry::SData::get(const char* text, bool create)
{
    if (!text)
        return nullptr;
    if (text[0] == '\0')
        return &CSharedStringHeap::EmptyString;
    // A pure lookup must not bring the heap into being; past this test, `ensureHeap` makes one
    // only when `create` is true.
    if (!g_sharedStringHeap && !create)
        return nullptr;

    SharedStringSet& heap = ensureHeap();
    SSharedStringHeapEntry key{text, nullptr};
    auto found = heap.find(key);
    if (found != heap.end())
        return found->Data;
    if (!create)
        return nullptr;

    const std::size_t length = std::strlen(text);
    // Four bytes of count, the characters and the terminating zero, but never less than the struct
    // itself: "ab" needs 7 and gets 8, "name" gets 9.
    const std::size_t blockSize = length + 5 < sizeof(SData) ? sizeof(SData) : length + 5;
    char* block = new char[blockSize];
    SData* data = new (block) SData{0, {0, 0, 0, 0}};
    std::memcpy(block + offsetof(SData, Text), text, length + 1);
    // The stored key points at the block's own copy, since the caller's text may vanish after this
    // call. The count is still 0 here, so the caller must add the first reference.
    heap.insert(SSharedStringHeapEntry{data->c_str(), data});
    return data;
}

void SSharedStringHeapEntry::SData::release(SData* data)
{
    if (!data || data == &CSharedStringHeap::EmptyString)
        return;
    if (g_sharedStringHeap)
    {
        // Only this very entry leaves the heap: an entry that outlived a heap shutdown must not take
        // out the entry that a later heap made for the same text.
        auto found = g_sharedStringHeap->find(SSharedStringHeapEntry{data->c_str(), nullptr});
        if (found != g_sharedStringHeap->end() && found->Data == data)
            g_sharedStringHeap->erase(found);
    }
    // The block goes last, as the lookup and the removal above still read its text.
    data->~SData();
    delete[] reinterpret_cast<char*>(data);
}

void CSharedStringHeap::initStep(bool initialise)
{
    if (initialise)
    {
        ensureHeap();
        return;
    }
    if (!g_sharedStringHeap)
        return;
    if (!g_sharedStringHeap->empty())
        os::Printer::log("Shared string objects not properly cleaned up", ELL_ERROR);
    // The entries' blocks stay with their holders, who free them on their last release.
    delete g_sharedStringHeap;
    // With the pointer null, later releases skip the lookup and just free their block, and a later
    // interning starts a new heap.
    g_sharedStringHeap = nullptr;
}

std::size_t CSharedStringHeap::getEntryCount()
{
    return g_sharedStringHeap ? g_sharedStringHeap->size() : 0;
}

void registerSharedStringHeapInit()
{
    // The local static makes the registration run on the first call, whichever file's static
    // initialiser makes it; later calls do nothing.
    static const int position = registerInitStep(&CSharedStringHeap::initStep);
    (void)position;
}

namespace
{

// The heap's step is registered before the program's main function.
const bool g_sharedStringHeapStepRegistered = (registerSharedStringHeapInit(), true);

} // namespace

} // namespace detail

SSharedString::SSharedString(const char* text) : m_data(SData::get(text, true))
{
    addReference(m_data);
}

SSharedString::SSharedString(const SSharedString& other) : m_data(other.m_data)
{
    addReference(m_data);
}

SSharedString::SSharedString(SSharedString&& other) noexcept : m_data(other.m_data)
{
    other.m_data = nullptr;
}

SSharedString::~SSharedString()
{
    removeReference(m_data);
}

SSharedString& SSharedString::operator=(const SSharedString& other)
{
    // Adding before removing keeps self-assignment alive: a sole holder goes 1, 2, 1 instead of
    // reaching 0 and freeing the entry.
    addReference(other.m_data);
    removeReference(m_data);
    m_data = other.m_data;
    return *this;
}

SSharedString& SSharedString::operator=(SSharedString&& other) noexcept
{
    // Without this test a self-move would give up the reference and leave the handle empty.
    if (this != &other)
    {
        removeReference(m_data);
        m_data = other.m_data;
        other.m_data = nullptr;
    }
    return *this;
}

SSharedString& SSharedString::operator=(const char* text)
{
    // The new entry is found and counted before the old one is let go, so `text` may point into
    // this handle's own entry.
    SData* data = SData::get(text, true);
    addReference(data);
    removeReference(m_data);
    m_data = data;
    return *this;
}

bool SSharedString::operator<(const SSharedString& other) const
{
    // Reached when at least one side has no entry: true only if this side alone lacks one, so two
    // such handles are equivalent and one sorts before "".
    if (!m_data || !other.m_data)
        return !m_data && other.m_data;
    return std::strcmp(m_data->c_str(), other.m_data->c_str()) < 0;
}

void SSharedString::addReference(SData* data)
{
    if (data)
        ++data->ReferenceCount;
}

void SSharedString::removeReference(SData* data)
{
    if (data && --data->ReferenceCount == 0)
        SData::release(data);
}

} // namespace core
} // namespace vitrel
