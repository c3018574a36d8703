/*
 * Builds a drawable mesh from a skin record and a source mesh, and lets one of four skin
 * techniques deform each buffer. Construction resolves the source, checks the record against it
 * and only then creates the techniques, so a rejected skin has none and its drawing calls return
 * early. Technique choice and initialisation are lazy: drawing, skinning and updating first run
 * selectTechnique, then initialiseTechnique, which compare indices stored in the buffer with the
 * material's current one. The techniques are created over one shared cache, whose flags mark what
 * is stale; attaching and animating only set flags and leave the recomputation for later.
 */
#include "engine/collada/CSkinnedMesh.h"

#include "engine/collada/CColladaHardwareMatrixSkinTechnique.h"
#include "engine/collada/CColladaHardwareQuatSkinTechnique.h"
#include "engine/collada/CColladaHardwareTextureSkinTechnique.h"
#include "engine/collada/CColladaSoftwareSkinTechnique.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SGeometry.h"
#include "engine/collada/SSkin.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CDriverBinding.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>

namespace vitrel
{
namespace collada
{

CSkinnedMesh::CSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                           SController& controller, CRootSceneNode* root)
    : ISkinnedMesh(database), m_skin(controller.getSkin()), m_boundingBox(-1, -1, -1, 1, 1, 1)
{
    // Set before the checks because both failure logs print this id.
    setObjectID(res::text(controller.Id));
    if (!m_skin || !res::holds(controller.Record, 1, sizeof(SSkin)))
    {
        os::Printer::logf(ELL_ERROR, "Skin [%s] in file [%s] not built: record outside the file",
                          getObjectID().c_str(), database.getFileName() ? database.getFileName() : "");
        // With the pointer cleared, getTransform takes its early return instead of reading a
        // record outside the file. m_valid keeps its initial false.
        m_skin = nullptr;
        return;
    }
    instanciateMesh(driver, root);
    // Must follow instanciateMesh: the check takes the number of influence records it needs from
    // the source mesh's buffers.
    m_valid = checkSkin();
    if (!m_valid)
        return;
    // A database without a resource file is accepted here; the techniques are then given a null
    // image.
    CResFile* file = database.getResFile();
    res::File* image = file ? &file->getFile() : nullptr;
    // In the order they are tried: the shader techniques first, software (accepting all) last.
    m_techniques.emplace_back(new detail::CColladaHardwareTextureSkinTechnique(*m_skin, m_cache, image));
    m_techniques.emplace_back(new detail::CColladaHardwareMatrixSkinTechnique(*m_skin, m_cache, image));
    m_techniques.emplace_back(new detail::CColladaHardwareQuatSkinTechnique(*m_skin, m_cache, image));
    m_techniques.emplace_back(new detail::CColladaSoftwareSkinTechnique(*m_skin, m_cache, image));
}

CSkinnedMesh::~CSkinnedMesh()
{
    // The techniques are destroyed in this body, while m_cache still exists. Left to the implicit
    // member destruction they would outlive it, since m_cache is declared after m_techniques. The
    // buffers go before them because each holds a raw pointer to its technique.
    m_cache.matrices.clear();
    m_cache.jointTransforms.clear();
    m_cache.dualQuaternions.clear();
    m_cache.boneTexture.reset();
    m_source.reset();
    m_buffers.clear();
    // Software, quaternion, matrix, texture: the reverse of the order they are tried in.
    while (!m_techniques.empty())
        m_techniques.pop_back();
}

// Reports the first failed condition. The order of the tests matters: the influence table is read
// only once its extent and the limit of 4 influences are established.
bool CSkinnedMesh::checkSkin() const
{
    const char* why = nullptr;
    const SSkin& skin = *m_skin;
    // A negative count becomes 0 here, so the unsigned conversion cannot turn it into a huge
    // number before the test below rejects it.
    const std::uint32_t joints = skin.JointCount > 0 ? static_cast<std::uint32_t>(skin.JointCount) : 0;
    std::uint32_t vertices = 0;
    // Takes the maximum, not the sum, because the check treats the influence table as one shared
    // by all buffers and indexed by vertex number. Two buffers ending at vertices 300 and 500 need
    // 500 records, not 800.
    for (std::uint32_t i = 0; m_source && i < m_source->getMeshBufferCount(); ++i)
        if (const boost::intrusive_ptr<scene::CMeshBuffer> buffer = m_source->getMeshBuffer(i))
            vertices = std::max({vertices, buffer->getPrimitiveStream().VertexEnd,
                                 buffer->getVertexStreams()->getVertexCount()});
    if (!m_source)
        why = "no source mesh";
    else if (skin.JointCount < 0)
        why = "negative joint count";
    else if (skin.MaxInfluences > 4)
        why = "more than 4 influences";
    else if (!res::holds(skin.JointNames, joints))
        why = "joint names outside the file";
    else if (!res::holds(skin.InverseBindMatrices, std::uint64_t(joints) * 16))
        why = "bind matrices outside the file";
    else if (skin.JointBoxCount != 0 && !res::holds(skin.JointBoxes, std::uint64_t(joints) * 6))
        why = "joint boxes outside the file";
    else if (!res::holds(skin.Influences, std::uint64_t(vertices) * skin.getInfluenceStride(), 1))
        why = "influences outside the file";
    else
    {
        const std::uint8_t* records = skin.Influences.get();
        for (std::uint32_t v = 0; v < vertices && !why; ++v)
        {
            // A record starts with one joint index byte per influence, and its float weights begin
            // at byte 4. Influence 2 therefore has its index in byte 2 and its weight in bytes 12
            // to 15.
            const std::uint8_t* record = records + std::size_t(v) * skin.getInfluenceStride();
            for (std::uint32_t k = 0; k < skin.MaxInfluences; ++k)
            {
                float weight;
                // Copied bytewise because a record address need not be aligned for a float.
                std::memcpy(&weight, record + 4 + 4 * k, sizeof weight);
                // A zero weight ends the vertex's list, so index bytes after it are not checked
                // and may hold anything.
                if (weight == 0.0f)
                    break;
                // With 20 joints, index 19 passes and 20 fails. The break leaves only the inner
                // loop; the outer one stops because `why` is then set.
                if (record[k] >= joints)
                {
                    why = "joint index past the joint count";
                    break;
                }
            }
        }
    }
    if (why)
        os::Printer::logf(ELL_ERROR, "Skin [%s] in file [%s] not built: %s", getObjectID().c_str(),
                          getDatabase().getFileName() ? getDatabase().getFileName() : "", why);
    return why == nullptr;
}

void CSkinnedMesh::instanciateMesh(video::IVideoDriver* driver, CRootSceneNode* root)
{
    const char* source = res::text(m_skin->Source);
    // Drops the reference's leading character, so "#body" looks up "body". The test keeps the skip
    // from stepping past the terminator of an empty reference.
    const char* id = *source ? source + 1 : "";
    // A geometry is tried first, then a controller, which allows a skin to deform the result of
    // another controller.
    boost::intrusive_ptr<IMesh> mesh = getDatabase().constructGeometry(driver, id);
    if (!mesh)
        mesh = getDatabase().constructController(driver, id, root);
    if (mesh)
    {
        m_source = mesh;
        m_boundingBox = mesh->getBoundingBox();
    }
    // Sized from the source, so an index inside m_buffers implies that m_source is set;
    // setMaterial relies on this. Without a source there are no buffers and the box keeps its
    // initial extent of -1 to 1.
    m_buffers.resize(m_source ? m_source->getMeshBufferCount() : 0);
}

void CSkinnedMesh::attach(scene::ISceneNode* node)
{
    m_attached = node;
    // Each technique gets the node, not just those in use, because a later material change may
    // select another one.
    for (const std::unique_ptr<detail::IColladaSkinTechnique>& technique : m_techniques)
        technique->attach(node);
    m_cache.flags = 0xFFFFFFFFu;
}

std::uint32_t CSkinnedMesh::getMeshBufferCount() const
{
    return m_source ? static_cast<std::uint32_t>(m_buffers.size()) : 0;
}

boost::intrusive_ptr<scene::CMeshBuffer> CSkinnedMesh::getMeshBuffer(std::uint32_t index) const
{
    // Null for an index out of range, and also while no proxy has been created for the buffer.
    return index < m_buffers.size() ? m_buffers[index].proxy : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CSkinnedMesh::getMaterial(std::uint32_t index) const
{
    return index < m_buffers.size() ? m_buffers[index].material : nullptr;
}

boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
CSkinnedMesh::getMaterialVertexAttributeMap(std::uint32_t index) const
{
    return index < m_buffers.size() ? m_buffers[index].attributeMap : nullptr;
}

void CSkinnedMesh::setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                               const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (index >= m_buffers.size())
        return;
    SSkinBuffer& buffer = m_buffers[index];
    buffer.material = material;
    buffer.attributeMap = map;
    // Resetting both indices forces the whole lazy path. If the new material uses technique 2,
    // selectTechnique sees 2 against 255 and searches again, then initialiseTechnique sees the
    // same mismatch and runs init.
    buffer.selectedTechnique = 255;
    buffer.initialisedTechnique = 255;
    m_source->setMaterial(index, material, map);
}

const core::aabbox3d<float>& CSkinnedMesh::getBoundingBox() const
{
    // The returned reference is to the mutable member, so a later call can change the box a caller
    // still refers to. Without techniques the stored box is returned as it is.
    if ((m_cache.flags & SSkinCache::ESCF_BOUNDING_BOX) != 0 && !m_techniques.empty())
        m_boundingBox = m_techniques.front()->computeBoundingBox();
    return m_boundingBox;
}

void CSkinnedMesh::onAnimate(unsigned int timeMs)
{
    if (m_source)
        m_source->onAnimate(timeMs);
    // Only marks the joint data stale; no vertices are skinned here.
    m_cache.flags |= SSkinCache::ESCF_JOINT_DATA;
}

video::IVideoDriver* CSkinnedMesh::driverOf(unsigned int index) const
{
    // Serves the lazy path, where callers such as skin() have no driver to pass. The index is not
    // checked here, so callers must do it.
    const video::CMaterial* material = m_buffers[index].material.get();
    return material && material->getMaterialRenderer() ? material->getMaterialRenderer()->getDriver()
                                                       : nullptr;
}

void CSkinnedMesh::selectTechnique(unsigned int index)
{
    SSkinBuffer& buffer = m_buffers[index];
    const video::CMaterial* material = buffer.material.get();
    const std::uint8_t t = material ? material->getTechnique() : 255;
    // Both conditions are needed: an unchanged index whose search found nothing is searched again
    // on the next call.
    if (t == buffer.selectedTechnique && buffer.technique)
        return;
    buffer.selectedTechnique = t;
    const video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    const video::CMaterialRenderer::STechnique* technique = renderer ? renderer->getTechnique(t) : nullptr;
    // Cleared before the search so that a failed one leaves null, which the callers test, rather
    // than the technique of the previous material.
    buffer.technique = nullptr;
    for (const std::unique_ptr<detail::IColladaSkinTechnique>& candidate : m_techniques)
    {
        // Without a renderer technique only the software technique, the last, can serve.
        if (technique ? candidate->checkAvailability(*technique) : candidate == m_techniques.back())
        {
            buffer.technique = candidate.get();
            break;
        }
    }
}

void CSkinnedMesh::initialiseTechnique(unsigned int index)
{
    SSkinBuffer& buffer = m_buffers[index];
    // A buffer that still has no proxy is initialised again even if the index matches.
    if (buffer.initialisedTechnique == buffer.selectedTechnique && buffer.proxy)
        return;
    const bool ok = buffer.technique && buffer.technique->init(buffer, m_source->getMeshBuffer(index).get(),
                                                               driverOf(index), m_perDraw);
    setBufferReady(index, ok);
    // Stored after a failure as well, so a failed init is repeated only while the proxy is absent
    // or once the selection changes.
    buffer.initialisedTechnique = buffer.selectedTechnique;
}

void CSkinnedMesh::init(video::IVideoDriver* driver, bool perDraw)
{
    if (!m_source || m_techniques.empty())
        return;
    m_source->init(driver, false);
    // Kept so that a later lazy initialisation asks for the same kind of storage as this call.
    m_perDraw = perDraw;
    for (unsigned int i = 0; i < m_buffers.size(); ++i)
    {
        if (!m_source->getMeshBuffer(i))
            continue;
        selectTechnique(i);
        SSkinBuffer& buffer = m_buffers[i];
        // Runs init even for an unchanged technique, unlike initialiseTechnique, and with the
        // caller's driver instead of the material's.
        const bool ok = buffer.technique &&
                        buffer.technique->init(buffer, m_source->getMeshBuffer(i).get(), driver, perDraw);
        setBufferReady(i, ok);
        buffer.initialisedTechnique = buffer.selectedTechnique;
    }
}

int CSkinnedMesh::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                              unsigned int index)
{
    if (!m_source || index >= m_buffers.size() || m_techniques.empty() || !m_source->getMeshBuffer(index))
        return EPR_NO_BUFFER;
    // The source is prepared first, since it may itself be a skinned mesh whose output this skin
    // reads.
    const int r = m_source->onPrepareBufferForRendering(step, driver, index);
    // One flag serves the whole mesh and each prepare call overwrites it, so a buffer filled for
    // drawing has to be released before the next one is prepared.
    m_sourceBufferHeld = step == EPBS_DRAWING && (r & EPR_FILLED) != 0;
    SSkinBuffer& buffer = m_buffers[index];
    if (!m_skinningEnabled)
    {
        scene::CMeshBuffer* proxy = buffer.proxy.get();
        video::CDriverBinding* binding = proxy ? *proxy->getDriverBindingSlot() : nullptr;
        // A binding whose data a driver-side batch took over is not drawn; no binding: not batched.
        return binding && binding->CompileData ? EPR_NO_BUFFER : r;
    }
    selectTechnique(index);
    initialiseTechnique(index);
    if (!buffer.technique || !buffer.proxy)
        return EPR_NO_BUFFER;
    return buffer.technique->onPrepareBufferForRendering(step, driver, buffer,
                                                         m_source->getMeshBuffer(index).get());
}

