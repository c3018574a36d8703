/*
 * Builds a mesh whose positions and normals are the weighted sum of a base mesh and its morph
 * targets, and computes them when a buffer is prepared for rendering. Construction fills the
 * target list, with the base as entry 0, and sizes the buffer table. A call to init must then make
 * the output buffers; until it has, preparing a buffer returns EPR_NO_BUFFER. After that,
 * onPrepareBufferForRendering gets storage from the driver and has morph fill it from the current
 * weights, so a weight change shows only at the next blend.
 */
#include "engine/collada/CMorphingMesh.h"

#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/IColladaSkinTechnique.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SGeometry.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <cmath>
#include <cstring>

namespace vitrel
{
namespace collada
{

namespace
{

const std::uint32_t PositionAndNormal = detail::SkinnedAttributeMask;

// Tells whether a stream can be blended over the range: it needs a buffer, float values, at least
// three components and data for every vertex from first up to end. A fourth component is accepted,
// but blend leaves it alone.
bool isFloat3(const video::SVertexStream* s, std::uint32_t first, std::uint32_t end)
{
    return s && s->Buffer && s->ValueType == video::EVAVT_FLOAT && s->ComponentCount >= 3 &&
           s->covers(first, end);
}

/// Blends one attribute: `out` = w × `in` (first contribution) or `out` += w × `in`.
void blend(const video::SVertexStream& in, const video::SVertexStream& out, std::uint32_t first,
           std::uint32_t end, float weight, bool first_contribution)
{
    video::SMapBufferRead from(in.Buffer, video::EBRMA_CLIENT);
    // The first contribution overwrites the output and maps it for writing alone; later ones add
    // to what is there and must read it back.
    video::SMapBufferWrite to(out.Buffer,
                              first_contribution ? video::EBMA_CLIENT_WRITE : video::EBMA_CLIENT_READ_WRITE);
    if (!from.Pointer || !to.Pointer)
        return;
    const std::uint8_t* src = static_cast<const std::uint8_t*>(from.Pointer) + in.Offset;
    std::uint8_t* dst = static_cast<std::uint8_t*>(to.Pointer) + out.Offset;
    const std::uint32_t sStride = in.getEffectiveStride(), dStride = out.getEffectiveStride();
    // At weight 1 with both strides 12, the vertices are packed triples of floats and the range is
    // one block. Vertices 10 up to 20 are 120 bytes, starting 120 bytes past each stream's offset.
    if (first_contribution && weight == 1.0f && sStride == 12 && dStride == 12)
    {
        std::memcpy(dst + std::size_t(first) * 12, src + std::size_t(first) * 12,
                    std::size_t(end - first) * 12);
        return;
    }
    for (std::uint32_t v = first; v < end; ++v)
    {
        // Values pass through local arrays by memcpy, as offsets and strides need not leave them
        // aligned for float access. A stored 2.0 plus an input of 4.0 at weight 0.25 gives 3.0.
        float a[3], b[3];
        std::memcpy(a, src + std::size_t(v) * sStride, sizeof a);
        if (first_contribution)
            for (float& x : a)
                x = weight == 1.0f ? x : weight * x;
        else
        {
            std::memcpy(b, dst + std::size_t(v) * dStride, sizeof b);
            for (int c = 0; c < 3; ++c)
                a[c] = b[c] + (weight == 1.0f ? a[c] : weight * a[c]);
        }
        std::memcpy(dst + std::size_t(v) * dStride, a, sizeof a);
    }
}

} // namespace

CMorphingMesh::CMorphingMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                             SController& controller, CRootSceneNode* root)
    : CMeshBufferList(database), m_morph(controller.getMorph()), m_root(root)
{
    // Every bit starts set, so that a buffer which init marks ready still gets its first blend.
    m_pending.set();
    // Set before instanciateMesh, whose log lines name the mesh by this id.
    setObjectID(res::text(controller.Id));
    // Dropping a record that fails the check makes instanciateMesh return at once, leaving no
    // targets and no buffers.
    if (m_morph && !res::holds(controller.Record, 1, sizeof(SMorph)))
        m_morph = nullptr;
    instanciateMesh(driver, root);
}

CMorphingMesh::~CMorphingMesh()
{
    if (m_root)
        m_root->removeMorphingMesh(this);
    // The output buffers go while the base, whose other streams they share, is still held by the
    // target list.
    m_buffers.clear();
    m_targets.clear();
}

void CMorphingMesh::instanciateMesh(video::IVideoDriver* driver, CRootSceneNode* root)
{
    if (!m_morph)
        return;
    const char* file = getDatabase().getFileName() ? getDatabase().getFileName() : "";
    const std::uint32_t count = m_morph->TargetCount;
    // Both arrays must hold all the entries, because the loop below reads them side by side. If
    // either fails, the base is still used, without targets.
    const bool targetsInFile = res::holds(m_morph->Targets, count) && res::holds(m_morph->Weights, count);
    m_targets.reserve(targetsInFile ? count + 1 : 1);
    const char* source = res::text(m_morph->Source);
    // The first character of the source is skipped, so "#head" looks up "head". An empty source
    // stays empty, as stepping over its terminator would read past the text.
    const char* id = *source ? source + 1 : "";
    // A geometry with this id wins; a controller is tried only when there is none, so a morph can
    // also blend on top of another controller's mesh.
    boost::intrusive_ptr<IMesh> base = getDatabase().constructGeometry(driver, id);
    if (!base)
        base = getDatabase().constructController(driver, id, root);
    if (!base)
    {
        // Without a base there is nothing to blend into: the mesh has no buffers.
        os::Printer::logf(ELL_ERROR, "Morph [%s] in file [%s] has no base [%s]: nothing drawn",
                          getObjectID().c_str(), file, source);
        return;
    }
    m_targets.push_back({base, 1.0f});
    if (!targetsInFile && count)
        os::Printer::logf(ELL_ERROR, "Morph [%s] in file [%s]: targets outside the file, none used",
                          getObjectID().c_str(), file);
    for (std::uint32_t k = 0; targetsInFile && k < count; ++k)
    {
        boost::intrusive_ptr<IMesh> target =
            getDatabase().constructGeometry(driver, m_morph->Targets.get()[k].get());
        // A target must cover every base buffer's vertex range, or blending would read past it.
        bool usable = target && target->getMeshBufferCount() >= base->getMeshBufferCount();
        for (std::uint32_t i = 0; usable && i < base->getMeshBufferCount(); ++i)
        {
            const boost::intrusive_ptr<scene::CMeshBuffer> b = base->getMeshBuffer(i);
            const boost::intrusive_ptr<scene::CMeshBuffer> t = target->getMeshBuffer(i);
            // VertexEnd is exclusive: a base range of 100 up to 300 needs 300 vertices in the
            // target. Where the base has no buffer, nothing is asked of the target.
            usable =
                !b || (t && t->getVertexStreams()->getVertexCount() >= b->getPrimitiveStream().VertexEnd);
        }
        if (!usable)
        {
            os::Printer::logf(ELL_ERROR,
                              "Morph [%s] in file [%s]: target %u skipped, fewer vertices or buffers "
                              "than the base",
                              getObjectID().c_str(), file, k);
            target.reset();
        }
        // Kept, even empty, so that target k stays entry k + 1 for weight animation.
        m_targets.push_back({target, m_morph->Weights.get()[k]});
    }
    // One output entry per base buffer. The early returns above leave the table empty, so the
    // index checks in the other methods then refuse every index.
    m_buffers.resize(base->getMeshBufferCount());
}

void CMorphingMesh::setWeight(unsigned int target, float weight)
{
    // Entry 0 is the base, so target 0 is entry 1. With three targets there are four entries, and
    // target 3 is ignored.
    if (target + 1 < m_targets.size())
        m_targets[target + 1].weight = weight;
}

void CMorphingMesh::setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                                const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (index >= m_buffers.size())
        return;
    // The index check also protects front(): the table has entries only when a base is in the
    // target list.
    m_targets.front().mesh->setMaterial(index, material, map);
    CMeshBufferList::setMaterial(index, material, map);
}

