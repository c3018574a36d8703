/*
 * Turns effect descriptions and level primitives into raw bytes, built in layers. Small append
 * helpers grow a byte vector, the record writers call them in stored field order, and emitters and
 * affectors serialize themselves into a memory stream whose bytes are copied out. Particle-system
 * bytes then go into an effect's data, and that data into the library. The records carry no
 * overall length or field tags, so a changed order or width shifts whatever follows it.
 */
#include "tools/fpsfx/FpsFxWriter.h"

#include "engine/io/CMemoryStream.h"
#include "game/fx/IFpsParticleAffector.h"
#include "game/fx/IFpsParticleEmitter.h"
#include "game/objects/CComponentBuiltinBox.h"
#include "game/objects/CComponentBuiltinCylinder.h"
#include "game/objects/CComponentBuiltinPlane.h"

#include <cstring>

namespace fpsfx
{

namespace
{

// Most significant byte first: 6 becomes 00 00 00 06. The shifts work on the unsigned value, so -1
// becomes FF FF FF FF.
void PutInt(Bytes& out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Stores the float's bit pattern, not a converted number: 1.0f goes out as 3F 80 00 00. The copy
// through memcpy avoids reading a float through an integer pointer.
void PutFloat(Bytes& out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutInt(out, static_cast<std::int32_t>(bits));
}

// A 32-bit byte count, then the characters without a terminator; an empty string is four zero
// bytes.
void PutString(Bytes& out, const std::string& text)
{
    PutInt(out, static_cast<std::int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void PutColourBytes(Bytes& out, vitrel::video::SColor colour)
{
    out.push_back(static_cast<std::uint8_t>(colour.getRed()));
    out.push_back(static_cast<std::uint8_t>(colour.getGreen()));
    out.push_back(static_cast<std::uint8_t>(colour.getBlue()));
    out.push_back(static_cast<std::uint8_t>(colour.getAlpha()));
}

// Returns an owned copy, because the callers' streams are locals that end with the call.
Bytes StreamBytes(const CMemoryStream& stream)
{
    return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

} // namespace

Bytes EmitterRecord(const IFpsParticleEmitter& emitter)
{
    CMemoryStream stream(128);
    emitter.Serialize(stream);
    return StreamBytes(stream);
}

// The type code stays beside the record instead of inside it; WriteParticleSystem puts it in front
// of the record's bytes.
SAffectorEntry AffectorEntry(const IFpsParticleAffector& affector)
{
    CMemoryStream stream(64);
    affector.Serialize(stream);
    return SAffectorEntry{static_cast<std::int32_t>(affector.getType()), StreamBytes(stream)};
}

Bytes WriteParticleSystem(const SParticleSystemRecord& record)
{
    Bytes out;
    PutString(out, record.name);
    out.push_back(record.particlesAreGlobal);
    out.push_back(record.directionalRotation);
    out.push_back(record.projectDirection);
    // The order of this list is the stored order of the six integers.
    for (std::int32_t value : {record.sysMinLifeTime, record.sysMaxLifeTime, record.restartTimeMin,
                               record.restartTimeMax, record.startDelay, record.renderingLayer})
        PutInt(out, value);
    for (float value : record.uvMapping)
        PutFloat(out, value);
    PutInt(out, record.emitterKind);
    // Another kind ends the record right after the kind itself. With the name "ab" that makes 6 +
    // 3 + 24 + 16 + 4 = 53 bytes, and emitter, affectors and the three strings are dropped.
    if (record.emitterKind == 0)
    {
        // Appended without a length, so the caller must supply a record of exactly the expected
        // size; a shorter one would move the affector count forward.
        out.insert(out.end(), record.emitterRecord.begin(), record.emitterRecord.end());
        PutInt(out, static_cast<std::int32_t>(record.affectors.size()));
        for (const SAffectorEntry& entry : record.affectors)
        {
            PutInt(out, entry.type);
            out.insert(out.end(), entry.record.begin(), entry.record.end());
        }
        PutString(out, record.textureName);
        PutString(out, record.effectName);
        PutString(out, record.materialFile);
    }
    return out;
}

Bytes WriteBoxRecord(const CComponentBuiltinBox& box)
{
    Bytes out;
    for (float value : box.m_size)
        PutFloat(out, value);
    for (const CComponentBuiltinBox::SFace& face : box.m_faces)
    {
        PutInt(out, face.m_faceType);
        PutColourBytes(out, face.m_color);
    }
    return out;
}

Bytes WriteCylinderRecord(const CComponentBuiltinCylinder& cylinder)
{
    Bytes out;
    PutFloat(out, cylinder.m_radius);
    PutFloat(out, cylinder.m_height);
    // One byte, not a word, so the fields after it start at the odd offset 9.
    out.push_back(cylinder.m_closed ? 1 : 0);
    PutInt(out, cylinder.m_topFaceType);
    PutColourBytes(out, cylinder.m_topColor);
    PutInt(out, cylinder.m_bottomFaceType);
    PutColourBytes(out, cylinder.m_bottomColor);
    PutInt(out, cylinder.m_sectors);
    PutInt(out, cylinder.m_sectorsEnabled);
    PutInt(out, cylinder.m_sectorFaceType);
    PutColourBytes(out, cylinder.m_evenFacesColor);
    PutColourBytes(out, cylinder.m_oddFacesColor);
    return out;
}

Bytes WritePlaneRecord(const CComponentBuiltinPlane& plane)
{
    Bytes out;
    PutFloat(out, plane.m_width);
    PutFloat(out, plane.m_height);
    PutInt(out, plane.m_value);
    PutColourBytes(out, plane.m_color);
    return out;
}

// The name length here takes 16 bits, unlike PutString's 32, so a name must stay within 65535
// bytes. The systems are joined without lengths between them.
Bytes WriteEffectData(const std::string& name, const std::vector<Bytes>& systems)
{
    Bytes out;
    out.push_back(static_cast<std::uint8_t>(name.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    PutInt(out, static_cast<std::int32_t>(systems.size()));
    for (const Bytes& system : systems)
        out.insert(out.end(), system.begin(), system.end());
    return out;
}

Bytes WriteEffectsLibrary(const std::vector<SEffectEntry>& effects, std::int32_t version)
{
    Bytes out;
    // Least significant byte first, the reverse of PutInt: version 6 becomes 06 00 00 00.
    auto word = [&out](std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    word(static_cast<std::uint32_t>(version));
    word(static_cast<std::uint32_t>(effects.size()));
    // Offsets count from the start of the blob, not of the file. Data of 10 and 20 bytes gets
    // offsets 0 and 10, and the sum left over, 30, is the blob size written after the table.
    std::uint32_t offset = 0;
    for (const SEffectEntry& effect : effects)
    {
        word(static_cast<std::uint32_t>(effect.name.size()));
        out.insert(out.end(), effect.name.begin(), effect.name.end());
        word(offset);
        offset += static_cast<std::uint32_t>(effect.data.size());
    }
    word(offset);
    // Must run in the same order as the table loop, or the offsets would point into the wrong
    // effect.
    for (const SEffectEntry& effect : effects)
        out.insert(out.end(), effect.data.begin(), effect.data.end());
    return out;
}

} // namespace fpsfx
