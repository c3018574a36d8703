/*
 * Simulates a particle system as a scene node and draws each particle as a textured quad. Every
 * tick of a visible node passes through doParticleSystem, which steps the start delay, lifetime
 * and restart clocks, lets the emitter append particles, runs the affectors, moves or removes
 * particles and rebuilds the bounding box. render then turns the particle array into vertices in a
 * dynamic buffer that reallocateBuffers keeps large enough. The node holds references to one
 * emitter and a list of affectors, built by code, read from a binary record by Deserialize or
 * rebuilt by clone. Init needs a scene manager with a video driver and has to run before anything
 * can be drawn.
 */
#include "game/fx/CFpsParticleSystemSceneNode.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/CCustomResFactory.h"
#include "game/fx/CFpsParticleAttractionAffector.h"
#include "game/fx/CFpsParticleBoxEmitter.h"
#include "game/fx/CFpsParticleFadeOutAffector.h"
#include "game/fx/CFpsParticleGravityAffector.h"
#include "game/fx/CFpsParticleRotationAffector.h"
#include "game/fx/CFpsParticleSizeAffector.h"
#include "game/fx/CFpsParticleSpinAffector.h"
#include "game/fx/FpsParticleRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

using namespace vitrel;
using core::vector3d;

// Static, so one flag holds every particle system at once, on top of each node's own m_bPaused.
bool CFpsParticleSystemSceneNode::m_bInterrupt = false;

namespace
{

/// Bytes of each affector kind's record, by type code (0 and 7 on: no record).
vitrel::s32 AffectorRecordSize(vitrel::s32 type)
{
    // CheckRecord steps over affector records by these sizes, so each has to equal the bytes that
    // the affector's Deserialize reads. If one changes alone, the check and the real read drift
    // apart and later bytes are taken for the wrong fields.
    switch (type)
    {
    case EFPAT_ATTRACT:
        return 20;
    case EFPAT_FADE_OUT:
        return 12;
    case EFPAT_GRAVITY:
        return 20;
    case EFPAT_ROTATE:
        return 44;
    case EFPAT_SCALE:
        return 20;
    case EFPAT_SPIN:
        return 16;
    default:
        return -1;
    }
}

/// Bytes of the box emitter record.
constexpr vitrel::s32 EmitterRecordSize = 96;

/// `v` turned by the rotation matrix of the quaternion (x, y, z, w), as given (not renormalised).
vector3d<f32> RotateByQuaternion(f32 x, f32 y, f32 z, f32 w, const vector3d<f32>& v)
{
    // The nine values are the matrix rows, three at a time. For a quarter turn about Z, z and w
    // are both 0.7071, so m0 is 0, m1 is -1 and m3 is 1, and (1, 0, 0) becomes (0, 1, 0).
    const f32 m0 = 1.0f - 2.0f * (y * y + z * z);
    const f32 m1 = 2.0f * (x * y - z * w);
    const f32 m2 = 2.0f * (x * z + y * w);
    const f32 m3 = 2.0f * (x * y + z * w);
    const f32 m4 = 1.0f - 2.0f * (x * x + z * z);
    const f32 m5 = 2.0f * (y * z - x * w);
    const f32 m6 = 2.0f * (x * z - y * w);
    const f32 m7 = 2.0f * (y * z + x * w);
    const f32 m8 = 1.0f - 2.0f * (x * x + y * y);
    return vector3d<f32>(m0 * v.X + m1 * v.Y + m2 * v.Z, m3 * v.X + m4 * v.Y + m5 * v.Z,
                         m6 * v.X + m7 * v.Y + m8 * v.Z);
}

/// `v` turned about the unit axis `axis` by `angle` radians, right-handed.
vector3d<f32> TurnAbout(const vector3d<f32>& axis, f32 angle, const vector3d<f32>& v)
{
    // A quaternion holds the sine and cosine of half the angle. The axis must have length 1,
    // otherwise the quaternion is not a unit one and the result is distorted as well as turned.
    const f32 s = std::sin(angle * 0.5f);
    return RotateByQuaternion(axis.X * s, axis.Y * s, axis.Z * s, std::cos(angle * 0.5f), v);
}

/// A record string: an s32 byte count and that many bytes. The caller has checked the count.
core::stringc ReadRecordString(CMemoryStream& stream)
{
    // A negative count is read as an empty string, the same way CheckRecord counts it, so both
    // consume just the four count bytes.
    const s32 length = stream.ReadInt();
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0)
        stream.ReadData(&text[0], length);
    // Going through c_str ends the text at its first zero byte, although all counted bytes have
    // been taken from the stream.
    return core::stringc(text.c_str());
}

/// Walks a particle-system record from the stream's position without reading into anything:
/// true when every count fits the bytes left. Sets `emitterKind` to the record's emitter kind.
bool CheckRecord(const CMemoryStream& stream, s32& emitterKind)
{
    // The walk uses the raw buffer and its own position, so the stream stays where it was and
    // Deserialize can start reading from the same place afterwards.
    const unsigned char* data = stream.GetBuffer();
    const s64 size = stream.GetSize();
    s64 pos = stream.GetPos();
    // Positions and lengths are 64-bit, so adding even the largest s32 length to the position
    // cannot wrap and slip past the size test.
    auto has = [&](s64 n) { return n >= 0 && pos >= 0 && pos + n <= size; };
    auto readInt = [&]()
    {
        // Builds the int with the most significant byte first. It does no bounds test of its own,
        // so callers make sure through has that four bytes are left. Widening to u32 before the
        // shift keeps a high first byte from shifting into a sign bit.
        const u32 v = static_cast<u32>(data[pos]) << 24 | static_cast<u32>(data[pos + 1]) << 16 |
                      static_cast<u32>(data[pos + 2]) << 8 | static_cast<u32>(data[pos + 3]);
        pos += 4;
        return static_cast<s32>(v);
    };
    auto skipString = [&]()
    {
        if (!has(4))
            return false;
        // A count of 0 or less is an empty string: no bytes follow.
        const s32 length = std::max(readInt(), 0);
        if (!has(length))
            return false;
        pos += length;
        return true;
    };
    // Name, three flags, six ints, the texture rectangle and the emitter kind.
    if (!skipString() || !has(3 + 6 * 4 + 4 * 4 + 4))
        return false;
    // Skips 3 + 24 + 16 = 43 bytes; the four bytes of the emitter kind were already included in
    // the test above.
    pos += 3 + 6 * 4 + 4 * 4;
    emitterKind = readInt();
    // Deserialize stops reading after a kind other than the box, so nothing beyond this point
    // needs to fit.
    if (emitterKind != EFPET_BOX)
        return true;
    // The extra four bytes are the affector count that follows the emitter record.
    if (!has(EmitterRecordSize + 4))
        return false;
    pos += EmitterRecordSize;
    // A count of 0 or less has no entries. Each entry holds at least its type code.
    const s32 count = std::max(readInt(), 0);
    // A cheap early refusal: a count of 1000 needs at least 4000 bytes, so a shorter remainder
    // fails here without walking the entries.
    if (!has(static_cast<s64>(count) * 4))
        return false;
    for (s32 i = 0; i < count; ++i)
    {
        if (!has(4))
            return false;
        const s32 recordSize = AffectorRecordSize(readInt());
        // A code without a record advances the walk by its own four bytes only, which matches the
        // default case in Deserialize.
        if (recordSize > 0)
        {
            if (!has(recordSize))
                return false;
            pos += recordSize;
        }
    }
    // The strings are the texture name, the effect name and the material file, in the order
    // Deserialize reads them.
    return skipString() && skipString() && skipString();
}

} // namespace

