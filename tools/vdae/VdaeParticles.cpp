/*
 * Fills the particle and force libraries of an image through `VdaeWriter`. Each library function
 * writes the record count at a fixed root word and gets zeroed records back from `array`, then
 * fills them by byte offset. Optional parts, such as value lists, shapes and locks, are allocated
 * separately and hung on a cell by `ref`; when absent, the cell stays null. Words that are not
 * written keep their zero. The calls only append to the writer, so they belong before `build`.
 */
#include "tools/vdae/VdaeParticles.h"

#include <cstring>

namespace testsupport
{

namespace
{

// Strides in bytes: record i starts at i times the size, so the third older-kind emitter begins
// 288 bytes into its library.
const std::uint32_t EmitterSize = 144;
const std::uint32_t ShapeSize = 36;
const std::uint32_t VNPSEmitterSize = 232;
const std::uint32_t LockSize = 32;

/// `values` as a float array referenced from `at`; an empty list leaves the cell null.
void refFloats(VdaeWriter& writer, VdaePlace at, const std::vector<float>& values)
{
    // `alloc(0)` would return the current end of the data, which the next allocation also gets, so
    // a reference made here would point at unrelated bytes.
    if (values.empty())
        return;
    // No count is written beside the array; three values take 12 bytes.
    const VdaePlace array = writer.alloc(static_cast<std::uint32_t>(4 * values.size()));
    for (std::uint32_t i = 0; i < values.size(); ++i)
        writer.putFloat(array + 4 * i, values[i]);
    writer.ref(at, array);
}

// The array-reference parameter makes a vector of another length a compile error; the three floats
// take 12 bytes.
void putVector(VdaeWriter& writer, VdaePlace at, const float (&v)[3])
{
    writer.putFloats(at, {v[0], v[1], v[2]});
}

// Packs four byte fields into one word with `b0` lowest. The writer stores words low byte first,
// so `b0` gets the lowest address: `bytes(1, 2)` is 0x0201 and is stored as 01 02 00 00.
std::uint32_t bytes(std::uint32_t b0, std::uint32_t b1 = 0, std::uint32_t b2 = 0, std::uint32_t b3 = 0)
{
    return (b0 & 0xFF) | (b1 & 0xFF) << 8 | (b2 & 0xFF) << 16 | (b3 & 0xFF) << 24;
}

// The first 8 bytes depend on the mesh source: for source 2 a reference to the node URL and a zero
// word, otherwise the kind and the lock flags. The remaining 28 bytes are written the same way for
// both.
void writeShape(VdaeWriter& writer, VdaePlace at, const VdaeEmitter& emitter)
{
    const VdaeEmitterShape& shape = emitter.shape;
    const VdaePlace record = writer.alloc(ShapeSize);
    if (emitter.meshSource == 2)
    {
        if (!shape.nodeURL.empty())
            writer.refStr(record, shape.nodeURL);
    }
    else
    {
        writer.put32(record, shape.kind);
        writer.put32(record + 4, shape.lockFlags);
    }
    writer.put32(record + 8, shape.lockMode);
    putVector(writer, record + 12, shape.axis0);
    putVector(writer, record + 24, shape.axis1);
    writer.ref(at, record);
}

} // namespace

// Uses root word 116 for the count and 120 for the reference. With no emitters the returned place
// is a default one, which equals the root's own place, so it must not be used as a record.
VdaePlace writeEmitters(VdaeWriter& writer, const std::vector<VdaeEmitter>& emitters)
{
    const VdaePlace library =
        writer.array(writer.root() + 116, static_cast<std::uint32_t>(emitters.size()), EmitterSize);
    for (std::uint32_t i = 0; i < emitters.size(); ++i)
    {
        const VdaeEmitter& e = emitters[i];
        const VdaePlace at = library + EmitterSize * i;
        writer.refStr(at, e.id);
        writer.put32(at + 8, static_cast<std::uint32_t>(e.emitterType));
        refFloats(writer, at + 12, e.shapeValues);
        writer.put32(at + 24, static_cast<std::uint32_t>(e.maxParticles));
        writer.putFloat(at + 32, e.birthRate);
        // The order of the list is the layout: eight floats fill offsets 40 to 71, just before the
        // direction mode at 72.
        writer.putFloats(at + 40, {e.life, e.lifeVariation, e.targetSize, e.sizeVariation, e.sizeGrowthTime,
                                   e.sizeFadeTime, e.speed, e.speedVariation});
        writer.put32(at + 72, static_cast<std::uint32_t>(e.directionMode));
        refFloats(writer, at + 76, e.directionValues);
        writer.put32(at + 80, e.meshSource);
        // The shape is read according to the mesh source stored at offset 80, so `writeShape` gets
        // the whole emitter and branches on that same value.
        if (e.hasShape)
            writeShape(writer, at + 84, e);
        writer.putFloats(at + 92, {e.animOffset, e.animOffsetVariation});
        writer.put32(at + 100, static_cast<std::uint32_t>(e.animKeyMappingType));
        writer.putFloats(at + 104, {e.animLength, e.animLengthVariation, e.animScaleMultiplier,
                                    e.animScaleMultiplierVariation, e.spinTime, e.spinVariation, e.spinPhase,
                                    e.spinPhaseVariation});
        writer.put32(at + 136, static_cast<std::uint32_t>(e.spinAxisType));
        refFloats(writer, at + 140, e.spinAxisValues);
    }
    return library;
}

VdaePlace writeVNPSEmitters(VdaeWriter& writer, const std::vector<VdaeVNPSEmitter>& emitters)
{
    const VdaePlace library =
        writer.array(writer.root() + 124, static_cast<std::uint32_t>(emitters.size()), VNPSEmitterSize);
    for (std::uint32_t i = 0; i < emitters.size(); ++i)
    {
        const VdaeVNPSEmitter& e = emitters[i];
        const VdaePlace at = library + VNPSEmitterSize * i;
        writer.refStr(at, e.id);
        writer.put32(at + 8, static_cast<std::uint32_t>(e.emitterType));
        refFloats(writer, at + 12, e.shapeDimensions);
        writer.putFloats(at + 16, {e.birthRate, e.birthRateVariation});
        writer.put32(at + 24, static_cast<std::uint32_t>(e.maxParticles));
        writer.put32(at + 28, static_cast<std::uint32_t>(e.maxParticlesVariation));
        writer.putFloats(at + 32, {e.life, e.lifeVariation});
        // A byte-sized field is written as a whole word whose other three bytes are zero.
        writer.put32(at + 40, bytes(e.renderType));
        if (e.hasLock)
        {
            const VdaeVNPSLock& l = e.lock;
            const VdaePlace lock = writer.alloc(LockSize);
            // The five byte fields run over into a second word: `lockAxis1` is byte 4, and the
            // axes follow at 8 and 20, ending the record at 32.
            writer.put32(lock, bytes(l.enabled, l.mode, l.axesInEmitterSpace, l.lockAxis0));
            writer.put32(lock + 4, bytes(l.lockAxis1));
            putVector(writer, lock + 8, l.axis0);
            putVector(writer, lock + 20, l.axis1);
            writer.ref(at + 44, lock);
        }
        writer.putFloats(at + 48, {e.targetSize, e.sizeVariation, e.sizeScale});
        writer.put32(at + 60, bytes(e.sizeScaleOverLife));
        writer.putFloats(at + 64, {e.speed, e.speedVariation, e.speedScale});
        writer.put32(at + 76, bytes(e.speedScaleOverLife));
        putVector(writer, at + 80, e.direction);
        putVector(writer, at + 92, e.directionVariation);
        writer.put32(at + 104, bytes(e.startAngleType, e.spinKeepAlignedToMotion));
        writer.putFloats(at + 108,
                         {e.spinPhase, e.spinPhaseVariation, e.spinTime, e.spinVariation, e.spinScale});
        writer.put32(at + 128, bytes(e.spinScaleOverLife));
        writer.put32(at + 132, bytes(e.spinAxisType));
        putVector(writer, at + 136, e.spinAxis);
        putVector(writer, at + 148, e.spinAxisVariation);
        // The variation before this ends at 160, so the word there is skipped and stays zero, as
        // does the one at 176.
        putVector(writer, at + 164, e.spinPivotPoint);
        writer.putFloats(at + 180, {e.motionRandom, e.motionRandomVariation, e.motionRandomScale});
        writer.put32(at + 192, bytes(e.motionRandomScaleOverLife));
        // The pick flag is the third byte, at offset 198, with a zero byte before it. Offsets 200
        // to 231 are left zero.
        writer.put32(at + 196, bytes(e.textureSubDivise, 0, e.textureSubDiviseRandomPick));
    }
    return library;
}

// Copies the bits rather than converting the number: 1.0f gives 0x3F800000.
std::uint32_t VdaeForce::word(float value)
{
    std::uint32_t w;
    std::memcpy(&w, &value, sizeof w);
    return w;
}

// `type` is an integer, so it selects the other `word` overload and keeps its value: 1 is stored
// as 1, not as the bits of 1.0f.
VdaeForce VdaeForce::gravity(const std::string& id, float strength, float decay, std::int32_t type)
{
    return {id, 0, {word(strength), word(decay), word(type)}};
}

VdaeForce VdaeForce::wind(const std::string& id, float strength, float decay, std::int32_t type,
                          float turbulence, float frequency, float scale)
{
    return {id, 1, {word(strength), word(decay), word(type), word(turbulence), word(frequency), word(scale)}};
}

VdaeForce VdaeForce::deflector(const std::string& id, float bounce, float variation, float chaos,
                               float friction, float inheritVelocity, float width, float length)
{
    return {id,
            2,
            {word(bounce), word(variation), word(chaos), word(friction), word(inheritVelocity), word(width),
             word(length)}};
}

// Uses root word 132 for the count and 136 for the reference; an empty list gives the default
// place, as in `writeEmitters`.
VdaePlace writeForces(VdaeWriter& writer, const std::vector<VdaeForce>& forces)
{
    const std::uint32_t ForceSize = 16;
    const VdaePlace library =
        writer.array(writer.root() + 132, static_cast<std::uint32_t>(forces.size()), ForceSize);
    for (std::uint32_t i = 0; i < forces.size(); ++i)
    {
        const VdaeForce& f = forces[i];
        const VdaePlace at = library + ForceSize * i;
        writer.refStr(at, f.id);
        writer.put32(at + 8, f.kind);
        // An empty list must skip the reference for the same reason as in `refFloats`.
        if (!f.parameters.empty())
        {
            const VdaePlace words = writer.alloc(static_cast<std::uint32_t>(4 * f.parameters.size()));
            for (std::uint32_t k = 0; k < f.parameters.size(); ++k)
                writer.put32(words + 4 * k, f.parameters[k]);
            writer.ref(at + 12, words);
        }
    }
    return library;
}

} // namespace testsupport
