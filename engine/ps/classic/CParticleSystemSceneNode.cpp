/*
 * Runs a particle system as a scene node. Each update asks the emitter for new records, copies
 * them into the node's own array, passes the array through the affectors in the order they were
 * added, then moves the survivors, removes the expired and rebuilds the bounding box. The node
 * holds a counted reference to its emitter and to each affector, while the create methods only
 * build objects and attach nothing. Reading attributes builds a new emitter and new affectors;
 * cloning copies the emitter but shares the affectors.
 */
#include "engine/ps/classic/CParticleSystemSceneNode.h"

#include "engine/io/IAttributes.h"
#include "engine/core/vitrelMath.h"
#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "engine/ps/classic/CParticleAnimatedMeshSceneNodeEmitter.h"
#include "engine/ps/classic/CParticleAttractionAffector.h"
#include "engine/ps/classic/CParticleBoxEmitter.h"
#include "engine/ps/classic/CParticleCylinderEmitter.h"
#include "engine/ps/classic/CParticleFadeOutAffector.h"
#include "engine/ps/classic/CParticleGravityAffector.h"
#include "engine/ps/classic/CParticleMeshEmitter.h"
#include "engine/ps/classic/CParticlePointEmitter.h"
#include "engine/ps/classic/CParticleRingEmitter.h"
#include "engine/ps/classic/CParticleRotationAffector.h"
#include "engine/ps/classic/CParticleSizeAffector.h"
#include "engine/ps/classic/CParticleSphereEmitter.h"
#include "engine/ps/classic/CParticleSpinAffector.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"

#include <cmath>
#include <cstring>