// Sets up the transform and the clocks but creates no material or buffers; those wait for Init.
// The rotation goes straight to the quaternion constructor, and clone passes it in radians. The
// lifetime is drawn last from the default bounds and has to be drawn again whenever the bounds
// change.
CFpsParticleSystemSceneNode::CFpsParticleSystemSceneNode(bool createDefaultEmitter, int id,
                                                         const vector3d<f32>& position,
                                                         const vector3d<f32>& rotation,
                                                         const vector3d<f32>& scale)
    : m_uvMapping(0.0f, 0.0f, 1.0f, 1.0f), m_boundingBox(-1, -1, -1, 1, 1, 1)
{
    setID(id);
    setPosition(position);
    setRotation(core::quaternion(rotation));
    setScale(scale);
    updateAbsolutePosition();
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    if (createDefaultEmitter)
        installDefaultEmitter();
    SetRandomLifeTime();
}

// Gives back the references taken by setEmitter and addAffector. An emitter or affector that other
// code has also grabbed outlives the node.
CFpsParticleSystemSceneNode::~CFpsParticleSystemSceneNode()
{
    setEmitter(nullptr);
    removeAllAffectors();
    m_material.reset();
    m_indexBuffer.reset();
    m_vertexStreams.reset();
    m_vertexBuffer.reset();
}

void CFpsParticleSystemSceneNode::installDefaultEmitter()
{
    // The created emitter carries a reference for its creator. setEmitter takes a second one, so
    // the drop below leaves the node's reference as the one that keeps it alive. Deserialize also
    // uses this emitter as the object it reads a record into.
    IFpsParticleEmitter* emitter = createBoxEmitter(
        core::aabbox3d<f32>(-10, 0, -10, 5, 30, 10), vector3d<f32>(0, 0.03f, 0), 0, 5, 10, 5.0f, 5.0f, 0,
        video::SColor(0, 0, 0, 255), video::SColor(255, 255, 255, 255), 2000, 4000, 0, 0, 0, 0, 0);
    setEmitter(emitter);
    emitter->drop();
}

void CFpsParticleSystemSceneNode::Init()
{
    // Without a driver nothing is created. The buffers then stay null, which makes
    // reallocateBuffers return early and render stop before it writes vertices.
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    if (!driver)
        return;
    if (video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager())
        m_material = renderers->createMaterialInstance(6);

    m_vertexStreams = video::CVertexStreams::allocate(1, 1u << video::EVA_COLOR0);
    m_vertexBuffer = driver->createBuffer(video::EBT_VERTEX, video::EBU_DYNAMIC, 0, nullptr, true);
    if (m_vertexStreams)
    {
        struct SLayout
        {
            video::E_VERTEX_ATTRIBUTE attribute;
            u32 offset;
            u16 type;
            u16 components;
        };
        // Vertices are interleaved: 12 bytes of position, 4 of colour and 8 of texture
        // coordinates, 24 in all. render writes at offsets 0 and 12 and writeTexCoords at 16, so a
        // change to this table has to be made in those methods too.
        const SLayout layout[] = {{video::EVA_POSITION, 0, video::EVAVT_FLOAT, 3},
                                  {video::EVA_COLOR0, 12, video::EVAVT_UBYTE, 4},
                                  {video::EVA_TEXCOORD0, 16, video::EVAVT_FLOAT, 2}};
        for (const SLayout& l : layout)
        {
            video::SVertexStream* stream = m_vertexStreams->getStream(l.attribute);
            if (!stream)
                continue;
            stream->Buffer = m_vertexBuffer;
            stream->Offset = l.offset;
            stream->ValueType = l.type;
            stream->ComponentCount = l.components;
            stream->Stride = VERTEX_SIZE;
            m_vertexStreams->updateHomogeneityInternal(false);
        }
        // reallocateBuffers takes this count as the number of old vertices to keep. Zero tells it
        // that there are none and that the first new quad starts at vertex 0.
        m_vertexStreams->setVertexCount(0);
    }
    m_indexBuffer = driver->createBuffer(video::EBT_INDEX, video::EBU_DYNAMIC, 0, nullptr, true);
    // The capacity has to start over together with the new, empty buffers. The call below then
    // adds the first block of quads, with their indices and texture coordinates.
    m_capacity = 0;
    reallocateBuffers(true, false);
}

void CFpsParticleSystemSceneNode::writeTexCoords(u8* vertices, u32 firstQuad) const
{
    const f32 left = m_uvMapping.UpperLeftCorner.X;
    const f32 top = m_uvMapping.UpperLeftCorner.Y;
    const f32 right = m_uvMapping.LowerRightCorner.X;
    const f32 bottom = m_uvMapping.LowerRightCorner.Y;
    // The order bottom left, top left, top right, bottom right has to match the corner order in
    // render. Otherwise the texture would appear turned or mirrored on the quad.
    const f32 corners[4][2] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    for (u32 quad = firstQuad; quad < m_capacity; ++quad)
    {
        for (u32 k = 0; k < 4; ++k)
            std::memcpy(vertices + (4 * quad + k) * VERTEX_SIZE + 16, corners[k], sizeof(corners[k]));
    }
}