const core::aabbox3d<float>& CMorphingMesh::getBoundingBox() const
{
    // The table's own box keeps its initial value: setBoundingBox leaves it alone.
    return m_targets.empty() ? m_boundingBox : m_targets.front().mesh->getBoundingBox();
}

// Cuts Position and Normal down to what the material's first pass uses, so storage is not
// requested for an attribute it does not read. The index is not checked here; the callers do that
// first.
std::uint32_t CMorphingMesh::attributeMask(unsigned int index) const
{
    return PositionAndNormal & detail::getPass0AttributeMask(m_buffers[index].Material.get());
}

void CMorphingMesh::init(video::IVideoDriver* driver, bool perDraw)
{
    if (m_targets.empty())
        return;
    IMesh& base = *m_targets.front().mesh;
    // The base comes first, because its buffers and streams are the source for everything made
    // below.
    base.init(driver, perDraw);
    for (unsigned int i = 0; i < m_buffers.size(); ++i)
    {
        const boost::intrusive_ptr<scene::CMeshBuffer> source = base.getMeshBuffer(i);
        if (!source)
            continue;
        SBuffer& entry = m_buffers[i];
        const boost::intrusive_ptr<video::CVertexStreams>& sourceStreams = source->getVertexStreams();
        // Made only once: a repeated init keeps the buffer and sets up its streams again. The
        // false tells the pointer not to add a reference.
        if (!entry.MeshBuffer)
            entry.MeshBuffer.reset(
                new scene::CMeshBuffer(video::CVertexStreams::allocate(sourceStreams->getAttributeMask()),
                                       source->getPrimitiveStream(), false),
                false);
        video::CVertexStreams& streams = *entry.MeshBuffer->getVertexStreams();
        streams.setVertexCount(sourceStreams->getVertexCount());
        streams.setStreams(sourceStreams, video::EVA_VALID_MASK & ~PositionAndNormal, 0, true);
        // Position and Normal need streams apart from the base's, or each blend would overwrite
        // its own input.
        detail::detachFloat3Stream(streams, video::EVA_POSITION);
        detail::detachFloat3Stream(streams, video::EVA_NORMAL);
        // With storage per draw, the buffer becomes ready only in onPrepareBufferForRendering.
        // Otherwise binding storage is requested here, and the pending bit makes the next prepare
        // step outside drawing fill it.
        if (perDraw)
            setBufferReady(i, false);
        else
        {
            const video::CPrimitiveStream& p = entry.MeshBuffer->getPrimitiveStream();
            if (driver)
                driver->getProcessBuffer(video::EPBT_BINDING, p.VertexStart, p.VertexEnd, PositionAndNormal,
                                         entry.MeshBuffer->getVertexStreams(),
                                         entry.MeshBuffer->getDriverBindingSlot(), true);
            setBufferReady(i, true);
        }
    }
}

