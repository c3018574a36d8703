#pragma once

// What the two Collada particle-system nodes do alike: the camera's view matrix, the binding of
// their materials' animation tracks, the binding of force nodes, and the draw of a baked system.

#include "engine/collada/CAnimationBlock.h"
#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/SCollada.h"
#include "engine/core/aabbox3d.h"
#include "engine/core/matrix4.h"
#include "engine/os/Printer.h"
#include "engine/ps/CForceSceneNode.h"
#include "engine/ps/IParticleSystem.h"
#include "engine/ps/PSBillboardGeometry.h"
#include "engine/ps/PSLimits.h"
#include "engine/ps/PSNodeGeometry.h"
#include "engine/ps/PAnimationRef.h"
#include "engine/ps/PRenderData.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ESceneNodeRenderPass.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/SViewFrustum.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IVideoDriver.h"
#include "engine/video/SShaderParameterDef.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vitrel
{
namespace ps
{

/// The active camera's view matrix (the one kept in its view frustum), or the identity.
inline core::CMatrix4<float> activeViewMatrix(const scene::CSceneManager* manager)
{
    const scene::ICameraSceneNode* camera = manager ? manager->getActiveCamera() : nullptr;
    const scene::SViewFrustum* frustum = camera ? camera->getViewFrustum() : nullptr;
    if (frustum)
        return frustum->Matrices[scene::SViewFrustum::ETS_VIEW];
    core::CMatrix4<float> identity;
    identity.makeIdentity();
    return identity;
}

/// The first parameter of type 6 ("Diffuse Color") of `material`'s renderer; 0xFFFF when none.
inline std::uint16_t diffuseColorParameter(const video::CMaterial* material)
{
    const video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    return renderer ? renderer->getParameterID(video::ESPT_DIFFUSE_COLOR, 0) : 0xFFFF;
}

/// The `count` floats an emitter record's value cell designates; null when the cell is null or
/// when the values do not lie in a loaded file (logged as `what` of emitter `id`), so a damaged
/// cell reads as absent.
inline const float* recordValues(const res::RelPtr<float>& cell, std::uint32_t count, const char* id,
                                 const char* what)
{
    if (!cell || res::holds(cell, count))
        return cell.get();
    os::Printer::logf(ELL_ERROR, "Emitter [%s]: its %s lie outside the file and are not read", id, what);
    return nullptr;
}

/// `animation` with its track, for the models; empty for none.
inline PAnimationRef animationRef(const collada::SAnimation* animation)
{
    PAnimationRef ref;
    ref.Animation = animation;
    ref.Track = animation ? collada::CColladaDatabase::getAnimationTrackEx(animation) : nullptr;
    return ref;
}

/// Binds the colour and texture-transform tracks of each material (a later one overwrites an
/// earlier one) and the animation data they are sampled from, as both particle nodes do. `block`
/// keeps the streamed data alive for as long as the node holds it. A database whose animation
/// library names an external animation file binds nothing: every material is skipped.
template <class P>
void bindMaterialTracks(IParticleContext<P>& system, const collada::CColladaDatabase& database,
                        const std::vector<boost::intrusive_ptr<video::CMaterial>>& materials,
                        boost::intrusive_ptr<collada::CAnimationBlock>& block)
{
    if (const collada::CResFile* file = database.getResFile(); file && file->namesStreamFile())
        return;
    collada::SCollada* root = database.getRoot();
    for (const boost::intrusive_ptr<video::CMaterial>& material : materials)
    {
        if (!material)
            continue;
        collada::CAnimationStreamingManager* manager = collada::CAnimationStreamingManager::Instance;
        const collada::SAnimationClip* clip = root ? &root->DefaultClip : nullptr;
        if (root && root->AnimationClips.Count > 0)
        {
            clip = res::holds(root->AnimationClips.Data, 1) ? &root->AnimationClips[0] : nullptr;
            if (!clip)
                os::Printer::logf(
                    ELL_ERROR,
                    "Particle tracks of material [%s]: the animation clips lie outside the file; "
                    "no streamed animation data is bound",
                    material->getName() ? material->getName() : "");
        }
        if (manager && clip)
        {
            collada::SAnimationBlockSearchKey key{database, clip,
                                                  std::max(0, std::min(clip->Start, clip->End))};
            manager->getAnimationBlock(key, block);
            if (block)
                system.AnimationData = block->getData();
        }
        const char* name = material->getName();
        const video::CMaterialRenderer* renderer = material->getMaterialRenderer().get();
        const std::uint16_t diffuse = diffuseColorParameter(material.get());
        const video::SShaderParameterDef* def =
            renderer && diffuse != 0xFFFF ? renderer->getParameterDef(diffuse) : nullptr;
        const char* diffuseName = def ? def->Name.get() : nullptr;
        const collada::SAnimation* colour =
            diffuseName ? database.getAnimation(name, collada::SChannel::MATERIAL_PARAMETER, diffuseName)
                        : nullptr;
        if (!colour)
            colour = database.getAnimation(name, static_cast<collada::SChannel::Type>(25),
                                           static_cast<unsigned char>(255));
        if (!colour)
            colour =
                database.getAnimation(name, collada::SChannel::MATERIAL_PARAMETER, "__vitrel_Diffuse_color");
        system.template setParameter<PAnimationRef>("DiffuseColorTrack", animationRef(colour));
        system.template setParameter<PAnimationRef>(
            "TextureTransformTrack",
            animationRef(database.getAnimation(name, static_cast<collada::SChannel::Type>(256),
                                               static_cast<unsigned char>(255))));
    }
}

/// Binds to `node` every force child of the nodes its force names point at, in order. The older
/// emitter kind lists references whose first character is a marker (dropped); the newer kind
/// lists the UIDs themselves.
template <class Node>
void attachForces(Node* node, const res::vector<res::String>* names, scene::ISceneNode* root, bool dropMarker)
{
    if (!names || !root)
        return;
    for (const res::String& name : *names)
    {
        const char* uid = name.c_str();
        if (!uid)
            continue;
        if (dropMarker && *uid)
            ++uid;
        scene::ISceneNode* target = root->getSceneNodeFromUID(uid);
        if (!target)
            continue;
        for (const scene::ISceneNode& child : target->getChildren())
            if (child.getType() == collada::particle_system::CForceSceneNode::Type)
                if (auto* force = dynamic_cast<collada::particle_system::CForceSceneNode*>(
                        const_cast<scene::ISceneNode*>(&child)))
                    force->bind(node);
    }
}

/// `box` moved by minus the translation of `transformation`; a point at the origin without box.
inline core::aabbox3d<float> relativeBox(const core::aabbox3d<float>* box,
                                         const core::CMatrix4<float>& transformation)
{
    if (!box)
        return core::aabbox3d<float>(core::vector3d<float>(0, 0, 0));
    const core::vector3d<float> t = transformation.getTranslation();
    return core::aabbox3d<float>(box->MinEdge - t, box->MaxEdge - t);
}

/// Draws the baked particles of `system` with `material` (null draws with technique 255): the
/// view matrix goes to `viewMatrix`, the world transform is the identity, and vertex memory of
/// `mask` comes from the driver for the render streams (nothing is drawn without it). With a
/// colour track, the material's diffuse colour `diffuse` is set to white first, so that only the
/// baked colours tint.
template <class P>
void drawParticles(scene::CSceneManager* manager, IParticleContext<P>& system, const scene::CMeshBuffer& mesh,
                   std::uint32_t mask, const boost::intrusive_ptr<video::CMaterial>& material,
                   std::uint16_t diffuse, core::CMatrix4<float>* viewMatrix)
{
    video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    if (!driver)
        return;
    if (viewMatrix)
        *viewMatrix = activeViewMatrix(manager);
    core::CMatrix4<float> identity;
    identity.makeIdentity();
    driver->setTransform(video::ETS_WORLD, identity);
    const boost::intrusive_ptr<video::CVertexStreams> streams = system.getRenderVertexStreams();
    if (!streams || !mesh.getVertexStreams())
        return;
    const std::uint32_t templateVertices = mesh.getVertexStreams()->getVertexCount();
    // Vertex memory for what one draw bakes: no more copies than 16-bit indices number (at most
    // 65536 vertices), not one copy per particle, which for a large template asks for a huge block
    // or a byte count past 32 bits.
    const std::uint32_t copies = templateVertices ? static_cast<std::uint32_t>(std::min<std::size_t>(
                                                        system.Particles.size(), 65536u / templateVertices))
                                                  : 0;
    const std::uint32_t vertices = copies * templateVertices;
    if (driver->getProcessBuffer(video::EPBT_SCRATCH, 0, vertices, mask, streams, nullptr, true) !=
        video::EDAR_SUCCESS)
        return;
    streams->updateStates(false);
    if (PRenderData* data = system.getRenderData(0))
    {
        if (system.hasColorAnimationTrack() && material && diffuse != 0xFFFF)
            material->setParameterCvt(diffuse, 0u, video::SColor(255, 255, 255, 255));
        driver->setMaterial(material, material ? material->getTechnique() : 255, nullptr);
        if (data->DrawRange.IndexCount > 0)
            driver->draw(streams, data->DrawRange, nullptr, &mesh);
    }
    driver->releaseProcessBuffer(video::EPBT_SCRATCH, streams, 0, mask, nullptr);
}

/// Makes `indices` hold `copies` copies of `mesh`'s indices (a new buffer for the node) and hands
/// them to `system` as "OutIndexBuffer".
template <class P>
void prepareCopyIndices(IParticleContext<P>& system, video::IVideoDriver* driver,
                        const scene::CMeshBuffer& mesh, SCopyIndices& indices, std::int64_t copies)
{
    indices = SCopyIndices();
    if (driver)
        indices.Buffer = driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    growCopyIndexBuffer(driver, mesh, indices.Buffer, indices.Copies, copies);
    system.setParameter("OutIndexBuffer", indices.Buffer);
}

/// Registers `node` for the transparent pass while `system` holds particles.
template <class P>
void registerParticleNode(scene::ISceneNode& node, const IParticleContext<P>* system)
{
    if (system && !system->Particles.empty() && node.getSceneManager())
        node.getSceneManager()->registerNodeForRendering(&node, node.getMaterial(0), nullptr,
                                                         scene::ESNRP_TRANSPARENT, nullptr, 2147483647);
}

/// The draw of a particle node: a system holding more particles than its indices cover (no
/// maximum, or a maximum beyond the records seen so far) grows them first, as far as 16-bit
/// indices reach; the shared billboard indices only while the system still draws with them.
template <class P>
void renderParticleNode(scene::ISceneNode& node, IParticleContext<P>& system, const scene::CMeshBuffer& mesh,
                        bool billboard, SCopyIndices& own, std::uint32_t mask, std::uint16_t diffuse,
                        core::CMatrix4<float>* viewMatrix)
{
    scene::CSceneManager* manager = node.getSceneManager();
    video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    const std::int64_t count = static_cast<std::int64_t>(system.Particles.size());
    if (billboard)
    {
        using Shared = PSBillboardGeometry<P>;
        const auto* held =
            system.template getParameter<boost::intrusive_ptr<video::IBuffer>>("OutIndexBuffer");
        // Once the indices reach the cap, a fuller system draws what they cover without asking
        // (and logging) again every frame.
        if (count > Shared::BillboardMaxParticles && Shared::BillboardMaxParticles < PS_MAX_BILLBOARD_QUADS &&
            held && *held && *held == Shared::OutBillboardIndexBuffer)
            Shared::prepare(driver, count);
    }
    else if (count > own.Copies && own.Copies < maxIndexedCopies(mesh) && own.Buffer)
        growCopyIndexBuffer(driver, mesh, own.Buffer, own.Copies, count);
    drawParticles(manager, system, mesh, mask, node.getMaterial(0), diffuse, viewMatrix);
}

} // namespace ps
} // namespace vitrel