// Capacity is counted in quads and grows in blocks of QUAD_STEP. With grow set, one block is added
// even if there is room; without it, blocks are added until every particle fits. With
// rewriteTexCoords set and enough room, the buffers are rebuilt at the same size. Otherwise a call
// with enough room returns at once, so render can call it every frame. Capacity does not shrink
// when particles die.
void CFpsParticleSystemSceneNode::reallocateBuffers(bool grow, bool rewriteTexCoords)
{
    if (!m_vertexStreams || !m_vertexBuffer || !m_indexBuffer)
        return;
    const u32 count = m_particles.size();
    if (count > m_capacity)
    {
        if (grow)
            m_capacity += QUAD_STEP;
        else
            while (m_capacity < count)
                m_capacity += QUAD_STEP;
    }
    else if (grow)
        m_capacity += QUAD_STEP;
    else if (!rewriteTexCoords)
        return;

    // Vertices: the old ones are kept; texture coordinates for the new quads, or for all.
    const u32 oldVertexCount = m_vertexStreams->getVertexCount();
    const u32 vertexBytes = m_capacity * 4 * VERTEX_SIZE;
    u8* vertices = new u8[vertexBytes]();
    // The copy is limited to the old buffer's own size, so a vertex count larger than the stored
    // data cannot make it read past the end.
    if (oldVertexCount > 0 && m_vertexBuffer->getData())
        std::memcpy(vertices, m_vertexBuffer->getData(),
                    std::min<u32>(oldVertexCount * VERTEX_SIZE, m_vertexBuffer->getSize()));
    // Dividing the old vertex count by four gives the first quad that has no texture coordinates
    // yet. A rewrite starts at quad 0 instead, because the copied vertices still hold the old
    // mapping.
    writeTexCoords(vertices, rewriteTexCoords ? 0 : oldVertexCount / 4);
    m_vertexStreams->setVertexCount(4 * m_capacity);
    m_vertexBuffer->reset(vertexBytes, vertices, true);

    // Indices: the old ones are kept, new quads get theirs.
    const u32 oldIndexBytes = m_indexBuffer->getSize();
    // Each quad takes six 16-bit indices, which is 12 bytes.
    const u32 indexBytes = m_capacity * 12;
    u8* indexBlock = new u8[indexBytes]();
    // Counted in indices, not bytes. Whole quads were written before, so this is a multiple of six
    // and the loop below goes on exactly where the old quads end.
    const u32 kept = std::min(oldIndexBytes, indexBytes) / 2;
    if (kept > 0 && m_indexBuffer->getData())
        std::memcpy(indexBlock, m_indexBuffer->getData(), kept * 2);
    auto* indices = reinterpret_cast<u16*>(indexBlock);
    // The first new quad refers to the first new vertex. With 8 old vertices there are 12 old
    // indices, so the loop starts at index 12 with base 8 and writes 8, 10, 9 and 8, 11, 10. Both
    // triangles share the diagonal from corner 0 to corner 2.
    u32 base = oldVertexCount;
    for (u32 i = kept; i + 6 <= m_capacity * 6; i += 6, base += 4)
    {
        indices[i] = static_cast<u16>(base);
        indices[i + 1] = static_cast<u16>(base + 2);
        indices[i + 2] = static_cast<u16>(base + 1);
        indices[i + 3] = static_cast<u16>(base);
        indices[i + 4] = static_cast<u16>(base + 3);
        indices[i + 5] = static_cast<u16>(base + 2);
    }
    m_indexBuffer->reset(indexBytes, indexBlock, true);
}

// render leaves texture coordinates alone, so a new mapping has to be written into all existing
// quads here. Before Init the call just stores the mapping, and Init applies it when it builds the
// first quads.
void CFpsParticleSystemSceneNode::SetUVMapping(const core::rect<f32>& mapping)
{
    m_uvMapping = mapping;
    reallocateBuffers(false, true);
}

void CFpsParticleSystemSceneNode::setEmitter(IFpsParticleEmitter* emitter)
{
    // The new emitter is grabbed before the old one is dropped. If both are the same object,
    // dropping first could destroy it while it is still being set.
    if (emitter)
        emitter->grab();
    if (m_emitter)
        m_emitter->drop();
    m_emitter = emitter;
}

// The list takes its own reference, so a caller that created the affector still has to drop its
// own. Adding the same affector twice stores it twice, and it then acts twice per tick.
void CFpsParticleSystemSceneNode::addAffector(IFpsParticleAffector* affector)
{
    if (!affector)
        return;
    affector->grab();
    m_affectors.push_back(affector);
}

void CFpsParticleSystemSceneNode::removeAffector(IFpsParticleAffector* affector)
{
    // Takes out the first match only, giving back one reference. An affector that is not in the
    // list is left alone, so its reference count stays right.
    const auto it = std::find(m_affectors.begin(), m_affectors.end(), affector);
    if (it == m_affectors.end())
        return;
    m_affectors.erase(it);
    affector->drop();
}

void CFpsParticleSystemSceneNode::removeAllAffectors()
{
    while (!m_affectors.empty())
    {
        // The pointer leaves the list before the reference is dropped, so the list does not hold
        // an affector that may already be destroyed.
        IFpsParticleAffector* affector = m_affectors.front();
        m_affectors.pop_front();
        affector->drop();
    }
}

void CFpsParticleSystemSceneNode::removeAllSizeAffectors()
{
    for (auto it = m_affectors.begin(); it != m_affectors.end();)
    {
        if ((*it)->getType() == EFPAT_SCALE)
        {
            IFpsParticleAffector* affector = *it;
            // erase returns the following entry, so the iterator must not also be advanced in this
            // branch, or that entry would be skipped.
            it = m_affectors.erase(it);
            affector->drop();
        }
        else
            ++it;
    }
}

// Like the other create methods, this only builds the object and does not attach it. The caller
// owns the returned reference, passes the object to setEmitter or addAffector, and then drops it.
IFpsParticleEmitter* CFpsParticleSystemSceneNode::createBoxEmitter(
    const core::aabbox3d<f32>& box, const vector3d<f32>& direction, u32 speedVariation,
    u32 minParticlesPerSecond, u32 maxParticlesPerSecond, f32 width, f32 height, s32 sizeVariation,
    const video::SColor& minStartColor, const video::SColor& maxStartColor, u32 minLifeTime, u32 maxLifeTime,
    s32 maxAngleDegreesXY, s32 maxAngleDegreesYZ, s32 maxAngleDegreesXZ, s32 initialRotMin, s32 initialRotMax)
{
    return new CFpsParticleBoxEmitter(box, direction, speedVariation, minParticlesPerSecond,
                                      maxParticlesPerSecond, width, height, sizeVariation, minStartColor,
                                      maxStartColor, minLifeTime, maxLifeTime, maxAngleDegreesXY,
                                      maxAngleDegreesYZ, maxAngleDegreesXZ, initialRotMin, initialRotMax);
}

IFpsParticleAttractionAffector*
CFpsParticleSystemSceneNode::createAttractionAffector(const vector3d<f32>& point, f32 speed, bool attract,
                                                      bool affectX, bool affectY, bool affectZ)
{
    return new CFpsParticleAttractionAffector(point, speed, attract, affectX, affectY, affectZ);
}

IFpsParticleFadeOutAffector*
CFpsParticleSystemSceneNode::createFadeOutParticleAffector(const video::SColor& targetColor,
                                                           f32 startTimePercent, f32 endTimePercent)
{
    return new CFpsParticleFadeOutAffector(targetColor, startTimePercent, endTimePercent);
}

