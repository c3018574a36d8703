/*
 * Turns an emitter record into a running particle system and steps it with the scene time.
 * `initParticleSystem` comes first: it creates the system, copies the record into its named
 * parameters and, for billboards, takes the shared geometry. Mesh copies get their template
 * through `setParticleMesh`. `init` follows once the materials are in place, binds them and starts
 * the system; after that `onAnimate` updates it on each animation pass. Without a system, `init`
 * does nothing and `onAnimate` only animates the node.
 */
#include "engine/ps/CParticleSystemSceneNode.h"

#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SEmitter.h"
#include "engine/ps/PSBillboardGeometry.h"
#include "engine/ps/PSParticleSystems.h"
#include "engine/ps/PSNodeGeometry.h"
#include "engine/ps/PSNodeSupport.h"
#include "engine/scene/ECullingTypes.h"
#include "engine/scene/ESceneNodeRenderPass.h"

namespace vitrel
{
namespace collada
{

using ps::SParticle;

namespace
{

using Context = ps::IParticleContext<SParticle>;

} // namespace

CParticleSystemSceneNode::CParticleSystemSceneNode(const CColladaDatabase& database, SEmitter& emitter,
                                                   res::vector<res::String>* forceRefs, CRootSceneNode* root)
    : CParticleSystemSceneNodeBase(database, &emitter, forceRefs, root)
{
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
}

// Writes the record into the system under string names, so a name here must match the one the
// system reads. Needs both the system and the emitter; `initParticleSystem` calls it only when it
// has them.
void CParticleSystemSceneNode::copyRecord()
{
    Context& system = *m_particleSystem;
    const SEmitter& e = *m_emitter;
    const char* id = getUID();
    system.setParameter<std::int32_t>("EmitterType", e.EmitterType);
    // The number of floats the shape array must hold, which matches the indices read in the switch
    // below: type 0 reads three, type 1 one, type 2 two.
    const std::uint32_t shapeCount = e.EmitterType == 0   ? 3
                                     : e.EmitterType == 1 ? 1
                                     : e.EmitterType == 2 ? 2
                                                          : 0;
    if (const float* shape = ps::recordValues(e.ShapeValues, shapeCount, id, "shape values"))
    {
        switch (e.EmitterType)
        {
        case 1:
            system.setParameter("RadiusLength", shape[0]);
            break;
        case 2:
            system.setParameter("RadiusLength", shape[0]);
            // The height is the second float here but the third for type 0, where the width comes
            // between.
            system.setParameter("Height", shape[1]);
            break;
        case 0:
            system.setParameter("RadiusLength", shape[0]);
            system.setParameter("Width", shape[1]);
            system.setParameter("Height", shape[2]);
            break;
        default:
            break;
        }
    }
    else
        os::Printer::logf(ELL_WARNING, "Emitter [%s] has no shape values: the shape keeps its defaults", id);
    if (e.MaxParticles < 0)
        os::Printer::logf(ELL_WARNING, "Emitter [%s] has a negative maximum (%d): no particle is born", id,
                          e.MaxParticles);
    // A negative maximum is clamped before the cast, since −1 would become 4294967295 as an
    // unsigned number. The birth rate is zeroed along with it.
    system.setParameter<std::uint32_t>("MaxParticles",
                                       static_cast<std::uint32_t>(std::max(e.MaxParticles, 0)));
    system.setParameter("BirthRate", e.MaxParticles < 0 ? 0.0f : e.BirthRate);
    system.setParameter("Life", e.Life);
    system.setParameter("LifeVariation", e.LifeVariation);
    system.setParameter("TargetSize", e.TargetSize);
    system.setParameter("SizeVariation", e.SizeVariation);
    system.setParameter("SizeGrowthTime", e.SizeGrowthTime);
    system.setParameter("SizeFadeTime", e.SizeFadeTime);
    system.setParameter("Speed", e.Speed);
    system.setParameter("SpeedVariation", e.SpeedVariation);
    // Mode 1 needs four floats, a vector and then its variation. Mode 2 needs two, of which only
    // the second, the variation, is used.
    const float* direction = ps::recordValues(e.DirectionValues,
                                              e.DirectionMode == 1   ? 4
                                              : e.DirectionMode == 2 ? 2
                                                                     : 0,
                                              id, "direction values");
    if (!direction && (e.DirectionMode == 1 || e.DirectionMode == 2))
        os::Printer::logf(ELL_WARNING, "Emitter [%s] has no direction values: directions are random", id);
    // When mode 1 or 2 lacks its values, neither parameter is written and both keep what the
    // system gave them. Mode 0 writes a zero vector but leaves the variation alone.
    if (e.DirectionMode == 1 && direction)
    {
        system.setParameter("Direction", core::vector3d<float>(direction[0], direction[1], direction[2]));
        system.setParameter("DirectionVariation", direction[3]);
    }
    else if (e.DirectionMode == 2 && direction)
        system.setParameter("DirectionVariation", direction[1]);
    else if (e.DirectionMode == 0)
        system.setParameter("Direction", core::vector3d<float>(0, 0, 0));
    system.setParameter<std::int32_t>("AnimKeyMappingType", e.AnimKeyMappingType);
    system.setParameter("AnimOffset", e.AnimOffset);
    system.setParameter("AnimOffsetVariation", e.AnimOffsetVariation);
    system.setParameter("AnimLength", e.AnimLength);
    system.setParameter("AnimLengthVariation", e.AnimLengthVariation);
    // A stored 0 is replaced by 1, the neutral multiplier; other values pass unchanged, negative
    // ones included.
    system.setParameter("AnimScaleMultiplier", e.AnimScaleMultiplier == 0.0f ? 1.0f : e.AnimScaleMultiplier);
    system.setParameter("AnimScaleMultiplierVariation", e.AnimScaleMultiplierVariation);
    system.setParameter("SpinTime", e.SpinTime);
    system.setParameter("SpinVariation", e.SpinVariation);
    system.setParameter("SpinPhase", e.SpinPhase);
    system.setParameter("SpinPhaseVariation", e.SpinPhaseVariation);
    system.setParameter<std::int32_t>("SpinAxisType", e.SpinAxisType);
    const float* axis =
        ps::recordValues(e.SpinAxisValues, e.SpinAxisType == 1 ? 4 : 0, id, "spin-axis values");
    if (e.SpinAxisType == 1 && !axis)
        os::Printer::logf(ELL_WARNING, "Emitter [%s] has no spin-axis values: the axis is zero", id);
    if (e.SpinAxisType == 1 && axis)
    {
        system.setParameter("SpinAxis", core::vector3d<float>(axis[0], axis[1], axis[2]));
        system.setParameter("SpinAxisVariation", axis[3]);
    }
    else
    {
        // Unlike the direction, the axis is written in every case: other axis types and missing
        // values set it to zero instead of keeping the system's default.
        system.setParameter("SpinAxis", core::vector3d<float>(0, 0, 0));
        system.setParameter("SpinAxisVariation", 0.0f);
    }
}

void CParticleSystemSceneNode::initParticleSystem(video::IVideoDriver* driver, bool billboards)
{
    // The first successful call fixes the style: later calls return here, even with another value
    // of `billboards`.
    if (m_particleSystem || !m_emitter)
        return;
    m_particleSystem = ps::createSParticleSystem(billboards);
    copyRecord();
    m_billboard = billboards;
    // Stored before `useSharedBillboards`, which reads `m_driver` to prepare the shared buffers.
    m_driver = driver;
    Context& system = *m_particleSystem;
    if (billboards)
    {
        useSharedBillboards(std::max<long long>(m_emitter->MaxParticles, 0));
    }
    // Must follow the billboard branch, which sets `m_particleMesh`. For mesh copies this is the
    // mesh set so far, perhaps null, and `setParticleMesh` writes the parameter again.
    system.setParameter("RenderMesh", m_particleMesh.get());
    // Looked up once here, so that drawing and box queries in the base class need no search by
    // name.
    m_viewMatrix = system.getParameter<core::CMatrix4<float>>("ViewMatrix");
    m_boundingBox = system.getParameter<core::aabbox3d<float>>("BBox");
}

void CParticleSystemSceneNode::setParticleMesh(boost::intrusive_ptr<scene::CMeshBuffer> mesh)
{
    m_particleMesh = std::move(mesh);
    if (!m_particleSystem)
        return;
    // Only mesh copies need indices of their own, prepared for the emitter's maximum; billboards
    // keep the shared index buffer. This takes place only once the system exists, so a mesh-style
    // node should get its template after `initParticleSystem`: before that the mesh is merely
    // stored.
    if (!m_billboard && m_particleMesh && m_particleMesh->getVertexStreams())
    {
        ps::prepareCopyIndices(*m_particleSystem, m_driver, *m_particleMesh, m_meshIndices,
                               std::max(m_emitter->MaxParticles, 0));
        m_vertexAttributeMask = ps::PS_MESH_ATTRIBUTES;
    }
    m_particleSystem->setParameter("RenderMesh", m_particleMesh.get());
}

void CParticleSystemSceneNode::init()
{
    if (!m_particleSystem)
        return;
    Context& system = *m_particleSystem;
    if (!m_materials.empty())
    {
        ps::bindMaterialTracks(system, m_database, m_materials, m_animationBlock);
        // Tracks are bound for the whole material list, but the diffuse parameter and the render
        // material come from the first entry alone. The index is narrowed to the 16-bit id that
        // `render` passes on.
        m_diffuseParameterIndex = ps::diffuseColorParameter(m_materials[0].get());
        m_diffuseColorParameterId = static_cast<std::uint16_t>(m_diffuseParameterIndex);
        system.setParameter("RenderMaterial", m_materials[0]);
    }
    else
        os::Printer::logf(ELL_WARNING, "Emitter [%s] has no material: its particles are not drawn", getUID());
    // Comes last so the system starts with its material and tracks set; it also runs when there is
    // no material.
    m_particleSystem->init();
}

void CParticleSystemSceneNode::onAnimate(unsigned int timeMs)
{
    scene::ISceneNode::onAnimate(timeMs);
    if (!m_particleSystem)
        return;
    // Particles are emitted from the parent's place; a node without a parent emits from its own.
    const scene::ISceneNode* frame = getParent() ? getParent() : this;
    // Set again on each pass because the node's parent may have changed since the last one.
    m_particleSystem->setWorldMatrixPtr(&frame->getAbsoluteTransformation());
    m_lastAnimateTime = timeMs;
    // The system gets the absolute scene time in seconds, not the time since the last call: 2500
    // ms becomes about 2.5.
    m_particleSystem->update(static_cast<float>(timeMs) * 0.001f);
}

} // namespace collada
} // namespace vitrel
