#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/video/EVertexAttributes.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

class CVertexStreams;

/// Which stream of a `CVertexStreams` feeds each shader vertex attribute: entry a is the index of
/// the stream (in stored order) that feeds shader attribute a, or `Unmapped`. The count starts at
/// 0; hold maps through `boost::intrusive_ptr`.
class CVertexAttributeMap : public IReferenceCounted
{
public:
    static constexpr std::uint8_t Unmapped = 0xFF;
    static constexpr std::uint32_t EntryCount = EVA_COUNT;

    /// The identity map: each stream feeds the shader attribute of its own attribute.
    explicit CVertexAttributeMap(const boost::intrusive_ptr<const CVertexStreams>& streams);
    /// The map given by `pairCount` pairs {shader attribute, stream attribute}; with `sequential`
    /// each stream search starts at the stream found before.
    CVertexAttributeMap(const boost::intrusive_ptr<const CVertexStreams>& streams, std::uint32_t pairCount,
                        const std::uint8_t* pairs, bool sequential);
    /// Copies `EntryCount` entries.
    explicit CVertexAttributeMap(const std::uint8_t* entries);
    CVertexAttributeMap(const CVertexAttributeMap& other);
    CVertexAttributeMap& operator=(const CVertexAttributeMap& other);

    /// Adds pairs to the map (existing entries stay). Pairs naming a shader attribute outside the
    /// table are skipped with a log line.
    void set(const boost::intrusive_ptr<const CVertexStreams>& streams, std::uint32_t pairCount,
             const std::uint8_t* pairs, bool sequential);

    std::uint8_t getEntry(std::uint32_t shaderAttribute) const
    {
        return shaderAttribute < EntryCount ? Entries[shaderAttribute] : Unmapped;
    }
    const std::uint8_t* getEntries() const { return Entries; }

private:
    std::uint8_t Entries[EntryCount];
};

} // namespace video
} // namespace vitrel