IFpsParticleGravityAffector* CFpsParticleSystemSceneNode::createGravityAffector(const vector3d<f32>& gravity,
                                                                                f32 startTimePercent,
                                                                                f32 endTimePercent)
{
    return new CFpsParticleGravityAffector(gravity, startTimePercent, endTimePercent);
}

IFpsParticleRotationAffector* CFpsParticleSystemSceneNode::createRotationAffector(
    const vector3d<f32>& minSpeed, const vector3d<f32>& maxSpeed, const vector3d<f32>& pivotPoint,
    f32 startTimePercent, f32 endTimePercent)
{
    // This affector is tied to the node that creates it. For that reason clone calls the create
    // method on the copy rather than on the source.
    return new CFpsParticleRotationAffector(this, minSpeed, maxSpeed, pivotPoint, startTimePercent,
                                            endTimePercent);
}

IFpsParticleSizeAffector* CFpsParticleSystemSceneNode::createSizeAffector(f32 targetWidth, f32 targetHeight,
                                                                          u32 variation, f32 startTimePercent,
                                                                          f32 endTimePercent)
{
    return new CFpsParticleSizeAffector(targetWidth, targetHeight, variation, startTimePercent,
                                        endTimePercent);
}

IFpsParticleSpinAffector* CFpsParticleSystemSceneNode::createSpinAffector(s32 minSpin, s32 maxSpin,
                                                                          f32 startTimePercent,
                                                                          f32 endTimePercent)
{
    return new CFpsParticleSpinAffector(minSpin, maxSpin, startTimePercent, endTimePercent);
}

// Starts a new run: clears the three clocks and draws a new lifetime and restart wait from the
// current bounds. It has to be called after the bounds are set, as Deserialize and clone do, or
// the old bounds decide the run.
void CFpsParticleSystemSceneNode::SetRandomLifeTime()
{
    m_lifeElapsed = 0;
    m_restartElapsed = 0;
    m_delayElapsed = 0;
    // The bound difference is taken in 64 bits: bounds far apart (a −1 against a large maximum)
    // would wrap in 32.
    auto draw = [](s32 low, s32 high)
    {
        // Equal bounds need no draw and would give a range of 0 to the modulus. A pair of -1
        // therefore stays -1.
        if (low == high)
            return low;
        const s64 value = static_cast<s64>(low) + FpsParticleRecord::RandomMod(static_cast<s64>(high) - low);
        return static_cast<s32>(static_cast<u32>(value));
    };
    m_lifeTime = draw(m_sysMinLifeTime, m_sysMaxLifeTime);
    m_restartTime = draw(m_restartTimeMin, m_restartTimeMax);
}

// True once the last particle is gone, the lifetime has passed and no restart can follow, because
// a restart bound is -1. A drawn lifetime of -1 becomes 4294967295 in the unsigned comparison,
// which the elapsed time does not exceed, so such a system does not report an end.
bool CFpsParticleSystemSceneNode::IsEnded()
{
    return m_particles.size() == 0 && m_lifeElapsed > static_cast<u32>(m_lifeTime) &&
           (m_restartTimeMin == -1 || m_restartTimeMax == -1);
}

// Begins a new run, including the start delay, since its clock is cleared as well. With
// clearParticles false the living particles stay and finish their own lives; the automatic restart
// uses it this way.
void CFpsParticleSystemSceneNode::Restart(bool clearParticles)
{
    if (clearParticles)
        m_particles.clear();
    if (m_emitter)
        m_emitter->Reset();
    m_bPaused = false;
    // Zero means that there is no previous tick, so the next one measures a step of 0 instead of
    // the time since the system last ran.
    m_lastTime = 0;
    SetRandomLifeTime();
}

void CFpsParticleSystemSceneNode::setMaterial(const boost::intrusive_ptr<video::CMaterial>& material)
{
    m_material = material;
}

// There is one material for the whole system, so the index is ignored.
boost::intrusive_ptr<video::CMaterial> CFpsParticleSystemSceneNode::getMaterial(unsigned int) const
{
    return m_material;
}

void CFpsParticleSystemSceneNode::onAnimate(unsigned int timeMs)
{
    // A hidden node does not advance its clock. m_lastTime stays where it was, so the first tick
    // after the node is shown again covers the whole hidden span.
    if (!isVisible())
        return;
    ISceneNode::onAnimate(timeMs);
    doParticleSystem(timeMs);
}

