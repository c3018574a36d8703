#pragma once

// Writes the particle emitters of resource images: the emitters library (root words 116 and 120,
// 144-byte records of the older kind with their shape records) and the newer-kind library (root
// words 124 and 128, 232-byte records with their axis-lock records). Emitter instances, with their
// force names and bound materials, are node instances of types 9 and 10 (`VdaeInstance`).

#include "tools/vdae/VdaeWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

/// The shape record of an older-kind emitter (36 bytes).
struct VdaeEmitterShape
{
    /// Mesh source 0: 1 cube, 2 star, 3 and 4 billboards, 7 sphere.
    std::uint32_t kind = 3;
    /// Billboards: value 2 locks axis 0, 4 axis 1.
    std::uint32_t lockFlags = 0;
    std::uint32_t lockMode = 0;
    float axis0[3] = {0, 0, 0};
    float axis1[3] = {0, 0, 0};
    /// Mesh source 2: "#" and the id of the node whose first instance gives the mesh (written in
    /// place of the kind).
    std::string nodeURL;
};

/// An older-kind emitter record. Empty value lists are written as null cells.
struct VdaeEmitter
{
    std::string id = "emitter";
    std::int32_t emitterType = 1;
    std::vector<float> shapeValues{1, 1, 1};
    std::int32_t maxParticles = 100;
    float birthRate = 10;
    float life = 1;
    float lifeVariation = 0;
    float targetSize = 1;
    float sizeVariation = 0;
    float sizeGrowthTime = 0;
    float sizeFadeTime = 0;
    float speed = 0;
    float speedVariation = 0;
    std::int32_t directionMode = 0;
    std::vector<float> directionValues;
    std::uint32_t meshSource = 0;
    /// Written as the shape record when set, else the shape cell is null.
    bool hasShape = true;
    VdaeEmitterShape shape;
    float animOffset = 0;
    float animOffsetVariation = 0;
    std::int32_t animKeyMappingType = 0;
    float animLength = 0;
    float animLengthVariation = 0;
    float animScaleMultiplier = 1;
    float animScaleMultiplierVariation = 0;
    float spinTime = 0;
    float spinVariation = 0;
    float spinPhase = 0;
    float spinPhaseVariation = 0;
    std::int32_t spinAxisType = 0;
    std::vector<float> spinAxisValues;
};

/// The axis-lock record of a newer-kind emitter (32 bytes).
struct VdaeVNPSLock
{
    bool enabled = false;
    std::uint8_t mode = 0;
    bool axesInEmitterSpace = false;
    bool lockAxis0 = false;
    bool lockAxis1 = false;
    float axis0[3] = {0, 0, 0};
    float axis1[3] = {0, 0, 0};
};

/// A newer-kind emitter record.
struct VdaeVNPSEmitter
{
    std::string id = "vnps";
    std::int32_t emitterType = 1;
    /// Empty: a null cell.
    std::vector<float> shapeDimensions{1, 1, 1};
    float birthRate = 10;
    float birthRateVariation = 0;
    std::int32_t maxParticles = 100;
    std::int32_t maxParticlesVariation = 0;
    float life = 1;
    float lifeVariation = 0;
    /// 0 billboards, 1 generic.
    std::uint8_t renderType = 0;
    /// Written as the lock record when set, else the lock cell is null.
    bool hasLock = true;
    VdaeVNPSLock lock;
    float targetSize = 1;
    float sizeVariation = 0;
    float sizeScale = 1;
    bool sizeScaleOverLife = false;
    float speed = 0;
    float speedVariation = 0;
    float speedScale = 1;
    bool speedScaleOverLife = false;
    float direction[3] = {0, 1, 0};
    float directionVariation[3] = {0, 0, 0};
    std::uint8_t startAngleType = 0;
    bool spinKeepAlignedToMotion = false;
    float spinPhase = 0;
    float spinPhaseVariation = 0;
    float spinTime = 0;
    float spinVariation = 0;
    float spinScale = 1;
    bool spinScaleOverLife = false;
    std::uint8_t spinAxisType = 0;
    float spinAxis[3] = {0, 0, 1};
    float spinAxisVariation[3] = {0, 0, 0};
    float spinPivotPoint[3] = {0, 0, 0};
    float motionRandom = 0;
    float motionRandomVariation = 0;
    float motionRandomScale = 1;
    bool motionRandomScaleOverLife = false;
    std::uint8_t textureSubDivise = 1;
    bool textureSubDiviseRandomPick = false;
};

/// A force record (16 bytes): kind 0 gravity, 1 wind, 2 deflector, and its parameter words.
/// Gravity: strength, decay, type; wind: strength, decay, type, turbulence, frequency, scale;
/// deflector: bounce, variation, chaos, friction, inheritVelocity, width, length. Types are
/// integers (write them with `VdaeForce::word`).
struct VdaeForce
{
    std::string id = "force";
    std::uint32_t kind = 0;
    /// The parameter words; empty: a null cell.
    std::vector<std::uint32_t> parameters;

    /// The word holding `value`'s bits.
    static std::uint32_t word(float value);
    static std::uint32_t word(std::int32_t value) { return static_cast<std::uint32_t>(value); }
    static VdaeForce gravity(const std::string& id, float strength, float decay, std::int32_t type);
    static VdaeForce wind(const std::string& id, float strength, float decay, std::int32_t type,
                          float turbulence, float frequency, float scale);
    static VdaeForce deflector(const std::string& id, float bounce, float variation, float chaos,
                               float friction, float inheritVelocity, float width, float length);
};

/// Writes `forces` as the root's forces library (root words 132 and 136); the library's place.
/// Force instances are node instances of type 12 whose URL is "#" and the force's id.
VdaePlace writeForces(VdaeWriter& writer, const std::vector<VdaeForce>& forces);

/// Writes `emitters` as the root's emitters library; the library's place.
VdaePlace writeEmitters(VdaeWriter& writer, const std::vector<VdaeEmitter>& emitters);
/// Writes `emitters` as the root's newer-kind emitters library; the library's place.
VdaePlace writeVNPSEmitters(VdaeWriter& writer, const std::vector<VdaeVNPSEmitter>& emitters);

} // namespace testsupport
