#pragma once

#include <cstddef>
#include <cstdint>

namespace vitrel
{
namespace core
{
namespace detail
{

/// An element of the shared-string heap: the text it is keyed by and the entry data it refers to.
struct SSharedStringHeapEntry
{
    /// One interned text: a reference count followed by the characters and a terminating zero, in one
    /// block of max(length + 5, 8) bytes.
    struct SData
    {
        std::int32_t ReferenceCount;
        char Text[4];

        const char* c_str() const { return reinterpret_cast<const char*>(this) + offsetof(SData, Text); }

        /// Null for a null text; the static empty entry for ""; otherwise the entry of `text`, made
        /// (with count 0) when missing and `create` is true, else null. Adds no reference.
        static SData* get(const char* text, bool create);
        /// Takes the entry out of the heap (if it is there) and frees its block. The empty entry is
        /// never freed.
        static void release(SData* data);
    };

    /// The data's own text once stored; the caller's text while looking one up.
    const char* Text;
    SData* Data;
};

/// The process-wide interning table behind `SSharedString`. Main thread only.
class CSharedStringHeap
{
public:
    /// The entry of the empty text: count 1 from the start, never stored, never freed.
    static SSharedStringHeapEntry::SData EmptyString;

    /// The heap's initialisation step. With true: makes the heap (it is also made by the first
    /// interning, so names may be interned before the engine starts). With false: logs when entries
    /// remain, forgets them without freeing them (their holders still release them safely), and
    /// destroys the heap.
    static void initStep(bool initialise);

    /// Number of texts interned now (0 while the heap does not exist).
    static std::size_t getEntryCount();
};

/// Registers the heap's initialisation step with the engine, once per process however often it
/// is called. A module whose own step uses shared strings calls it before registering that step,
/// so that the heap starts before the module and shuts down after it.
void registerSharedStringHeapInit();

} // namespace detail

/// An interned, reference-counted name: equal texts share one entry, so handles compare and copy as
/// one pointer. A default handle holds no entry.
class SSharedString
{
public:
    using SData = detail::SSharedStringHeapEntry::SData;

    SSharedString() = default;
    /// Interns `text` (null gives a handle without entry).
    SSharedString(const char* text);
    SSharedString(const SSharedString& other);
    SSharedString(SSharedString&& other) noexcept;
    ~SSharedString();

    SSharedString& operator=(const SSharedString& other);
    SSharedString& operator=(SSharedString&& other) noexcept;
    SSharedString& operator=(const char* text);

    /// The text; "" for a handle without entry.
    const char* c_str() const { return m_data ? m_data->c_str() : ""; }
    /// The text, or null for a handle without entry.
    const char* get() const { return m_data ? m_data->c_str() : nullptr; }
    SData* getData() const { return m_data; }
    /// True without entry or for the empty text.
    bool empty() const { return !m_data || m_data->c_str()[0] == '\0'; }

    /// Same text: same entry.
    bool operator==(const SSharedString& other) const { return m_data == other.m_data; }
    bool operator!=(const SSharedString& other) const { return m_data != other.m_data; }
    /// Orders by text, byte by byte; a handle without entry comes first.
    bool operator<(const SSharedString& other) const;

private:
    static void addReference(SData* data);
    static void removeReference(SData* data);

    SData* m_data = nullptr;
};

} // namespace core
} // namespace vitrel