// Runs one tick ending at time now, in milliseconds. The order matters: emission comes before the
// affectors so that new particles are affected at once, and the affectors come before the movement
// so that changed velocities count in this tick.
void CFpsParticleSystemSceneNode::doParticleSystem(u32 now)
{
    if (m_lastTime == 0)
        m_lastTime = now;
    const u32 dt = now - m_lastTime;
    m_lastTime = now;

    if (m_bPaused || m_bInterrupt)
    {
        // Shifting both times by the step freezes each particle's age. A particle living from 1000
        // to 3000 that is held for 500 ms then lives from 1500 to 3500. m_lastTime has already
        // moved on, so no large step builds up for the moment the hold ends.
        for (u32 i = 0; i < m_particles.size(); ++i)
        {
            m_particles[i].startTime += dt;
            m_particles[i].endTime += dt;
        }
        return;
    }

    bool alive = true;
    bool inDelay = false;
    // A tick that begins inside the delay counts as delay as a whole. With a delay of 100 and
    // steps of 60 the clock goes to 60, then 120, and the third tick is the first that may emit.
    // Particles that already exist keep moving meanwhile.
    if (m_delayElapsed < m_startDelay)
    {
        // Summed in 64 bits and held at the largest s32: a delay near that value from a record,
        // or a long step, must not wrap the elapsed delay negative.
        m_delayElapsed = static_cast<s32>(std::min<s64>(static_cast<s64>(m_delayElapsed) + dt, INT_MAX));
        inDelay = true;
    }
    else if (m_sysMinLifeTime == -1 || m_sysMaxLifeTime == -1 ||
             m_lifeElapsed <= static_cast<u32>(m_lifeTime))
    {
        // Either lifetime bound at -1 makes the system endless, whatever value was drawn.
        // Otherwise it stays alive up to and including the drawn lifetime.
        alive = true;
    }
    else
    {
        // Past its lifetime the system stops emitting, but its particles live on. If neither
        // restart bound is -1, the wait for the next run is counted here.
        alive = false;
        if (m_restartTimeMin != -1 && m_restartTimeMax != -1)
        {
            m_restartElapsed += dt;
            // Restart clears the clocks, but alive stays false for the rest of this tick, so
            // emission can resume in the next one at the earliest.
            if (m_restartElapsed > static_cast<u32>(m_restartTime))
                Restart(false);
        }
    }

    const core::CMatrix4<f32>& M = m_absoluteTransformation;
    if (m_emitter && isVisible() && alive && !inDelay)
    {
        u32 emitTime = dt;
        // A negative start delay lets the system begin as if it had already been running: with
        // -500, a tick with a step of 0, such as the first, emits 500 ms worth of particles. The
        // value is widened before negation because the smallest s32 has no positive counterpart in
        // 32 bits.
        if (dt == 0)
            emitTime = m_startDelay < 0 ? static_cast<u32>(-static_cast<s64>(m_startDelay)) : 0;
        video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
        const s32 orientation = driver ? static_cast<s32>(driver->getOrientation()) : 0;
        const u32 before = m_particles.size();
        m_emitter->emitt(now, emitTime, m_particles, orientation);
        // Only the particles appended by this call are transformed; older ones were handled when
        // they were born. This relies on the emitter adding at the end of the array.
        for (u32 i = before; i < m_particles.size(); ++i)
        {
            SFpsParticle& p = m_particles[i];
            const vector3d<f32> v = p.startVelocity;
            // Velocity is a direction, so it takes the rotation and scale of the node's transform
            // but not its translation in elements 12 to 14.
            p.startVelocity =
                vector3d<f32>(v.X * M[0] + v.Y * M[4] + v.Z * M[8], v.X * M[1] + v.Y * M[5] + v.Z * M[9],
                              v.X * M[2] + v.Y * M[6] + v.Z * M[10]);
            p.velocity = p.startVelocity;
            // Global particles are placed in world space at birth, so moving the node later does
            // not drag them along. Local ones keep their position relative to the node, and render
            // adds the node's position.
            if (m_bParticlesAreGlobal)
            {
                const vector3d<f32> q = p.position;
                p.position = vector3d<f32>(q.X * M[0] + q.Y * M[4] + q.Z * M[8] + M[12],
                                           q.X * M[1] + q.Y * M[5] + q.Z * M[9] + M[13],
                                           q.X * M[2] + q.Y * M[6] + q.Z * M[10] + M[14]);
            }
        }
    }

    if (m_bDirectionalRotation)
    {
        // Stored before the affectors and the movement change the position, so that render can
        // derive the direction of travel from the difference.
        for (u32 i = 0; i < m_particles.size(); ++i)
            m_particles[i].lastPosition = m_particles[i].position;
    }

    for (IFpsParticleAffector* affector : m_affectors)
        affector->affect(now - dt, now, m_particles, m_particles.size());

    const vector3d<f32> origin =
        m_bParticlesAreGlobal ? vector3d<f32>(M[12], M[13], M[14]) : vector3d<f32>(0, 0, 0);
    // The box starts as a single point at the node's own origin, in the space the particles use.
    // It therefore includes the origin and is valid even when no particle is left.
    m_boundingBox.reset(origin);

    const f32 step = static_cast<f32>(dt);
    for (u32 i = 0; i < m_particles.size();)
    {
        SFpsParticle& p = m_particles[i];
        // A particle still lives in the tick that equals its end time. After an erase the index
        // stays put, because another particle may now be in that place; advancing would skip it.
        if (now > p.endTime)
        {
            m_particles.erase(i);
            continue;
        }
        // Velocity is in units per millisecond: 0.03 over a step of 16 ms moves a particle by
        // 0.48.
        p.position += p.velocity * step;
        m_boundingBox.addInternalPoint(p.position);
        ++i;
    }

    m_flags |= scene::ESNF_BOX_CHANGED;

    // Global particles produced a box in world space, so it is brought back into the node's local
    // space with the inverse transform.
    if (m_bParticlesAreGlobal)
    {
        core::CMatrix4<f32> I;
        if (M.getInverse(I))
        {
            const f32 mins[3] = {m_boundingBox.MinEdge.X, m_boundingBox.MinEdge.Y, m_boundingBox.MinEdge.Z};
            const f32 maxs[3] = {m_boundingBox.MaxEdge.X, m_boundingBox.MaxEdge.Y, m_boundingBox.MaxEdge.Z};
            f32 outMin[3] = {I[12], I[13], I[14]};
            f32 outMax[3] = {I[12], I[13], I[14]};
            for (int i = 0; i < 3; ++i)
            {
                for (int j = 0; j < 3; ++j)
                {
                    // Each matrix element is multiplied by both box edges, and the smaller product
                    // goes to the minimum, the larger to the maximum. This bounds the turned box
                    // without transforming eight corners. With an element of -1 and edges -2 and
                    // 3, the products are 2 and -3, so the minimum gets -3 and the maximum 2.
                    const f32 a = I[i + 4 * j] * mins[j];
                    const f32 b = I[i + 4 * j] * maxs[j];
                    outMin[i] += std::min(a, b);
                    outMax[i] += std::max(a, b);
                }
            }
            m_boundingBox.MinEdge = vector3d<f32>(outMin[0], outMin[1], outMin[2]);
            m_boundingBox.MaxEdge = vector3d<f32>(outMax[0], outMax[1], outMax[2]);
        }
    }

    // Only ticks in which the system could emit use up its lifetime. Delay, pause and the wait for
    // a restart do not.
    if (alive && !inDelay)
        m_lifeElapsed += dt;
}

bool CFpsParticleSystemSceneNode::onRegisterSceneNode()
{
    if (!isVisible() || m_particles.size() == 0)
        return false;
    // The non-null data value comes back as render's argument and tells it to draw; with null,
    // render would only fill the vertex buffer.
    if (m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, m_material, reinterpret_cast<void*>(1),
                                                 scene::ESNRP_AUTOMATIC, nullptr, INT_MAX);
    return ISceneNode::onRegisterSceneNode();
}

// Projects a world point to viewport pixels with the matrix and half sizes that render has stored,
// so those must be current. For a point behind the camera or almost level with it, it returns
// false and leaves out unchanged, which avoids dividing by a tiny or negative w.
bool CFpsParticleSystemSceneNode::project3DTo2D(const vector3d<f32>& point, core::vector2d<f32>* out) const
{
    const f32* M = m_viewProjection.M;
    const f32 w = point.X * M[3] + point.Y * M[7] + point.Z * M[11] + M[15];
    if (w < 0.01f)
        return false;
    // Maps the range -1 to 1 onto 0 to the full width: with a half width of 400, a value of 0.5
    // lands at 600. The vertical formula is flipped so that y grows downward.
    out->X = static_cast<f32>(m_halfScreenWidth) *
             ((point.X * M[0] + point.Y * M[4] + point.Z * M[8] + M[12]) / w + 1.0f);
    out->Y = static_cast<f32>(m_halfScreenHeight) *
             (1.0f - (point.X * M[1] + point.Y * M[5] + point.Z * M[9] + M[13]) / w);
    return true;
}