namespace vitrel
{
namespace scene
{

namespace
{

// These three serve as starting values for the emitters that deserializeAttributes builds before
// their own attributes are read.
const core::vector3d<float> DefaultDirection(0, 0.03f, 0);
const video::SColor OpaqueBlack(0, 0, 0, 255);
const video::SColor OpaqueWhite(255, 255, 255, 255);

/// Euler radians of a quaternion: its degrees brought into [0, 360), then converted.
core::vector3d<float> eulerRadians(const core::quaternion& rotation)
{
    core::vector3d<float> degrees;
    rotation.toEulerDegree(degrees);
    float* const components[] = {&degrees.X, &degrees.Y, &degrees.Z};
    for (float* c : components)
    {
        *c = std::fmod(*c, 360.0f);
        // fmod keeps the sign of its operand, so a negative remainder needs one more turn: -450
        // gives -90, then 270, which is about 4.712 radians.
        if (*c < 0)
            *c += 360.0f;
        *c *= core::DEGTORAD;
    }
    return degrees;
}

} // namespace

// The unnamed flag is ignored. The rotation arrives as three Euler angles and is stored as a
// quaternion, which is why clone has to convert it back before calling this.
CParticleSystemSceneNode::CParticleSystemSceneNode(bool, int id, const core::vector3d<float>& position,
                                                   const core::vector3d<float>& rotation,
                                                   const core::vector3d<float>& scale)
    : IParticleSystemSceneNode(id, position, core::quaternion(rotation.X, rotation.Y, rotation.Z), scale)
{
}

CParticleSystemSceneNode::~CParticleSystemSceneNode()
{
    // Gives up the node's own references; an emitter or affector that is also held elsewhere lives
    // on.
    if (m_emitter)
        m_emitter->drop();
    removeAllAffectors();
}

void CParticleSystemSceneNode::setEmitter(IParticleEmitter* emitter)
{
    // The new emitter is grabbed before the old one is dropped, so passing the emitter already
    // held cannot bring its count to zero in between. Null just detaches the present one.
    if (emitter)
        emitter->grab();
    if (m_emitter)
        m_emitter->drop();
    m_emitter = emitter;
}

void CParticleSystemSceneNode::addAffector(IParticleAffector* affector)
{
    // Null is ignored. There is no test for duplicates: an affector added twice holds two
    // references and runs twice in each update.
    if (!affector)
        return;
    affector->grab();
    m_affectors.push_back(affector);
}

void CParticleSystemSceneNode::removeAllAffectors()
{
    for (IParticleAffector* affector : m_affectors)
        affector->drop();
    // The entries are dangling once their references are dropped, so the list is emptied straight
    // away.
    m_affectors.clear();
}

// The index is ignored, as the node has a single material. The result refers to the member itself,
// so a caller can replace the material through it.
boost::intrusive_ptr<video::CMaterial>& CParticleSystemSceneNode::getMaterial(unsigned int)
{
    return m_material;
}

// This and the other create methods return an object carrying its first reference, which belongs
// to the caller. To use it, pass it to setEmitter or addAffector, which take a reference of their
// own, and then drop it, as clone does with its emitter copy.
IParticleAnimatedMeshSceneNodeEmitter* CParticleSystemSceneNode::createAnimatedMeshSceneNodeEmitter(
    IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3d<float>& direction,
    float normalDirectionModifier, std::int32_t mbNumber, bool everyMeshVertex,
    std::uint32_t minParticlesPerSecond, std::uint32_t maxParticlesPerSecond,
    const video::SColor& minStartColor, const video::SColor& maxStartColor, std::uint32_t minLifeTime,
    std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
{
    return new CParticleAnimatedMeshSceneNodeEmitter(
        node, useNormalDirection, direction, normalDirectionModifier, mbNumber, everyMeshVertex,
        minParticlesPerSecond, maxParticlesPerSecond, minStartColor, maxStartColor, minLifeTime, maxLifeTime,
        maxAngleDegrees);
}

IParticleBoxEmitter* CParticleSystemSceneNode::createBoxEmitter(
    const core::aabbox3d<float>& box, const core::vector3d<float>& direction,
    std::uint32_t minParticlesPerSecond, std::uint32_t maxParticlesPerSecond,
    const video::SColor& minStartColor, const video::SColor& maxStartColor, std::uint32_t minLifeTime,
    std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
{
    return new CParticleBoxEmitter(box, direction, minParticlesPerSecond, maxParticlesPerSecond,
                                   minStartColor, maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees);
}

IParticleCylinderEmitter* CParticleSystemSceneNode::createCylinderEmitter(
    const core::vector3d<float>& center, float radius, const core::vector3d<float>& normal, float length,
    bool outlineOnly, const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
    std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
    const video::SColor& maxStartColor, std::uint32_t minLifeTime, std::uint32_t maxLifeTime,
    std::int32_t maxAngleDegrees)
{
    return new CParticleCylinderEmitter(center, radius, normal, length, outlineOnly, direction,
                                        minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                                        maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees);
}

IParticleMeshEmitter* CParticleSystemSceneNode::createMeshEmitter(
    const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection,
    const core::vector3d<float>& direction, float normalDirectionModifier, std::int32_t mbNumber,
    bool everyMeshVertex, std::uint32_t minParticlesPerSecond, std::uint32_t maxParticlesPerSecond,
    const video::SColor& minStartColor, const video::SColor& maxStartColor, std::uint32_t minLifeTime,
    std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
{
    return new CParticleMeshEmitter(mesh, useNormalDirection, direction, normalDirectionModifier, mbNumber,
                                    everyMeshVertex, minParticlesPerSecond, maxParticlesPerSecond,
                                    minStartColor, maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees);
}

// Returns the plain emitter interface, unlike the other emitter methods: a point has no shape
// settings, just the common ones.
IParticleEmitter* CParticleSystemSceneNode::createPointEmitter(
    const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
    std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
    const video::SColor& maxStartColor, std::uint32_t minLifeTime, std::uint32_t maxLifeTime,
    std::int32_t maxAngleDegrees)
{
    return new CParticlePointEmitter(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                                     maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees);
}

IParticleRingEmitter* CParticleSystemSceneNode::createRingEmitter(
    const core::vector3d<float>& center, float radius, float ringThickness,
    const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
    std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
    const video::SColor& maxStartColor, std::uint32_t minLifeTime, std::uint32_t maxLifeTime,
    std::int32_t maxAngleDegrees)
{
    return new CParticleRingEmitter(center, radius, ringThickness, direction, minParticlesPerSecond,
                                    maxParticlesPerSecond, minStartColor, maxStartColor, minLifeTime,
                                    maxLifeTime, maxAngleDegrees);
}

IParticleSphereEmitter* CParticleSystemSceneNode::createSphereEmitter(
    const core::vector3d<float>& center, float radius, const core::vector3d<float>& direction,
    std::uint32_t minParticlesPerSecond, std::uint32_t maxParticlesPerSecond,
    const video::SColor& minStartColor, const video::SColor& maxStartColor, std::uint32_t minLifeTime,
    std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
{
    return new CParticleSphereEmitter(center, radius, direction, minParticlesPerSecond, maxParticlesPerSecond,
                                      minStartColor, maxStartColor, minLifeTime, maxLifeTime,
                                      maxAngleDegrees);
}

IParticleAttractionAffector*
CParticleSystemSceneNode::createAttractionAffector(const core::vector3d<float>& point, float speed,
                                                   bool attract, bool affectX, bool affectY, bool affectZ)
{
    return new CParticleAttractionAffector(point, speed, attract, affectX, affectY, affectZ);
}

IParticleFadeOutAffector*
CParticleSystemSceneNode::createFadeOutParticleAffector(const video::SColor& targetColor,
                                                        std::uint32_t fadeOutTime)
{
    return new CParticleFadeOutAffector(targetColor, fadeOutTime);
}

IParticleGravityAffector*
CParticleSystemSceneNode::createGravityAffector(const core::vector3d<float>& gravity,
                                                std::uint32_t timeForceLost)
{
    return new CParticleGravityAffector(gravity, timeForceLost);
}

IParticleRotationAffector*
CParticleSystemSceneNode::createRotationAffector(const core::vector3d<float>& speed,
                                                 const core::vector3d<float>& pivotPoint)
{
    return new CParticleRotationAffector(speed, pivotPoint);
}

IParticleSizeAffector* CParticleSystemSceneNode::createSizeAffector(float targetSize, float variation,
                                                                    std::uint32_t growForTime,
                                                                    std::uint32_t fadeForTime)
{
    return new CParticleSizeAffector(targetSize, variation, growForTime, fadeForTime);
}

IParticleSpinAffector* CParticleSystemSceneNode::createSpinAffector(std::uint32_t spinTime, float variation)
{
    return new CParticleSpinAffector(spinTime, variation);
}

bool CParticleSystemSceneNode::onRegisterSceneNode()
{
    // A node without particles is not registered for drawing, yet the result is true either way.
    // The material passed is the one held at this moment.
    if (!m_particles.empty() && m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, m_material, reinterpret_cast<void*>(1),
                                                 ESNRP_AUTOMATIC, nullptr, 0x7FFFFFFF);
    return true;
}

void CParticleSystemSceneNode::onAnimate(unsigned int timeMs)
{
    ISceneNode::onAnimate(timeMs);
    // Particle time is read from os::Timer and not from `timeMs`. While that timer is stopped no
    // update runs, so nothing is emitted, moved or expired.
    if (!os::Timer::isStopped())
        update(os::Timer::getTime());
}

// Appends copies of the emitted records and then transforms just those, starting at the old end of
// the array. Records already there were transformed when they arrived and must not be transformed
// again.
void CParticleSystemSceneNode::adopt(const SParticle* emitted, std::uint32_t count)
{
    const std::size_t first = m_particles.size();
    // Relies on the array holding at most MaxParticles, since the unsigned subtraction would wrap
    // otherwise. The cut on the next line keeps that true: with room for 3 and 5 emitted, the
    // first 3 are taken and the rest discarded.
    const std::size_t room = MaxParticles - first;
    const std::size_t added = count >= room ? room : count;
    m_particles.insert(m_particles.end(), emitted, emitted + added);
    const float* M = m_absoluteTransformation.M;
    for (std::size_t i = first; i < m_particles.size(); ++i)
    {
        SParticle& p = m_particles[i];
        // A copy is needed because each new component is computed from all three old ones.
        const core::vector3d<float> v = p.startVelocity;
        // Just the 3x3 part of the matrix is applied: a velocity has a direction and a length but
        // no place, so the translation in M[12] to M[14] must stay out.
        p.startVelocity =
            core::vector3d<float>(v.X * M[0] + v.Y * M[4] + v.Z * M[8], v.X * M[1] + v.Y * M[5] + v.Z * M[9],
                                  v.X * M[2] + v.Y * M[6] + v.Z * M[10]);
        // Global particles are stored in world space and stay behind when the node moves. The
        // others remain in the node's space and follow it.
        if (m_particlesAreGlobal)
        {
            const core::vector3d<float> q = p.position;
            p.position = core::vector3d<float>(q.X * M[0] + q.Y * M[4] + q.Z * M[8] + M[12],
                                               q.X * M[1] + q.Y * M[5] + q.Z * M[9] + M[13],
                                               q.X * M[2] + q.Y * M[6] + q.Z * M[10] + M[14]);
        }
    }
}

// Advances the whole system to `now`. The order matters: new records must be in the array before
// the affectors run, and the affectors must run before positions are moved and the box is built
// from them.
void CParticleSystemSceneNode::update(std::uint32_t now)
{
    // 0 means that the clock has not started. The first call just records the time; otherwise the
    // span since time 0 would be emitted in one burst.
    if (m_lastEmitTime == 0)
    {
        m_lastEmitTime = now;
        return;
    }
    const std::uint32_t elapsed = now - m_lastEmitTime;
    // Stored even when nothing is emitted below, so the time a node spends hidden is not made up
    // for when it reappears.
    m_lastEmitTime = now;

    // Hiding the node or setting a maximum rate of 0 stops new particles; those already alive go
    // on being affected, moved and expired.
    if (m_emitter && isVisible() && m_emitter->getMaxParticlesPerSecond() != 0)
    {
        SParticle* emitted = nullptr;
        const std::uint32_t count = m_emitter->emitt(now, elapsed, emitted);
        // The records are copied at once and the array is not freed here, so it has to stay valid
        // just until adopt returns.
        if (count != 0 && emitted)
            adopt(emitted, count);
    }
    // With no particles the affectors are not called and the box keeps its last extent.
    if (m_particles.empty())
        return;

    const std::uint32_t count = static_cast<std::uint32_t>(m_particles.size());
    // Affectors edit the records in place and cannot add or remove any. Each sees the results of
    // those before it, so the order of adding counts. They get the same `now` as the emitter
    // because the size and spin affectors recognise newborn particles by it.
    for (IParticleAffector* affector : m_affectors)
        affector->affect(now, m_particles.data(), count);

    // The box starts as a single point, which therefore stays inside it wherever the particles
    // are: the node's own place for global particles, the origin of its space for the others.
    m_box.reset(m_particlesAreGlobal ? m_absoluteTransformation.getTranslation()
                                     : core::vector3d<float>(0, 0, 0));
    // Expired records leave; the survivors keep their order.
    const float step = static_cast<float>(elapsed);
    // Compacts the array in one pass. With A, B, C, D and B expired, C moves to slot 1, D to slot
    // 2 and `kept` ends at 3. As `kept` is never ahead of `i`, no unvisited record is overwritten.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_particles.size(); ++i)
    {
        SParticle& p = m_particles[i];
        // The end time itself still counts as alive: a particle ending at 5000 survives an update
        // at 5000 and goes at 5001.
        if (now > p.endTime)
            continue;
        // Velocities are per millisecond: 0.03 over a step of 16 ms moves a particle by 0.48.
        // Newborn particles take the full step too.
        p.position += p.velocity * step;
        m_box.addInternalPoint(p.position);
        if (kept != i)
            m_particles[kept] = p;
        ++kept;
    }
    m_particles.resize(kept);

    // So far the box encloses just the particle centres. It is widened on all axes by half the
    // larger side: a size of 4 by 10 gives a margin of 5.
    const float m =
        0.5f * (m_particleSize.Width > m_particleSize.Height ? m_particleSize.Width : m_particleSize.Height);
    m_box.MinEdge -= core::vector3d<float>(m, m, m);
    m_box.MaxEdge += core::vector3d<float>(m, m, m);

    // The box is kept in the node's own space, so one built from world positions has to be taken
    // back through the inverse transformation.
    if (m_particlesAreGlobal)
    {
        // A singular transformation has the zero matrix as inverse: the box collapses to the origin.
        const core::CMatrix4<float> inverse(m_absoluteTransformation,
                                            core::CMatrix4<float>::EM4CONST_INVERSE);
        inverse.transformBox(m_box);
    }
}

// The order of writing is the format: an "Emitter" entry is followed by the emitter's attributes,
// and each "Affector" entry by that affector's. deserializeAttributes walks them by index and
// depends on it.
void CParticleSystemSceneNode::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addBool("GlobalParticles", m_particlesAreGlobal, false);
    out->addFloat("ParticleWidth", m_particleSize.Width, false);
    out->addFloat("ParticleHeight", m_particleSize.Height, false);
    // 7 is written when there is no emitter; the emitter kinds that clone handles are 0 to 6.
    out->addEnum("Emitter", m_emitter ? m_emitter->getType() : 7, ParticleEmitterTypeNames, false);
    if (m_emitter)
        m_emitter->serializeAttributes(out, options);
    for (IParticleAffector* affector : m_affectors)
    {
        out->addEnum("Affector", affector->getType(), ParticleAffectorTypeNames, false);
        affector->serializeAttributes(out, nullptr);
    }
    // Adds one more entry of kind 0 after the real ones. When read back, that kind builds no
    // affector and is passed over.
    if (options && (options->Flags & 2) != 0)
        out->addEnum("Affector", 0, ParticleAffectorTypeNames, false);
}

void CParticleSystemSceneNode::deserializeAttributes(io::IAttributes* in,
                                                     io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    ISceneNode::deserializeAttributes(in, options);
    m_particlesAreGlobal = in->getBool("GlobalParticles");
    m_particleSize.Width = in->getFloat("ParticleWidth");
    m_particleSize.Height = in->getFloat("ParticleHeight");
    // Without an "Emitter" entry the node keeps its present emitter and affectors; just the
    // settings read above have changed.
    if (in->findAttribute("Emitter") == -1)
        return;

    setEmitter(nullptr);
    IParticleEmitter* emitter = nullptr;
    // Kinds 0 and 2 are built here. Any other value, including the 7 written for none, leaves the
    // node without an emitter, and reading goes on with the affectors.
    switch (in->getEnum("Emitter", ParticleEmitterTypeNames))
    {
    case 0:
        emitter = new CParticlePointEmitter(DefaultDirection, 5, 10, OpaqueBlack, OpaqueWhite, 2000, 4000, 0);
        break;
    case 2:
        emitter = new CParticleBoxEmitter(core::aabbox3d<float>(-10, 0, -10, 5, 30, 10), DefaultDirection, 5,
                                          10, OpaqueBlack, OpaqueWhite, 2000, 4000, 0);
        break;
    default:
        break;
    }
    // Assigned directly and not through setEmitter: the reference the object was created with
    // becomes the node's, so a further grab would leave one too many. The old emitter was already
    // released above.
    m_emitter = emitter;

    // The affectors follow the emitter's last attribute; without an emitter reading starts at 1.
    int index = m_emitter ? m_emitter->deserializeAttributes(0, in, nullptr) + 1 : 1;
    removeAllAffectors();
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    while (index >= 0 && static_cast<unsigned int>(index) < in->getAttributeCount())
    {
        const char* name = in->getAttributeName(index);
        // The first entry that is not an "Affector" ends the list.
        if (!name || std::strcmp(name, "Affector") != 0)
            break;
        const int kind = in->getEnum(index, ParticleAffectorTypeNames);
        // Steps onto the affector's first own attribute, and also moves the loop on when the kind
        // builds nothing. With a size entry at 9, its four attributes are read from 10 to 13 and
        // the next entry is expected at 14.
        ++index;
        IParticleAffector* affector = nullptr;
        // The constructor arguments are defaults; the size and spin affectors keep them for
        // attributes they do not find.
        switch (kind)
        {
        case 2:
            affector = new CParticleFadeOutAffector(video::SColor(0), 1000);
            break;
        case 3:
            affector = new CParticleGravityAffector(core::vector3d<float>(0, -0.03f, 0), 1000);
            break;
        case 5:
            affector = new CParticleSizeAffector(1.0f, 0, 1000, 0);
            break;
        case 6:
            affector = new CParticleSpinAffector(1000, 0);
            break;
        default:
            break;
        }
        if (!affector)
            continue;
        index = affector->deserializeAttributes(index, in, options);
        addAffector(affector);
        // addAffector took a reference of its own, so the one from creation is given up and the
        // node is left as the sole holder.
        affector->drop();
    }
}

ISceneNode* CParticleSystemSceneNode::clone()
{
    auto* node =
        new CParticleSystemSceneNode(true, getID(), getPosition(), eulerRadians(getRotation()), getScale());
    node->cloneMembers(this);
    // The copy gets its own clone of the material, whereas the affectors below are shared: both
    // nodes refer to the same objects, and a setting changed on one affector shows in both
    // systems.
    if (m_material)
        node->m_material = m_material->clone();
    for (IParticleAffector* affector : m_affectors)
        node->addAffector(affector);
    node->m_particleSize = m_particleSize;
    // If the original has already started, the copy skips the call that merely starts the clock,
    // and its first update covers the time since the original's last one.
    node->m_lastEmitTime = m_lastEmitTime;
    node->m_particlesAreGlobal = m_particlesAreGlobal;

    // The settings are read back through the class of the emitter's kind; an emitter of another
    // class that answers a known kind (the interface's default kind is 0) is not copied.
    IParticleEmitter* copy = nullptr;
    if (m_emitter)
    {
        IParticleEmitter* e = m_emitter;
        switch (e->getType())
        {
        case 0:
        {
            auto* p = dynamic_cast<CParticlePointEmitter*>(e);
            // Leaving the switch here keeps `copy` null, which is what the warning after the
            // switch looks for. The other cases do the same.
            if (!p)
                break;
            copy = createPointEmitter(p->getDirection(), p->getMinParticlesPerSecond(),
                                      p->getMaxParticlesPerSecond(), p->getMinStartColor(),
                                      p->getMaxStartColor(), p->getMinLifeTime(), p->getMaxLifeTime(),
                                      p->getMaxAngleDegrees());
            break;
        }
        case 1:
        {
            auto* a = dynamic_cast<CParticleAnimatedMeshSceneNodeEmitter*>(e);
            if (!a)
                break;
            // The scene node pointer is handed on as it is, so both emitters work from the same
            // animated mesh node.
            copy = createAnimatedMeshSceneNodeEmitter(
                a->getAnimatedMeshSceneNode(), a->getUseNormalDirection(), a->getDirection(),
                a->getNormalDirectionModifier(), a->getMBNumber(), a->getEveryMeshVertex(),
                a->getMinParticlesPerSecond(), a->getMaxParticlesPerSecond(), a->getMinStartColor(),
                a->getMaxStartColor(), a->getMinLifeTime(), a->getMaxLifeTime(), a->getMaxAngleDegrees());
            break;
        }
        case 2:
        {
            auto* b = dynamic_cast<CParticleBoxEmitter*>(e);
            if (!b)
                break;
            copy =
                createBoxEmitter(b->getBox(), b->getDirection(), b->getMinParticlesPerSecond(),
                                 b->getMaxParticlesPerSecond(), b->getMinStartColor(), b->getMaxStartColor(),
                                 b->getMinLifeTime(), b->getMaxLifeTime(), b->getMaxAngleDegrees());
            break;
        }
        case 3:
        {
            auto* c = dynamic_cast<CParticleCylinderEmitter*>(e);
            if (!c)
                break;
            copy = createCylinderEmitter(c->getCenter(), c->getRadius(), c->getNormal(), c->getLength(),
                                         c->getOutlineOnly(), c->getDirection(),
                                         c->getMinParticlesPerSecond(), c->getMaxParticlesPerSecond(),
                                         c->getMinStartColor(), c->getMaxStartColor(), c->getMinLifeTime(),
                                         c->getMaxLifeTime(), c->getMaxAngleDegrees());
            break;
        }
        case 4:
        {
            auto* m = dynamic_cast<CParticleMeshEmitter*>(e);
            if (!m)
                break;
            // The mesh is likewise passed by pointer and shared by both emitters.
            copy = createMeshEmitter(
                m->getMesh(), m->getUseNormalDirection(), m->getDirection(), m->getNormalDirectionModifier(),
                m->getMBNumber(), m->getEveryMeshVertex(), m->getMinParticlesPerSecond(),
                m->getMaxParticlesPerSecond(), m->getMinStartColor(), m->getMaxStartColor(),
                m->getMinLifeTime(), m->getMaxLifeTime(), m->getMaxAngleDegrees());
            break;
        }
        case 5:
        {
            auto* r = dynamic_cast<CParticleRingEmitter*>(e);
            if (!r)
                break;
            copy = createRingEmitter(r->getCenter(), r->getRadius(), r->getRingThickness(), r->getDirection(),
                                     r->getMinParticlesPerSecond(), r->getMaxParticlesPerSecond(),
                                     r->getMinStartColor(), r->getMaxStartColor(), r->getMinLifeTime(),
                                     r->getMaxLifeTime(), r->getMaxAngleDegrees());
            break;
        }
        case 6:
        {
            auto* s = dynamic_cast<CParticleSphereEmitter*>(e);
            if (!s)
                break;
            copy = createSphereEmitter(s->getCenter(), s->getRadius(), s->getDirection(),
                                       s->getMinParticlesPerSecond(), s->getMaxParticlesPerSecond(),
                                       s->getMinStartColor(), s->getMaxStartColor(), s->getMinLifeTime(),
                                       s->getMaxLifeTime(), s->getMaxAngleDegrees());
            break;
        }
        default:
            break;
        }
        // The range test keeps the index inside the name table. It also means that an emitter of a
        // kind outside 0 to 6 is left out without a warning.
        if (!copy && e->getType() >= 0 && e->getType() <= 6)
            os::Printer::logf(ELL_WARNING,
                              "Particle system clone: its %s emitter is of another class and is not copied",
                              ParticleEmitterTypeNames[e->getType()]);
    }
    if (copy)
    {
        // setEmitter takes the node's reference, after which the one from creation is dropped.
        // When nothing was copied, the new node has its affectors but no emitter from here.
        node->setEmitter(copy);
        copy->drop();
    }
    // The node is returned with the reference it was created with, which passes to the caller.
    return node;
}

} // namespace scene
} // namespace vitrel