void CSkinnedMesh::releaseProcessBuffer(video::IVideoDriver* driver, unsigned int index)
{
    if (m_sourceBufferHeld && m_source)
    {
        m_source->releaseProcessBuffer(driver, index);
        // Cleared so that a second release does not reach the source again.
        m_sourceBufferHeld = false;
    }
    // With skinning off, the prepare call returned before any technique ran, so only the source's
    // buffer is released.
    if (m_skinningEnabled)
        ISkinnedMesh::releaseProcessBuffer(driver, index);
}

void CSkinnedMesh::updateTechnique(unsigned int index)
{
    if (index >= m_buffers.size() || !m_source || !m_source->getMeshBuffer(index))
        return;
    selectTechnique(index);
    initialiseTechnique(index);
}

void CSkinnedMesh::skin(unsigned int index)
{
    if (index >= m_buffers.size() || !m_source || !m_source->getMeshBuffer(index))
        return;
    // The same lazy steps as for drawing, so a material change since the last call takes effect
    // before the vertices are skinned.
    selectTechnique(index);
    initialiseTechnique(index);
    SSkinBuffer& buffer = m_buffers[index];
    if (buffer.technique)
        buffer.technique->skin(buffer, m_source->getMeshBuffer(index).get());
}

bool CSkinnedMesh::needOutputBuffer() const
{
    bool need = false;
    // The selection is a cache of the material's state, which is why a const query may refresh it.
    auto* self = const_cast<CSkinnedMesh*>(this);
    for (unsigned int i = 0; i < m_buffers.size(); ++i)
    {
        // Runs for every buffer even once `need` is true, so all of them leave with an up-to-date
        // selection.
        self->selectTechnique(i);
        need = need || (m_buffers[i].technique && m_buffers[i].technique->needOutputBuffer());
    }
    return need;
}