void CFpsParticleSystemSceneNode::render(void* data)
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    scene::ICameraSceneNode* camera = m_sceneManager ? m_sceneManager->getActiveCamera() : nullptr;
    if (!driver || !camera)
        return;

    // The screen projection is needed only when quads are turned along their path on the screen,
    // so the other modes skip this work. Without a render target the half sizes from an earlier
    // call stay in use.
    if (m_bDirectionalRotation && m_bProjectDirection)
    {
        if (video::IRenderTarget* target = driver->getCurrentRenderTarget())
        {
            const core::rect<int>& area = target->getViewport();
            m_halfScreenWidth = (area.LowerRightCorner.X - area.UpperLeftCorner.X) / 2;
            m_halfScreenHeight = (area.LowerRightCorner.Y - area.UpperLeftCorner.Y) / 2;
        }
        m_viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
    }

    bool spin = false;
    bool hasFade = false;
    video::SColor fade;
    for (IFpsParticleAffector* affector : m_affectors)
    {
        if (affector->getType() == EFPAT_SPIN)
            spin = true;
        else if (affector->getType() == EFPAT_FADE_OUT)
        {
            // With several fade-out affectors the last one in the list supplies the target colour.
            fade = static_cast<IFpsParticleFadeOutAffector*>(affector)->getTargetColor();
            hasFade = true;
        }
    }

    // This has to happen before the buffer is mapped, since growing replaces its contents.
    // Afterwards there is room for every particle the loop below writes.
    reallocateBuffers(false, false);
    if (!m_vertexBuffer || !m_vertexStreams)
        return;

    const u32 count = m_particles.size();
    {
        // The mapping lives in its own block so that it ends before the draw call uses the buffer.
        video::SMapBufferWrite map(m_vertexBuffer, video::EBMA_WRITE);
        auto* vertices = static_cast<u8*>(map.Pointer);
        if (!vertices)
            return;
        const f32* V = camera->getViewMatrix().M;
        // The rows of the view matrix's rotation are the camera's right, up and viewing axes in
        // world space. Quads built from right and up face the camera, and turning them about axis
        // keeps them facing it.
        const vector3d<f32> right(V[0], V[4], V[8]);
        const vector3d<f32> up(V[1], V[5], V[9]);
        const vector3d<f32> axis(V[2], V[6], V[10]);

        vector3d<f32> emitterDirection;
        if (m_emitter)
        {
            // A direction of zero length cannot be normalised and stays zero; the directional
            // branch below then leaves the quad unturned.
            emitterDirection = m_emitter->getDirection();
            if (emitterDirection.getLength() != 0.0f)
                emitterDirection.normalize();
        }

        for (u32 n = 0; n < count; ++n)
        {
            // Quads are filled from the end of the array, so the most recently added particle is
            // drawn first and the oldest last.
            SFpsParticle& p = m_particles[count - 1 - n];
            // Half sizes, because the particle's position is the centre of its quad.
            vector3d<f32> R = right * (p.size.Width / 2.0f);
            vector3d<f32> U = up * (p.size.Height / 2.0f);

            // The colour is pulled toward the fade-out affector's target colour; without such an
            // affector there is no colour to pull toward and the colour stays.
            if (m_transparency < 1.0f && hasFade)
            {
                // The pull is 0 at a transparency of 1 and complete at 0. At 0.75 a channel of 200
                // with a target of 0 becomes 150.
                const f32 k = std::min(std::max(1.0f - m_transparency, 0.0f), 1.0f);
                auto pull = [k](u32 c, u32 target)
                {
                    const f32 value =
                        static_cast<f32>(c) + k * (static_cast<f32>(target) - static_cast<f32>(c));
                    return static_cast<u32>(std::min(std::max(value, 0.0f), 255.0f));
                };
                // The result is stored in the particle itself, so the next render starts from the
                // colour already pulled: 150 from the example above goes on to 112.
                p.color = video::SColor(
                    pull(p.color.getRed(), fade.getRed()), pull(p.color.getGreen(), fade.getGreen()),
                    pull(p.color.getBlue(), fade.getBlue()), pull(p.color.getAlpha(), fade.getAlpha()));
            }

            if (p.initialRotation != 0.0f)
            {
                // The initial rotation is in degrees and applied with its sign reversed, while
                // spinAngle below is used as radians directly.
                const f32 angle = -p.initialRotation * (3.14159265358979f / 180.0f);
                R = TurnAbout(axis, angle, R);
                U = TurnAbout(axis, angle, U);
            }

            if (spin)
            {
                // A spin affector takes precedence: with one in the list, the directional modes
                // below are not used.
                R = TurnAbout(axis, p.spinAngle, R);
                U = TurnAbout(axis, p.spinAngle, U);
            }
            else if (!m_bDirectionalRotation)
            {
            }
            else if (!m_bProjectDirection)
            {
                // Here the quad is turned in space by the rotation that takes the emitter's
                // direction to the direction of travel, so it no longer has to face the camera.
                vector3d<f32> d = p.position - p.lastPosition;
                if (d.getLength() != 0.0f)
                    d.normalize();
                const vector3d<f32>& e = emitterDirection;
                const f32 dot = e.dotProduct(d);
                if (dot >= 1.0f)
                {
                }
                else if (dot <= -1.0f)
                {
                    // With opposite directions the general formula would divide by zero, and any
                    // axis perpendicular to the direction will do for the half turn. The cross
                    // product with X supplies one, unless the direction itself lies along X; then
                    // Y is used.
                    const vector3d<f32> raw = m_emitter ? m_emitter->getDirection() : vector3d<f32>();
                    vector3d<f32> pivot = raw.crossProduct(vector3d<f32>(1, 0, 0));
                    if (pivot.getLength() == 0.0f)
                        pivot = raw.crossProduct(vector3d<f32>(0, 1, 0));
                    if (pivot.getLength() != 0.0f)
                        pivot.normalize();
                    R = TurnAbout(pivot, 3.14159265358979f, R);
                    U = TurnAbout(pivot, 3.14159265358979f, U);
                }
                else
                {
                    // Builds the rotation without trigonometry: s is twice the cosine of half the
                    // angle. For perpendicular directions the dot product is 0, s is 1.414, and
                    // both the length of c and the w part are 0.707, a quarter turn. A zero
                    // direction or a particle that has not moved gives a zero c, which leaves the
                    // quad as it is.
                    const f32 s = std::sqrt(2.0f * (1.0f + dot));
                    const vector3d<f32> c = e.crossProduct(d) / s;
                    R = RotateByQuaternion(c.X, c.Y, c.Z, s / 2.0f, R);
                    U = RotateByQuaternion(c.X, c.Y, c.Z, s / 2.0f, U);
                }
            }
            else
            {
                // Both points start at zero because project3DTo2D leaves its output alone when a
                // point cannot be projected.
                core::vector2d<f32> s1(0, 0);
                core::vector2d<f32> s0(0, 0);
                vector3d<f32> at = p.position;
                vector3d<f32> from = p.lastPosition;
                if (!m_bParticlesAreGlobal)
                {
                    // Local positions are relative to the node, so they get the same offset that
                    // the world matrix adds when drawing.
                    at += getAbsolutePosition();
                    from += getAbsolutePosition();
                }
                project3DTo2D(at, &s1);
                project3DTo2D(from, &s0);
                // With x passed first, the angle is measured from the downward screen direction:
                // travel straight down gives 0 and travel to the right gives a quarter turn. No
                // movement on the screen also gives 0.
                const f32 phi = std::atan2(s1.X - s0.X, s1.Y - s0.Y);
                R = TurnAbout(axis, phi, R);
                U = TurnAbout(axis, phi, U);
            }

            // The same corner order as in writeTexCoords, on which the index pattern relies as
            // well.
            const vector3d<f32> corners[4] = {p.position - R - U, p.position - R + U, p.position + R + U,
                                              p.position + R - U};
            const u32 colour = p.color.color;
            for (u32 k = 0; k < 4; ++k)
            {
                u8* vertex = vertices + (4 * n + k) * VERTEX_SIZE;
                const f32 xyz[3] = {corners[k].X, corners[k].Y, corners[k].Z};
                // Position and colour fill the first 16 bytes of the vertex; the texture
                // coordinates behind them must survive, since they are not rewritten each frame.
                std::memcpy(vertex, xyz, sizeof(xyz));
                std::memcpy(vertex + 12, &colour, 4);
            }
        }
    }

    if (!data)
        return;
    core::CMatrix4<f32> world;
    // Only the node's position is applied, not its rotation or scale. Global particles are already
    // in world space and need no offset.
    if (!m_bParticlesAreGlobal)
        world.setTranslation(getAbsolutePosition());
    driver->setTransform(video::ETS_WORLD, world);
    driver->setMaterial(m_material, m_material ? m_material->getTechnique() : 255, nullptr);
    // Draws just the quads filled above. The buffers usually hold more, and the rest may contain
    // particles from earlier frames.
    const video::CPrimitiveStream primitives(m_indexBuffer, 0, 6 * count, 0, 4 * count, video::EIT_16BIT,
                                             video::EPT_TRIANGLES);
    driver->draw(m_vertexStreams, primitives, nullptr, nullptr);
}

