/*
 * Composes a particle system for one emitter record, fills the system's named parameters from the
 * record and steps it with the scene time. initParticleSystem has to run first: init and onAnimate
 * return at once while there is no system. A mesh set before that is kept and handed over later,
 * but a non-billboard system gets its copy indices only from a setParticleMesh call made after
 * initParticleSystem. init then binds tracks and material and starts the models, and onAnimate
 * advances them.
 */
#include "engine/ps/CVitrelNewParticleSystemSceneNode.h"

#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SEmitter.h"
#include "engine/ps/PSBillboardGeometry.h"
#include "engine/ps/PSParticleSystems.h"
#include "engine/ps/PSNodeGeometry.h"
#include "engine/ps/PSNodeSupport.h"
#include "engine/scene/ECullingTypes.h"
#include "engine/scene/ESceneNodeRenderPass.h"

#include <cstdlib>
#include <string>

namespace vitrel
{
namespace collada
{

using ps::VNPSParticle;

namespace
{

using Context = ps::IParticleContext<VNPSParticle>;

/// A byte of the record into the low byte of its 32-bit parameter.
void setByte(Context& system, const char* name, std::uint8_t value)
{
    // Only the low byte is replaced and the upper 24 bits stay: 0x1234 with value 5 becomes
    // 0x1205. A name that is not registered, or is registered as another type, is skipped.
    if (std::int32_t* parameter = system.getParameter<std::int32_t>(name))
        *parameter = static_cast<std::int32_t>((static_cast<std::uint32_t>(*parameter) & ~0xFFu) | value);
}

void setVector(Context& system, const char* name, const float (&v)[3])
{
    // The registry compares exact types, so the three floats are packed into the vector type
    // before the call.
    system.setParameter(name, core::vector3d<float>(v[0], v[1], v[2]));
}

} // namespace

CVitrelNewParticleSystemSceneNode::CVitrelNewParticleSystemSceneNode(const CColladaDatabase& database,
                                                                     SVNPSEmitter* emitter,
                                                                     res::vector<res::String>* forceUIDs,
                                                                     CRootSceneNode* root)
    : CParticleSystemSceneNodeBase(database, emitter, forceUIDs, root)
{
    // The node stands in the root's list a second time, as the emitters of this kind always did:
    // each of its forces is bound, and acts, twice.
    if (root)
        root->addParticleSystem(this);
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    if (emitter)
    {
        // These flags are read once, here; copyRecord later tests the record's own bytes instead.
        m_sizeScale = emitter->SizeScaleOverLife != 0;
        m_speedScale = emitter->SpeedScaleOverLife != 0;
        m_spinScale = emitter->SpinScaleOverLife != 0;
        m_motionRandomScale = emitter->MotionRandomScaleOverLife != 0;
    }
}

// Needs both the system and the record, which initParticleSystem ensures. Values are matched by
// name and exact C++ type, so a parameter the composed system does not register is passed over
// silently, while a type mismatch is logged and the value dropped.
void CVitrelNewParticleSystemSceneNode::copyRecord()
{
    Context& system = *m_particleSystem;
    const SVNPSEmitter& e = *m_emitter;
    // The explicit template argument fixes the type tag to a 32-bit integer, whatever integer type
    // the record's field has.
    system.setParameter<std::int32_t>("EmitterType", e.EmitterType);
    // How many floats the shape needs; an unknown type asks for none.
    const std::uint32_t dimensions = e.EmitterType == 0   ? 3
                                     : e.EmitterType == 1 ? 1
                                     : e.EmitterType == 2 ? 2
                                                          : 0;
    if (const float* d = ps::recordValues(e.ShapeDimensions, dimensions, getUID(), "shape dimensions"))
    {
        // The same position can feed different parameters: for type 2, dimensions {4, 9} give
        // RadiusLength 4 and Height 9, and Width keeps its default.
        switch (e.EmitterType)
        {
        case 0:
            system.setParameter("RadiusLength", d[0]);
            system.setParameter("Width", d[1]);
            system.setParameter("Height", d[2]);
            break;
        case 1:
            system.setParameter("RadiusLength", d[0]);
            break;
        case 2:
            system.setParameter("RadiusLength", d[0]);
            system.setParameter("Height", d[1]);
            break;
        default:
            break;
        }
    }
    else
        os::Printer::logf(ELL_WARNING, "Emitter [%s] has no shape dimensions: the shape keeps its defaults",
                          getUID());
    system.setParameter("BirthRate", e.BirthRate);
    system.setParameter("BirthRateVariation", e.BirthRateVariation);
    system.setParameter<std::int32_t>("MaxParticles", e.MaxParticles);
    system.setParameter<std::int32_t>("MaxParticlesVariation", e.MaxParticlesVariation);
    system.setParameter("Life", e.Life);
    system.setParameter("LifeVariation", e.LifeVariation);
    system.setParameter("TargetSize", e.TargetSize);
    system.setParameter("SizeVariation", e.SizeVariation);
    // A constant scale is copied only when its over-life byte is 0; otherwise the system's own
    // value stays and init looks for a track. Speed, spin and random motion follow the same
    // pattern.
    if (e.SizeScaleOverLife == 0)
        system.setParameter("SizeScale", e.SizeScale);
    setByte(system, "SizeScaleOverLife", e.SizeScaleOverLife);
    system.setParameter("Speed", e.Speed);
    system.setParameter("SpeedVariation", e.SpeedVariation);
    if (e.SpeedScaleOverLife == 0)
        system.setParameter("SpeedScale", e.SpeedScale);
    setByte(system, "SpeedScaleOverLife", e.SpeedScaleOverLife);
    setVector(system, "Direction", e.Direction);
    setVector(system, "DirectionVariation", e.DirectionVariation);
    setByte(system, "StartAngleType", e.StartAngleType);
    setByte(system, "SpinKeepAlignedToMotion", e.SpinKeepAlignedToMotion);
    system.setParameter("SpinPhase", e.SpinPhase);
    system.setParameter("SpinPhaseVariation", e.SpinPhaseVariation);
    system.setParameter("SpinTime", e.SpinTime);
    system.setParameter("SpinVariation", e.SpinVariation);
    if (e.SpinScaleOverLife == 0)
        system.setParameter("SpinScale", e.SpinScale);
    setByte(system, "SpinScaleOverLife", e.SpinScaleOverLife);
    setByte(system, "SpinAxisType", e.SpinAxisType);
    setVector(system, "SpinAxis", e.SpinAxis);
    setVector(system, "SpinAxisVariation", e.SpinAxisVariation);
    setVector(system, "SpinPivotPoint", e.SpinPivotPoint);
    system.setParameter("MotionRandom", e.MotionRandom);
    system.setParameter("MotionRandomVariation", e.MotionRandomVariation);
    if (e.MotionRandomScaleOverLife == 0)
        system.setParameter("MotionRandomScale", e.MotionRandomScale);
    setByte(system, "MotionRandomScaleOverLife", e.MotionRandomScaleOverLife);
    // One record byte feeds both subdivision parameters, so a value of 4 puts 4 into each.
    setByte(system, "TextureSubDiviseH", e.TextureSubDivise);
    setByte(system, "TextureSubDiviseV", e.TextureSubDivise);
    setByte(system, "TextureSubDiviseRandomPick", e.TextureSubDiviseRandomPick);
}

void CVitrelNewParticleSystemSceneNode::initParticleSystem(video::IVideoDriver* driver, bool billboards)
{
    // A second call changes nothing, so pointers cached from the first system stay valid.
    if (m_particleSystem || !m_emitter)
        return;
    m_particleSystem = ps::createVNPSParticleSystem(billboards);
    copyRecord();
    m_billboard = billboards;
    m_driver = driver;
    Context& system = *m_particleSystem;
    // A negative maximum counts as 0 and the variation counts by magnitude: 100 with -20 prepares
    // 120 particles, -5 with 20 prepares 20. The sum is done in 64 bits so that it cannot
    // overflow.
    if (billboards)
    {
        // Room for the maximum and its whole variation; a system holding more grows the indices
        // when it draws.
        useSharedBillboards(std::max<long long>(m_emitter->MaxParticles, 0) +
                            std::llabs(static_cast<long long>(m_emitter->MaxParticlesVariation)));
    }
    // The system receives a raw pointer, possibly null; the node's m_particleMesh is what keeps
    // the mesh alive.
    system.setParameter("RenderMesh", m_particleMesh.get());
    // These point straight at variables inside the system and are null when the composed models
    // register no such name and type, so test them before use.
    m_viewMatrix = system.getParameter<core::CMatrix4<float>>("ViewMatrix");
    m_viewRotMatrix = system.getParameter<core::CMatrix4<float>>("ViewRotMatrix");
    m_boundingBox = system.getParameter<core::aabbox3d<float>>("BBox");
    // The system reads the node's matrix through this pointer, so a later move of the node needs
    // no further call.
    m_particleSystem->setWorldMatrixPtr(&getAbsoluteTransformation());
}

void CVitrelNewParticleSystemSceneNode::setParticleMesh(boost::intrusive_ptr<scene::CMeshBuffer> mesh)
{
    m_particleMesh = std::move(mesh);
    if (!m_particleSystem)
        return;
    // Replacing m_particleMesh may have released the old mesh, so the system's raw pointer must be
    // refreshed before anything draws.
    m_particleSystem->setParameter("RenderMesh", m_particleMesh.get());
    if (m_billboard || !m_particleMesh || !m_particleMesh->getVertexStreams())
        return;
    // A generic system draws copies of the mesh with vertex memory of the mesh's attributes, over
    // indices of its own.
    m_vertexAttributeMask = m_particleMesh->getVertexStreams()->getAttributeMask();
    // The same capacity rule as for billboards. m_emitter needs no test here, because a system is
    // only ever created with a record.
    const std::int64_t wanted = std::max<std::int64_t>(m_emitter->MaxParticles, 0) +
                                std::llabs(static_cast<long long>(m_emitter->MaxParticlesVariation));
    ps::prepareCopyIndices(*m_particleSystem, m_driver, *m_particleMesh, m_meshIndices, wanted);
}

void CVitrelNewParticleSystemSceneNode::init()
{
    if (!m_particleSystem)
        return;
    Context& system = *m_particleSystem;
    if (!m_materials.empty())
        ps::bindMaterialTracks(system, m_database, m_materials, m_animationBlock);
    // Each row pairs the suffix of an animation id with the parameter that takes its track.
    static const char* const ScaleAnimations[4][2] = {{"_particle_size_scale", "SizeScaleTrack"},
                                                      {"_particle_speed_scale", "SpeedScaleTrack"},
                                                      {"_spin_scale", "SpinScaleTrack"},
                                                      {"_motion_random_scale", "MotionRandomScaleTrack"}};
    for (const auto& pair : ScaleAnimations)
    {
        // For an emitter with id "smoke" the third row looks up "smoke_spin_scale". When no such
        // animation exists, the track parameter is left as it was.
        const std::string id = std::string(getUID()) + pair[0];
        if (const SAnimation* animation = m_database.getAnimation(id.c_str()))
            system.setParameter(pair[1], ps::animationRef(animation));
    }
    if (!m_materials.empty())
    {
        m_diffuseColorParameterId = ps::diffuseColorParameter(m_materials[0].get());
        // The smart pointer itself is passed, unlike the mesh, because the stored type must match
        // the registered one exactly.
        system.setParameter("RenderMaterial", m_materials[0]);
    }
    else
        os::Printer::logf(ELL_WARNING, "Emitter [%s] has no material: its particles are not drawn", getUID());
    // Comes last so that the models start with tracks and material in place. It also reseeds the
    // generator and sets the clock to 0.
    m_particleSystem->init();
}

void CVitrelNewParticleSystemSceneNode::onAnimate(unsigned int timeMs)
{
    scene::ISceneNode::onAnimate(timeMs);
    if (!m_particleSystem)
        return;
    // Written before the step, so the models work with the current camera in this update.
    if (m_viewRotMatrix)
        *m_viewRotMatrix = ps::activeViewMatrix(getSceneManager());
    // Milliseconds become seconds: 1500 gives 1.5. A time earlier than the previous one makes
    // update restart the system, and an equal time gives a step of 0.
    m_particleSystem->update(static_cast<float>(timeMs) * 0.001f);
}

} // namespace collada
} // namespace vitrel