int CMorphingMesh::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                               unsigned int index)
{
    if (m_targets.empty() || index >= m_buffers.size() || !m_buffers[index].MeshBuffer || !driver)
        return EPR_NO_BUFFER;
    // The base is prepared before any blend reads it. Its result is returned only on the pending
    // path below; the other paths return the driver's answer for the output storage.
    const int r0 = m_targets.front().mesh->onPrepareBufferForRendering(step, driver, index);
    scene::CMeshBuffer& out = *m_buffers[index].MeshBuffer;
    const video::CPrimitiveStream& p = out.getPrimitiveStream();
    if (step == EPBS_DRAWING)
    {
        const int r =
            driver->getProcessBuffer(video::EPBT_SCRATCH, p.VertexStart, p.VertexEnd, attributeMask(index),
                                     out.getVertexStreams(), out.getDriverBindingSlot(), false);
        // Blending depends on EPR_FILLED; without it no blend runs in this call, even if weights
        // have changed.
        if ((r & EPR_FILLED) != 0)
        {
            setBufferReady(index, true);
            morph(index);
        }
        return r;
    }
    // Handles storage set up by init, which is ready but not yet blended. Only the constructor
    // sets the bits, so this path runs at most once per buffer.
    if (isBufferReady(index) && isPending(index))
    {
        morph(index);
        // The index is in range here because isPending is true only below 32; bitset::reset throws
        // for a position beyond its size.
        m_pending.reset(index);
        return r0;
    }
    const int r =
        driver->getProcessBuffer(video::EPBT_BINDING, p.VertexStart, p.VertexEnd, attributeMask(index),
                                 out.getVertexStreams(), out.getDriverBindingSlot(), false);
    if ((r & EPR_FILLED) != 0)
        morph(index);
    return r;
}