// Replaces the node's settings, emitter, affectors and material with those of a record. The whole
// layout is checked first, so a record that is too short changes nothing. Any change to the read
// order here has to be made in CheckRecord as well.
void CFpsParticleSystemSceneNode::Deserialize(CMemoryStream& stream)
{
    s32 emitterKind = EFPET_BOX;
    if (!CheckRecord(stream, emitterKind))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "CFpsParticleSystemSceneNode: particle-system record cut short or with "
                                  "counts past its end; the system keeps its settings");
        return;
    }

    setName(ReadRecordString(stream));
    m_bParticlesAreGlobal = FpsParticleRecord::ReadFlag(stream);
    m_bDirectionalRotation = FpsParticleRecord::ReadFlag(stream);
    m_bProjectDirection = FpsParticleRecord::ReadFlag(stream);
    m_sysMinLifeTime = stream.ReadInt();
    m_sysMaxLifeTime = stream.ReadInt();
    m_restartTimeMin = stream.ReadInt();
    m_restartTimeMax = stream.ReadInt();
    m_startDelay = stream.ReadInt();
    setRenderingLayer(stream.ReadInt());
    const f32 left = stream.ReadFloat();
    const f32 top = stream.ReadFloat();
    const f32 right = stream.ReadFloat();
    const f32 bottom = stream.ReadFloat();
    // Stored directly rather than through SetUVMapping; applyMaterial rewrites the quads'
    // coordinates at the end, once it has found the texture.
    m_uvMapping = core::rect<f32>(left, top, right, bottom);
    // The bounds and the start delay have just changed, so the run starts over with values drawn
    // from them.
    SetRandomLifeTime();

    // Dropped before the kind is known, so a record with an unknown kind leaves the system without
    // an emitter and it creates no new particles.
    setEmitter(nullptr);
    if (stream.ReadInt() != EFPET_BOX)
    {
        // Only the box emitter has a record; with another kind the rest of the record cannot be
        // found, so the read ends here.
        vitrel::os::Printer::logf(
            vitrel::ELL_ERROR,
            "CFpsParticleSystemSceneNode: unknown emitter kind in record \"%s\"; the rest "
            "is not read",
            getName());
        return;
    }
    installDefaultEmitter();
    // The box emitter with default values serves only as the object that reads the record.
    m_emitter->Deserialize(stream);

    removeAllAffectors();
    // A negative count runs the loop zero times, in agreement with CheckRecord.
    const s32 count = stream.ReadInt();
    for (s32 i = 0; i < count; ++i)
    {
        IFpsParticleAffector* affector = nullptr;
        switch (stream.ReadInt())
        {
        case EFPAT_ATTRACT:
            // The arguments in these cases are starting values; the affector's own record is read
            // into it right after the switch.
            affector = createAttractionAffector(vector3d<f32>(), 0.0f, true, true, true, true);
            break;
        case EFPAT_FADE_OUT:
            affector = createFadeOutParticleAffector(video::SColor(0, 0, 0, 0), 0.0f, 1.0f);
            break;
        case EFPAT_GRAVITY:
            affector = createGravityAffector(vector3d<f32>(), 0.0f, 1.0f);
            break;
        case EFPAT_ROTATE:
            affector = createRotationAffector(vector3d<f32>(), vector3d<f32>(), vector3d<f32>(), 0.0f, 1.0f);
            break;
        case EFPAT_SCALE:
            affector = createSizeAffector(1.0f, 1.0f, 0, 0.0f, 1.0f);
            break;
        case EFPAT_SPIN:
            affector = createSpinAffector(0, 0, 0.0f, 1.0f);
            break;
        default:
            // An unknown code names no record: the next four bytes are the next entry's code.
            break;
        }
        if (!affector)
            continue;
        affector->Deserialize(stream);
        addAffector(affector);
        // The list now holds its own reference, so the creator's is given back.
        affector->drop();
    }

    const core::stringc textureName = ReadRecordString(stream);
    const core::stringc effectName = ReadRecordString(stream);
    const core::stringc materialFile = ReadRecordString(stream);
    SetMaterialVDAEPath(materialFile);
    applyMaterial(textureName, effectName, materialFile);
}

