/*
 * Builds proxy mesh buffers that add joint influences to a source's vertex streams, and computes
 * the joint matrices and box that the skinning techniques share. Results live in a cache common to
 * the techniques, where a set flag bit means stale: each step returns early or recomputes
 * according to its bit and then clears it. Joint lookup comes first, since both the matrices and
 * the box read the table of joint transforms it fills. A node therefore has to be attached before
 * the first lookup. For shader blending, the proxy is refreshed before the influence buffer is
 * promoted, and joint data is set at the drawing step.
 */
#include "engine/collada/IColladaSkinTechnique.h"

#include "engine/collada/File.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SSkin.h"
#include "engine/collada/SSkinBuffer.h"
#include "engine/collada/SSkinCache.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <cfloat>

namespace vitrel
{
namespace collada
{
namespace detail
{

namespace
{

using mat4 = core::CMatrix4<float>;

/// A after B for affine matrices (B applied first); the identity flag is clear.
void affineAfter(mat4& out, const float* a, const float* b)
{
    // The product is gathered in a local array, so `out` may be the same matrix as `a` or `b`.
    float r[16];
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r[4 * c + row] = a[row] * b[4 * c] + a[4 + row] * b[4 * c + 1] + a[8 + row] * b[4 * c + 2];
    // Matrices are stored by columns with the translation in elements 12 to 14. The translation of
    // `b` passes through the linear part of `a` before that of `a` is added: with `a` scaling by 2
    // and moving X by 1, and `b` moving X by 3, the result is 2 × 3 + 1 = 7.
    for (int row = 0; row < 3; ++row)
        r[12 + row] = a[row] * b[12] + a[4 + row] * b[13] + a[8 + row] * b[14] + a[12 + row];
    r[3] = r[7] = r[11] = 0;
    r[15] = 1;
    float* e = out.pointer();
    for (int i = 0; i < 16; ++i)
        e[i] = r[i];
    // Left set, the flag would make readers such as `computeSkinningMatrix` skip the matrix as an
    // identity.
    out.setIdentityFlag(false);
}

} // namespace

std::uint32_t getPass0AttributeMask(const video::CMaterial* material)
{
    const video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    const video::CMaterialRenderer::STechnique* technique =
        renderer ? renderer->getTechnique(material->getTechnique()) : nullptr;
    // The pass count is tested before `Passes[0]` is read, so a technique without passes gives 0
    // as well.
    if (!technique || technique->PassCount == 0 || !technique->Passes[0].Shader)
        return 0;
    return technique->Passes[0].Shader->getVertexAttributeMask();
}

IColladaSkinTechnique::IColladaSkinTechnique(SSkin& skin, SSkinCache& cache, res::File* file)
    : m_skin(skin), m_cache(cache), m_file(file)
{
}

// Attaching does not mark the joint table stale. Pointers found below an earlier node stay in use
// until the lookup bit is set again.
void IColladaSkinTechnique::attach(scene::ISceneNode* node)
{
    m_node = node;
}

// Stores pointers to the joints' absolute transformations, not copies, so later joint movement is
// seen without a new lookup, but the nodes must outlive the table. With no node attached the table
// still gets its full size, filled with nulls, and the bit is cleared.
void IColladaSkinTechnique::preparePtrCache()
{
    if ((m_cache.flags & SSkinCache::ESCF_JOINT_LOOKUP) == 0)
        return;
    const std::uint32_t count = m_skin.JointCount > 0 ? static_cast<std::uint32_t>(m_skin.JointCount) : 0;
    m_cache.jointTransforms.assign(count, nullptr);
    const res::String* names = m_skin.JointNames.get();
    for (std::uint32_t i = 0; i < count && m_node; ++i)
    {
        // A name whose text does not end inside the file reads as "" and resolves no joint.
        if (const scene::ISceneNode* joint = m_node->getSceneNodeFromScopeID(res::text(names[i])))
            m_cache.jointTransforms[i] = &joint->getAbsoluteTransformation();
    }
    m_cache.flags &= ~SSkinCache::ESCF_JOINT_LOOKUP;
}

void IColladaSkinTechnique::computeSkinningMatrix(std::uint32_t joint, core::CMatrix4<float>& out) const
{
    // Each joint owns 16 consecutive floats, so joint 2 starts at float 32. The index is not
    // checked against the joint count; only the transform table has a bounds test.
    const float* inverseBind = m_skin.InverseBindMatrices.get() + 16u * joint;
    const mat4* transform = joint < m_cache.jointTransforms.size() ? m_cache.jointTransforms[joint] : nullptr;
    mat4 m(mat4::EM4CONST_NOTHING);
    // An unresolved joint counts as the identity, like a flagged one.
    if (!transform || transform->getIdentityFlag())
    {
        float* e = m.pointer();
        for (int i = 0; i < 16; ++i)
            e[i] = inverseBind[i];
    }
    else
        affineAfter(m, transform->pointer(), inverseBind);
    affineAfter(out, m.pointer(), m_skin.BindShapeMatrix);
}

std::uint32_t IColladaSkinTechnique::resolveJoints()
{
    preparePtrCache();
    return static_cast<std::uint32_t>(m_cache.jointTransforms.size());
}

void IColladaSkinTechnique::prepareMatrices()
{
    if ((m_cache.flags & SSkinCache::ESCF_MATRICES) == 0)
        return;
    // The table must be current before its size is used for the matrices. Joint movement alone
    // does not refresh them: they are recomputed only once the matrices bit is set.
    preparePtrCache();
    m_cache.matrices.resize(m_cache.jointTransforms.size());
    for (std::uint32_t i = 0; i < m_cache.jointTransforms.size(); ++i)
        computeSkinningMatrix(i, m_cache.matrices[i]);
    m_cache.flags &= ~SSkinCache::ESCF_MATRICES;
}

core::aabbox3d<float> IColladaSkinTechnique::computeBoundingBox()
{
    preparePtrCache();
    // The box starts inverted so that the first point added sets both corners. With no joints it
    // is returned inverted.
    core::aabbox3d<float> box(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
    // Every joint counts (the box once took the count as 8 bits, so 256 joints gave an empty
    // box and the mesh was culled); an unresolved joint counts as the identity.
    const std::size_t count = m_cache.jointTransforms.size();
    const float* boxes = m_skin.JointBoxCount != 0 ? m_skin.JointBoxes.get() : nullptr;
    for (std::size_t i = 0; i < count; ++i)
    {
        const mat4* transform = m_cache.jointTransforms[i];
        if (!boxes)
        {
            // Without joint boxes, each joint contributes just its origin, or the zero point when
            // it is unresolved.
            box.addInternalPoint(transform ? transform->getTranslation() : core::vector3d<float>());
            continue;
        }
        core::vector3d<float> low(boxes[6 * i], boxes[6 * i + 1], boxes[6 * i + 2]);
        core::vector3d<float> high(boxes[6 * i + 3], boxes[6 * i + 4], boxes[6 * i + 5]);
        if (transform && !transform->getIdentityFlag())
        {
            core::vector3d<float> a, b;
            transform->transformVect(a, low);
            transform->transformVect(b, high);
            // A rotation or negative scale can swap the two corners on an axis, so they are sorted
            // again: X from 1 to 2 under a scale of -1 becomes -1 and -2, stored as low -2 and
            // high -1.
            low = core::vector3d<float>(std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z));
            high = core::vector3d<float>(std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z));
        }
        box.addInternalPoint(low);
        box.addInternalPoint(high);
    }
    m_cache.flags &= ~SSkinCache::ESCF_BOUNDING_BOX;
    return box;
}

scene::CMeshBuffer* IColladaSkinTechnique::initProxyBuffer(scene::CMeshBuffer* source, SSkinBuffer& buffer,
                                                           SSkin& skin, video::IVideoDriver* driver)
{
    const boost::intrusive_ptr<video::CVertexStreams>& sourceStreams = source->getVertexStreams();
    if (!buffer.proxy)
    {
        // Both influence attributes are requested even if the source lacks them, because the proxy
        // fills them from the skin.
        const std::uint32_t mask = sourceStreams->getAttributeMask() | (1u << video::EVA_COLOR0) |
                                   (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
        const boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
        // The buffer's count starts at 1, which the pointer takes over.
        buffer.proxy.reset(new scene::CMeshBuffer(streams, source->getPrimitiveStream(), true), false);
        const video::SVertexStream* indices = streams->getStream(video::EVA_SKIN_INDICES);
        // The position is remembered so that later refreshes reach the stream without searching
        // for it.
        buffer.skinIndicesStream = static_cast<std::uint8_t>(indices - streams->getStreams());
    }
    const boost::intrusive_ptr<video::CVertexStreams>& streams = buffer.proxy->getVertexStreams();
    // Texture coordinates: the quantisation flag and the dequantisation entry of each set.
    std::uint16_t flags = streams->getFlags();
    const std::uint32_t sets = std::min(sourceStreams->getTexCoordCount(), streams->getTexCoordCount());
    for (std::uint32_t k = 0; k < sets; ++k)
    {
        // Set k uses flag bit 3 + k and table entry k + 1: set 2 has bit 5 and entry 3. The bit is
        // cleared when the source lacks it, since the proxy is reused and may hold it from an
        // earlier refresh.
        const std::uint16_t bit = static_cast<std::uint16_t>(1u << (3 + k));
        if (sourceStreams->getFlags() & bit)
        {
            flags |= bit;
            streams->getDequantisationTable()[k + 1] = sourceStreams->getDequantisationTable()[k + 1];
        }
        else
            flags &= static_cast<std::uint16_t>(~bit);
    }
    streams->setFlags(flags);
    streams->setVertexCount(sourceStreams->getVertexCount());
    // The two influence attributes are masked out here because they are bound separately below.
    streams->setStreams(sourceStreams,
                        video::EVA_VALID_MASK &
                            ~((1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES)),
                        0, false);

    const std::uint32_t stride = skin.getInfluenceStride();
    const std::uint32_t bytes = sourceStreams->getVertexCount() * stride;
    boost::intrusive_ptr<video::IBuffer> influences(m_file ? m_file->getObject(skin.InfluenceBuffer)
                                                           : nullptr);
    // The buffer is shared through the file's side table, and one that is too small for this
    // source is replaced: 100 vertices with a 20-byte stride need 2000 bytes. Creation needs both
    // a driver and a file; otherwise the streams receive whatever was found, possibly null.
    if ((!influences || influences->getSize() < bytes) && driver && m_file)
    {
        influences = driver->createBuffer(
            video::EBT_VERTEX, video::m_zor_UseVBOs ? video::EBU_DYNAMIC : video::EBU_CLIENT_MEMORY, bytes,
            skin.Influences.get(), false);
        m_file->setObject(skin.InfluenceBuffer, influences.get());
    }
    video::SVertexStream* indices = streams->getStreams() + buffer.skinIndicesStream;
    indices->Buffer = influences;
    indices->Offset = 0;
    indices->ValueType = video::EVAVT_UBYTE;
    indices->ComponentCount = 4;
    indices->Stride = static_cast<std::uint16_t>(stride);
    streams->updateHomogeneityInternal(false);
    // Relies on the weights stream standing directly before the indices stream in the proxy's
    // array. Within a record the weights follow the four index bytes, so three float weights
    // occupy bytes 4 to 15.
    video::SVertexStream* weights = indices - 1;
    weights->Buffer = influences;
    weights->Offset = 4;
    weights->ValueType = video::EVAVT_FLOAT;
    weights->ComponentCount = skin.MaxInfluences;
    weights->Stride = static_cast<std::uint16_t>(stride);
    streams->updateHomogeneityInternal(false);
    return buffer.proxy.get();
}

// Masks are joined over the passes, so one pass may read the weights and another the indices.
// Passes without a shader are skipped, and having only one of the two attributes is not enough.
bool readsInfluences(const video::CMaterialRenderer::STechnique& technique)
{
    std::uint32_t mask = 0;
    for (std::uint8_t p = 0; p < technique.PassCount; ++p)
        if (const video::IShader* shader = technique.Passes[p].Shader.get())
            mask |= shader->getVertexAttributeMask();
    const std::uint32_t influences = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
    return (mask & influences) == influences;
}

void IColladaSkinTechnique::promoteInfluenceBuffer() const
{
    video::IBuffer* influences = m_file ? m_file->getObject(m_skin.InfluenceBuffer) : nullptr;
    // Changing the usage releases the storage it has and marks held data dirty, so the next bind
    // uploads the records to the graphics library.
    if (influences && influences->getUsage() != video::EBU_STATIC)
        influences->setUsage(video::EBU_STATIC);
}

bool IColladaSkinTechnique::initForShader(SSkinBuffer& buffer, scene::CMeshBuffer* source,
                                          video::IVideoDriver* driver)
{
    if (source)
        initProxyBuffer(source, buffer, m_skin, driver);
    // Runs after the proxy step, which may just have created the influence buffer with a
    // non-static usage. It also runs when there is no source and the proxy is left as it was.
    promoteInfluenceBuffer();
    return false;
}

int IColladaSkinTechnique::prepareForShader(E_PREPARE_BUFFER_STEP step, SSkinBuffer& buffer,
                                            scene::CMeshBuffer* source)
{
    // Other steps do no work and still report ready; only drawing calls the derived technique's
    // `skin`.
    if (step == EPBS_DRAWING)
        skin(buffer, source);
    return IMesh::EPR_READY;
}

core::vector4d<float> computeWeightMask(std::uint32_t n)
{
    // Two influences give (1, 1, 0, 0); four or more give all ones, and zero gives all zeros.
    return core::vector4d<float>(n > 0 ? 1.f : 0.f, n > 1 ? 1.f : 0.f, n > 2 ? 1.f : 0.f, n > 3 ? 1.f : 0.f);
}

core::vector4d<float> IColladaSkinTechnique::getWeightMask() const
{
    return computeWeightMask(m_skin.MaxInfluences);
}

void detachFloat3Stream(video::CVertexStreams& streams, video::E_VERTEX_ATTRIBUTE attribute)
{
    video::SVertexStream* s = streams.getStream(attribute);
    if (!s)
        return;
    // Only this stream lets go of the shared buffer; the others keep theirs. An attribute the
    // streams do not have was already ignored above.
    s->Buffer.reset();
    s->Offset = 0;
    s->ValueType = video::EVAVT_FLOAT;
    s->ComponentCount = 3;
    s->Stride = 0;
    // The stream's layout has changed, so the homogeneity state must be brought up to date last.
    streams.updateHomogeneityInternal(false);
}

} // namespace detail
} // namespace collada
} // namespace vitrel
