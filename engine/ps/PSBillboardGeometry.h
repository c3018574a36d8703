#pragma once

#include "engine/video/CMeshBuffer.h"
#include "engine/video/IBuffer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
class IVideoDriver;
}
namespace ps
{

/// The billboard geometry all billboard systems of particle kind P share: the 4-vertex template
/// quad and an index buffer of quads that grows with the largest system (never past 16384 quads,
/// what 16-bit indices can number). The particle scene nodes take references to both;
/// `deleteSharedBuffer` drops the shared ones (the scene manager's teardown). Game thread only.
template <class P>
class PSBillboardGeometry
{
public:
    static inline boost::intrusive_ptr<scene::CMeshBuffer> BillboardMeshBuffer;
    static inline boost::intrusive_ptr<video::IBuffer> OutBillboardIndexBuffer;
    /// Quads the shared index buffer holds.
    static inline int BillboardMaxParticles = 0;

    /// Makes the template quad when missing and grows the index buffer to `maxParticles` quads
    /// (held to 16384, logged); false, building nothing, without a driver or when the driver
    /// gives no buffer.
    static bool prepare(video::IVideoDriver* driver, long long maxParticles);

    static void deleteSharedBuffer()
    {
        OutBillboardIndexBuffer = nullptr;
        BillboardMeshBuffer = nullptr;
        BillboardMaxParticles = 0;
    }
};

/// The template's six indices: two triangles 0, 1, 2 and 0, 2, 3.
extern const std::uint16_t BillboardIndices[6];

/// Builds the template quad of the shared geometry (4 vertices, mask 0x60003) with `driver`;
/// null when the driver gives no buffer.
boost::intrusive_ptr<scene::CMeshBuffer> createBillboardMeshBuffer(video::IVideoDriver* driver);

/// Grows `buffer` (made when null) to `quads` quads of indices 4q + {0, 1, 2, 0, 2, 3}; false when
/// the driver gives no buffer.
bool growQuadIndexBuffer(video::IVideoDriver* driver, boost::intrusive_ptr<video::IBuffer>& buffer,
                         int quads);

} // namespace ps
} // namespace vitrel