// Picks the material in one of two ways: with a file name, from the named effect in that Collada
// file; without one, from the built-in renderer whose name equals effectName. If nothing matches,
// the current material stays and still receives the texture.
void CFpsParticleSystemSceneNode::applyMaterial(const core::stringc& textureName,
                                                const core::stringc& effectName,
                                                const core::stringc& materialFile)
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    video::CMaterialRendererManager* renderers = driver ? driver->getMaterialRendererManager() : nullptr;
    if (renderers)
    {
        if (!materialFile.empty())
        {
            collada::CColladaDatabase database(materialFile.c_str(),
                                               &collada::CColladaDatabase::DefaultFactory);
            if (database.getResFile())
            {
                if (collada::SEffect* effect = database.getEffect(effectName.c_str()))
                {
                    const boost::intrusive_ptr<video::CMaterialRenderer> renderer =
                        database.constructEffect(driver, effect, nullptr);
                    if (renderer)
                        m_material = video::CMaterial::allocate(renderer, nullptr, 0);
                }
            }
        }
        else
        {
            for (u32 type = 0; type < video::EMT_COUNT; ++type)
            {
                u16 id = renderers->getBuiltInRendererId(type);
                // 0xFFFF marks a built-in type whose renderer has no id yet, so the search creates
                // it in order to compare its name. Types after the match are not touched.
                if (id == 0xFFFF)
                    id = renderers->createMaterialRenderer(type);
                const boost::intrusive_ptr<video::CMaterial> shared =
                    renderers->getMaterialInstance(id, true);
                if (!shared || !shared->getMaterialRenderer())
                    continue;
                const char* name = shared->getMaterialRenderer()->getName();
                if (name && effectName == name)
                {
                    // The instance fetched above serves only to read the renderer's name; the node
                    // takes its material from createMaterialInstance.
                    m_material = renderers->createMaterialInstance(type);
                    break;
                }
            }
        }
    }

    const boost::intrusive_ptr<video::ITexture> texture = g_customResFactory.getTexture(textureName.c_str());
    if (texture)
        reallocateBuffers(false, true);
    if (m_material && m_material->getMaterialRenderer())
    {
        const u16 parameter = m_material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0);
        m_material->setParameter(parameter, 0u, texture);
    }
}

// Builds a new node from the settings of this one. Living particles are not copied, so the copy
// starts empty and fills from its own emitter.
scene::ISceneNode* CFpsParticleSystemSceneNode::clone()
{
    vector3d<f32> euler;
    m_rotation.toEulerDegree(euler);
    // The quaternion gives degrees, but the constructor expects radians.
    euler *= 3.14159265358979f / 180.0f;
    auto* copy = new CFpsParticleSystemSceneNode(false, m_id, m_position, euler, m_scale);
    // The copy is attached before Init runs, because Init gets its driver from the scene manager
    // and does nothing without one.
    if (m_sceneManager)
        m_sceneManager->getRootSceneNode()->addChild(copy);
    copy->Init();

    copy->setDirectionalRotation(m_bDirectionalRotation);
    copy->setProjectDirection(m_bProjectDirection);
    copy->setSysMinLifeTime(m_sysMinLifeTime);
    copy->setSysMaxLifeTime(m_sysMaxLifeTime);
    copy->setRestartTimeMin(m_restartTimeMin);
    copy->setRestartTimeMax(m_restartTimeMax);
    copy->setStartDelay(m_startDelay);
    // Called after the bounds are copied, so the copy draws its own lifetime and restart wait and
    // need not end together with the source.
    copy->SetRandomLifeTime();

    copy->cloneMembers(this);
    if (m_sceneManager)
        copy->setSceneManager(m_sceneManager);

    // The copy gets a material of its own, replacing the one from Init, so setting a parameter on
    // one node's material does not alter the other's.
    if (m_material)
        copy->m_material = m_material->clone();
    copy->m_materialVDAEPath = m_materialVDAEPath;

    // Affectors are rebuilt from their settings instead of shared, so each system can change or
    // remove its own. The list order is kept, since affectors run in that order.
    for (IFpsParticleAffector* affector : m_affectors)
    {
        IFpsParticleAffector* made = nullptr;
        switch (affector->getType())
        {
        case EFPAT_ATTRACT:
        {
            auto* a = static_cast<IFpsParticleAttractionAffector*>(affector);
            made = copy->createAttractionAffector(a->getPoint(), a->getSpeed(), a->getAttract(),
                                                  a->getAffectX(), a->getAffectY(), a->getAffectZ());
            break;
        }
        case EFPAT_FADE_OUT:
        {
            auto* a = static_cast<IFpsParticleFadeOutAffector*>(affector);
            made = copy->createFadeOutParticleAffector(a->getTargetColor(), a->getStartTimePercent(),
                                                       a->getEndTimePercent());
            break;
        }
        case EFPAT_GRAVITY:
        {
            auto* a = static_cast<IFpsParticleGravityAffector*>(affector);
            made = copy->createGravityAffector(a->getGravity(), a->getStartTimePercent(),
                                               a->getEndTimePercent());
            break;
        }
        case EFPAT_ROTATE:
        {
            auto* a = static_cast<IFpsParticleRotationAffector*>(affector);
            made = copy->createRotationAffector(a->getMinSpeed(), a->getMaxSpeed(), a->getPivotPoint(),
                                                a->getStartTimePercent(), a->getEndTimePercent());
            break;
        }
        case EFPAT_SCALE:
        {
            auto* a = static_cast<IFpsParticleSizeAffector*>(affector);
            made = copy->createSizeAffector(a->getTargetWidth(), a->getTargetHeight(),
                                            static_cast<u32>(a->getVariation()), a->getStartTimePercent(),
                                            a->getEndTimePercent());
            break;
        }
        case EFPAT_SPIN:
        {
            auto* a = static_cast<IFpsParticleSpinAffector*>(affector);
            made = copy->createSpinAffector(a->getMinSpin(), a->getMaxSpin(), a->getStartTimePercent(),
                                            a->getEndTimePercent());
            break;
        }
        default:
            break;
        }
        if (made)
        {
            copy->addAffector(made);
            made->drop();
        }
    }

    // The copy continues from the source's last tick, so its first step is measured from there
    // rather than being 0.
    copy->m_lastTime = m_lastTime;
    copy->m_bParticlesAreGlobal = m_bParticlesAreGlobal;

    // Only a box emitter can be rebuilt. The cast gives null for a missing emitter or another
    // class, and the copy then has none.
    auto* e = dynamic_cast<CFpsParticleBoxEmitter*>(m_emitter);
    if (e && e->getType() == EFPET_BOX)
    {
        IFpsParticleEmitter* made = copy->createBoxEmitter(
            e->getBox(), e->getDirection(), e->getSpeedVariation(), e->getMinParticlesPerSecond(),
            e->getMaxParticlesPerSecond(), static_cast<f32>(e->getParticleWidth()),
            static_cast<f32>(e->getParticleHeight()), e->getSizeVariation(), e->getMinStartColor(),
            e->getMaxStartColor(), e->getMinLifeTime(), e->getMaxLifeTime(), e->getMaxAngleDegreesXY(),
            e->getMaxAngleDegreesYZ(), e->getMaxAngleDegreesXZ(), e->getInitialRotMin(),
            e->getInitialRotMax());
        copy->setEmitter(made);
        made->drop();
    }
    return copy;
}