void CMorphingMesh::releaseProcessBuffer(video::IVideoDriver* driver, unsigned int index)
{
    if (index >= m_buffers.size() || !m_buffers[index].MeshBuffer)
        return;
    // The mask is worked out again from the current material, so it matches the one used to get
    // the storage only if the material has not changed in between.
    if (driver)
        driver->releaseProcessBuffer(video::EPBT_SCRATCH, m_buffers[index].MeshBuffer->getVertexStreams(),
                                     m_buffers[index].MeshBuffer->getPrimitiveStream().VertexStart,
                                     attributeMask(index), nullptr);
    setBufferReady(index, false);
}

void CMorphingMesh::morph(unsigned int index)
{
    if (m_targets.empty() || index >= m_buffers.size() || !m_buffers[index].MeshBuffer)
        return;
    const boost::intrusive_ptr<scene::CMeshBuffer> base = m_targets.front().mesh->getMeshBuffer(index);
    if (!base)
        return;
    const std::uint32_t first = base->getPrimitiveStream().VertexStart;
    const std::uint32_t end = base->getPrimitiveStream().VertexEnd;
    // The base weight restarts from 1 on each call, so nothing builds up over buffers or frames.
    // In the normalized method it is what the targets leave: weights 0.25 and 0.5 give 0.25.
    // Otherwise it stays 1 and the targets add on top.
    m_targets.front().weight = 1.0f;
    if (m_morph && m_morph->Method == SMorph::EMM_NORMALIZED && m_targets.size() >= 2)
        for (std::size_t k = 1; k < m_targets.size(); ++k)
            m_targets.front().weight -= m_targets[k].weight;
    // Finds the entry that will overwrite the output: weights 0, 0 and 0.5 give j = 2. The
    // tolerance also passes over a base weight that is only the rounding error of the subtraction
    // above.
    std::size_t j = 0;
    while (j < m_targets.size() && !(std::fabs(m_targets[j].weight) > 1e-6f && m_targets[j].mesh))
        ++j;
    if (j == m_targets.size())
        return;
    const video::CVertexStreams& out = *m_buffers[index].MeshBuffer->getVertexStreams();
    const video::SVertexStream* outPosition = out.getStream(video::EVA_POSITION);
    const video::SVertexStream* outNormal = out.getStream(video::EVA_NORMAL);
    if (!isFloat3(outPosition, first, end))
        return;
    // The buffer is used without a null test: instanciateMesh keeps a target's mesh only if it has
    // a buffer wherever the base has one, and the base's own was tested above.
    auto streamsOf = [index](const STarget& t) { return t.mesh->getMeshBuffer(index)->getVertexStreams(); };
    const boost::intrusive_ptr<video::CVertexStreams> firstStreams = streamsOf(m_targets[j]);
    const video::SVertexStream* position = firstStreams->getStream(video::EVA_POSITION);
    if (!isFloat3(position, first, end))
        return;
    blend(*position, *outPosition, first, end, m_targets[j].weight, true);
    const video::SVertexStream* normal = firstStreams->getStream(video::EVA_NORMAL);
    // Decided once, by the first contributor: if it has no usable normals, nothing was written
    // that later entries could add to.
    const bool normals = isFloat3(normal, first, end) && isFloat3(outNormal, first, end);
    if (normals)
        blend(*normal, *outNormal, first, end, m_targets[j].weight, true);
    // Adds the remaining entries. With weights 0.25, 0.25, 0.5 and coordinates 4, 8, 2, the output
    // goes 1, 3, 4. A target whose positions are not usable floats adds none.
    for (std::size_t k = j + 1; k < m_targets.size(); ++k)
    {
        if (m_targets[k].weight == 0.0f || !m_targets[k].mesh)
            continue;
        const boost::intrusive_ptr<video::CVertexStreams> streams = streamsOf(m_targets[k]);
        const video::SVertexStream* p = streams->getStream(video::EVA_POSITION);
        if (isFloat3(p, first, end))
            blend(*p, *outPosition, first, end, m_targets[k].weight, false);
        const video::SVertexStream* n = streams->getStream(video::EVA_NORMAL);
        if (normals && isFloat3(n, first, end))
            blend(*n, *outNormal, first, end, m_targets[k].weight, false);
    }
}

} // namespace collada
} // namespace vitrel
