#pragma once

// Writers of the game's effect data: particle-system records as the effects library stores them
// and the box, cylinder and plane records of level objects. Every number is big-endian.

#include "engine/video/SColor.h"

#include <cstdint>
#include <string>
#include <vector>

class IFpsParticleAffector;
class IFpsParticleEmitter;
class CComponentBuiltinBox;
class CComponentBuiltinCylinder;
class CComponentBuiltinPlane;

namespace fpsfx
{

using Bytes = std::vector<std::uint8_t>;

/// One affector entry: its type code and its record (empty for codes without one).
struct SAffectorEntry
{
    std::int32_t type = 0;
    Bytes record;
};

/// A particle-system record field by field. Flag bytes are written as given, so that values other
/// than 0 and 1 can be stored.
struct SParticleSystemRecord
{
    std::string name;
    std::uint8_t particlesAreGlobal = 1;
    std::uint8_t directionalRotation = 1;
    std::uint8_t projectDirection = 0;
    std::int32_t sysMinLifeTime = -1;
    std::int32_t sysMaxLifeTime = -1;
    std::int32_t restartTimeMin = -1;
    std::int32_t restartTimeMax = -1;
    std::int32_t startDelay = 0;
    std::int32_t renderingLayer = 0;
    /// Upper-left X, Y, lower-right X, Y.
    float uvMapping[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::int32_t emitterKind = 0;
    /// The 96-byte box emitter record (see `EmitterRecord`); written only for kind 0.
    Bytes emitterRecord;
    std::vector<SAffectorEntry> affectors;
    std::string textureName;
    std::string effectName;
    std::string materialFile;
};

/// The emitter's record as its own `Serialize` writes it.
Bytes EmitterRecord(const IFpsParticleEmitter& emitter);
/// The affector's entry: its type code and the record its `Serialize` writes.
SAffectorEntry AffectorEntry(const IFpsParticleAffector& affector);

/// The bytes of a particle-system record.
Bytes WriteParticleSystem(const SParticleSystemRecord& record);

/// A box record: width, depth, height, then six faces (type, colour bytes red, green, blue, alpha).
Bytes WriteBoxRecord(const CComponentBuiltinBox& box);
/// A cylinder record (45 bytes).
Bytes WriteCylinderRecord(const CComponentBuiltinCylinder& cylinder);
/// A plane record (16 bytes).
Bytes WritePlaneRecord(const CComponentBuiltinPlane& plane);

/// One effect of an effects library: its name in the table and its data in the blob.
struct SEffectEntry
{
    std::string name;
    Bytes data;
};

/// An effect's data as the blob holds it: the name (16-bit length, then the bytes), the system
/// count and the particle-system records in order.
Bytes WriteEffectData(const std::string& name, const std::vector<Bytes>& systems);
/// A whole "effects.bin": version, count and the table (name length, name, offset of the data in
/// the blob) as 32-bit little-endian words, then the blob size and the blob (the effects' data one
/// after the other, in order).
Bytes WriteEffectsLibrary(const std::vector<SEffectEntry>& effects, std::int32_t version = 6);

} // namespace fpsfx