void CSkinnedMesh::setIsSkinningEnabled(bool enabled)
{
    // Tests the old state, which is why the base class call that receives the new one comes last.
    if (!m_skinningEnabled && enabled)
        m_cache.flags |= SSkinCache::ESCF_JOINT_DATA;
    // Buffer 0 stands for the whole mesh here, as it does in getTransform.
    if (!isBufferReady(0))
    {
        for (unsigned int i = 0; i < m_buffers.size(); ++i)
        {
            SSkinBuffer& buffer = m_buffers[i];
            selectTechnique(i);
            if (!buffer.technique || !buffer.technique->needOutputBuffer() || !buffer.proxy)
                continue;
            video::CVertexStreams& streams = *buffer.proxy->getVertexStreams();
            if (enabled)
            {
                // Drops the proxy's position and normal buffers, which may be the source's own
                // after skinning was off, so skinned output does not go into them. Switching off
                // does the opposite and points the proxy at the source's streams.
                for (video::E_VERTEX_ATTRIBUTE attribute : {video::EVA_POSITION, video::EVA_NORMAL})
                    if (video::SVertexStream* s = streams.getStream(attribute))
                    {
                        s->Buffer.reset();
                        streams.updateHomogeneityInternal(false);
                    }
            }
            else if (const boost::intrusive_ptr<scene::CMeshBuffer> source = m_source->getMeshBuffer(i))
                streams.setStreams(source->getVertexStreams(), detail::SkinnedAttributeMask, 0, false);
        }
    }
    ISkinnedMesh::setIsSkinningEnabled(enabled);
}

