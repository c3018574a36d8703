/*
 * Builds the table that tells which stream feeds each shader attribute. The constructors first
 * give every entry a value, and `set` then overwrites just the entries its pairs resolve, so it
 * can also extend a finished map. Stored indices are positions in the stream set, so a map fits
 * only sets with the same stream order.
 */
#include "engine/video/CVertexAttributeMap.h"

#include "engine/os/Printer.h"
#include "engine/video/CVertexStreams.h"

#include <cstring>

namespace vitrel
{
namespace video
{

CVertexAttributeMap::CVertexAttributeMap(const boost::intrusive_ptr<const CVertexStreams>& streams)
    : IReferenceCounted(0)
{
    // Filling bytes works because an entry is one byte wide.
    std::memset(Entries, Unmapped, sizeof(Entries));
    if (!streams)
        return;
    std::uint8_t index = 0;
    for (const SVertexStream* s = streams->getStreams(); s != streams->getStreamsEnd(); ++s, ++index)
        if (s->Attribute < EntryCount)
            Entries[s->Attribute] = index;
}

CVertexAttributeMap::CVertexAttributeMap(const boost::intrusive_ptr<const CVertexStreams>& streams,
                                         std::uint32_t pairCount, const std::uint8_t* pairs, bool sequential)
    : IReferenceCounted(0)
{
    std::memset(Entries, Unmapped, sizeof(Entries));
    if (!streams || pairCount == 0)
        return;
    set(streams, pairCount, pairs, sequential);
}

CVertexAttributeMap::CVertexAttributeMap(const std::uint8_t* entries) : IReferenceCounted(0)
{
    std::memcpy(Entries, entries, sizeof(Entries));
}

// The copy starts its own count at 0; the holders of `other` do not hold it.
CVertexAttributeMap::CVertexAttributeMap(const CVertexAttributeMap& other) : IReferenceCounted(0)
{
    std::memcpy(Entries, other.Entries, sizeof(Entries));
}

CVertexAttributeMap& CVertexAttributeMap::operator=(const CVertexAttributeMap& other)
{
    // `memmove` keeps self-assignment well defined. The reference count is left alone, as it
    // belongs to this object's holders.
    std::memmove(Entries, other.Entries, sizeof(Entries));
    return *this;
}

void CVertexAttributeMap::set(const boost::intrusive_ptr<const CVertexStreams>& streams,
                              std::uint32_t pairCount, const std::uint8_t* pairs, bool sequential)
{
    if (pairCount == 0 || !streams || pairs == nullptr)
        return;
    const SVertexStream* begin = streams->getStreams();
    const SVertexStream* end = streams->getStreamsEnd();
    const SVertexStream* start = begin;
    for (std::uint32_t i = 0; i < pairCount; ++i)
    {
        const std::uint8_t shaderAttribute = pairs[2 * i];
        const std::uint8_t streamAttribute = pairs[2 * i + 1];
        if (shaderAttribute >= EntryCount)
        {
            os::Printer::logf(ELL_ERROR,
                              "vertex attribute map: shader attribute %u out of range, pair skipped",
                              shaderAttribute);
            continue;
        }
        // The search gives up at the first higher attribute. With `sequential`, stream attributes
        // must therefore not descend: after a pair found attribute 3, a pair asking for 1 finds
        // nothing and its entry stays as it was.
        const SVertexStream* found =
            streams->getStream(static_cast<E_VERTEX_ATTRIBUTE>(streamAttribute), start, end);
        if (found == end)
            continue;
        // With streams for attributes 0, 1 and 17, the pair {2, 17} stores 2 in entry 2.
        Entries[shaderAttribute] = static_cast<std::uint8_t>(found - begin);
        // The next search starts at the found stream, not after it, so one stream can feed several
        // shader attributes in a row.
        if (sequential)
            start = found;
    }
}

} // namespace video
} // namespace vitrel