core::CMatrix4<float> CSkinnedMesh::getTransform(const core::CMatrix4<float>& matrix) const
{
    // In these cases the caller gets a default-constructed matrix and `matrix` is ignored.
    if (m_skinningEnabled || isBufferReady(0) || !m_skin)
        return core::CMatrix4<float>();
    core::CMatrix4<float> bind(core::CMatrix4<float>::EM4CONST_NOTHING);
    float* b = bind.pointer();
    for (int i = 0; i < 16; ++i)
        b[i] = m_skin->BindShapeMatrix[i];
    // Under an identity M the bind shape matrix is taken as it is; the affine product below
    // reads only its 3×3 part and translation.
    if (matrix.getIdentityFlag())
        return bind;
    // Forces the affine form on both factors, whatever the record or the caller stored in these
    // elements. For example, a bind translation of (1, 0, 0) under an M that scales by 2 and moves
    // by (0, 5, 0) ends up as (2, 5, 0).
    b[3] = b[7] = b[11] = 0;
    b[15] = 1;
    // M after B, affine: 3×3 part M·B, translation M·tB + tM.
    core::CMatrix4<float> m = matrix;
    m[3] = m[7] = m[11] = 0;
    m[15] = 1;
    return m * bind;
}

} // namespace collada
} // namespace vitrel
