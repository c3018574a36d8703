#pragma once

#include "engine/collada/RelPtr.h"

#include <cstddef>
#include <cstdint>

// Particle emitter, force and coronas records of a loaded resource image, read in place.

namespace vitrel
{
namespace collada
{

struct SInstance;

/// An emitter's shape record (36 bytes). With mesh source 0 its first words are the shape kind
/// and the billboard lock flags; with mesh source 2 they are the URL of the node whose first
/// instance gives the particle mesh and, set after loading, that instance.
struct SEmitterShape
{
    enum E_KIND : std::uint32_t
    {
        EK_CUBE = 1,
        EK_STAR = 2,
        EK_BILLBOARD = 3,
        EK_BILLBOARD_2 = 4,
        EK_SPHERE = 7
    };

    union
    {
        /// Mesh source 2: '#' and the id of the node whose first instance gives the mesh.
        res::String NodeURL;
        /// Mesh source 0: the shape kind.
        std::uint32_t Kind;
    };
    union
    {
        /// Mesh source 2: set after loading to that node's first instance record.
        res::RelPtr<SInstance> MeshInstance;
        /// Mesh source 0, billboards: bit value 2 locks axis 0, 4 axis 1.
        std::uint32_t LockFlags;
    };
    std::uint32_t LockMode;
    float Axis0[3];
    float Axis1[3];
};

/// A particle emitter of the emitters library (144 bytes), the older particle kind.
struct SEmitter
{
    enum E_MESH_SOURCE : std::uint32_t
    {
        EMS_SHAPE = 0,
        EMS_SCENE_NODE = 2
    };

    res::String Id;
    std::uint32_t m_cell4;
    /// 0 box, 1 sphere, 2 cylinder.
    std::int32_t EmitterType;
    /// Radius or length, then width or height, then height.
    res::RelPtr<float> ShapeValues;
    std::uint32_t m_cell16[2];
    std::int32_t MaxParticles;
    std::uint32_t m_cell28;
    float BirthRate;
    std::uint32_t m_cell36;
    float Life;
    float LifeVariation;
    float TargetSize;
    float SizeVariation;
    float SizeGrowthTime;
    float SizeFadeTime;
    float Speed;
    float SpeedVariation;
    /// 0 random, 1 direction and variation, 2 variation only.
    std::int32_t DirectionMode;
    /// Mode 1: direction x, y, z and the variation; mode 2: the variation in [1].
    res::RelPtr<float> DirectionValues;
    std::uint32_t MeshSource;
    res::RelPtr<SEmitterShape> Shape;
    std::uint32_t m_cell88;
    float AnimOffset;
    float AnimOffsetVariation;
    std::int32_t AnimKeyMappingType;
    float AnimLength;
    float AnimLengthVariation;
    float AnimScaleMultiplier;
    float AnimScaleMultiplierVariation;
    float SpinTime;
    float SpinVariation;
    float SpinPhase;
    float SpinPhaseVariation;
    std::int32_t SpinAxisType;
    /// Axis type 1: the axis x, y, z and the variation.
    res::RelPtr<float> SpinAxisValues;
};

/// The billboard axis-lock record of a newer-kind emitter (32 bytes).
struct SVNPSLock
{
    std::uint8_t Enabled;
    /// 0 axis 1 locked without direction, 1 axis 1 along `Axis1`, 2 the axes chosen below.
    std::uint8_t Mode;
    std::uint8_t AxesInEmitterSpace;
    std::uint8_t LockAxis0;
    std::uint8_t LockAxis1;
    std::uint8_t m_pad5[3];
    float Axis0[3];
    float Axis1[3];
};

/// An emitter of the newer kind (232 bytes).
struct SVNPSEmitter
{
    enum E_RENDER_TYPE : std::uint8_t
    {
        ERT_BILLBOARDS = 0,
        ERT_GENERIC = 1
    };

    res::String Id;
    std::uint32_t m_cell4;
    /// 0 box, 1 sphere, 2 cylinder.
    std::int32_t EmitterType;
    /// d0, d1, d2 of the emitter's shape.
    res::RelPtr<float> ShapeDimensions;
    float BirthRate;
    float BirthRateVariation;
    std::int32_t MaxParticles;
    std::int32_t MaxParticlesVariation;
    float Life;
    float LifeVariation;
    std::uint8_t RenderType;
    std::uint8_t m_pad41[3];
    res::RelPtr<SVNPSLock> Lock;
    float TargetSize;
    float SizeVariation;
    float SizeScale;
    std::uint8_t SizeScaleOverLife;
    std::uint8_t m_pad61[3];
    float Speed;
    float SpeedVariation;
    float SpeedScale;
    std::uint8_t SpeedScaleOverLife;
    std::uint8_t m_pad77[3];
    float Direction[3];
    float DirectionVariation[3];
    std::uint8_t StartAngleType;
    std::uint8_t SpinKeepAlignedToMotion;
    std::uint8_t m_pad106[2];
    float SpinPhase;
    float SpinPhaseVariation;
    float SpinTime;
    float SpinVariation;
    float SpinScale;
    std::uint8_t SpinScaleOverLife;
    std::uint8_t m_pad129[3];
    std::uint8_t SpinAxisType;
    std::uint8_t m_pad133[3];
    float SpinAxis[3];
    float SpinAxisVariation[3];
    std::uint32_t m_cell160;
    float SpinPivotPoint[3];
    std::uint32_t m_cell176;
    float MotionRandom;
    float MotionRandomVariation;
    float MotionRandomScale;
    std::uint8_t MotionRandomScaleOverLife;
    std::uint8_t m_pad193[3];
    std::uint8_t TextureSubDivise;
    std::uint8_t m_cell197;
    std::uint8_t TextureSubDiviseRandomPick;
    std::uint8_t m_pad199;
    std::uint32_t m_cell200[8];
};

/// A particle force (16 bytes).
struct SForce
{
    enum E_KIND : std::uint32_t
    {
        EK_GRAVITY = 0,
        EK_WIND = 1,
        EK_DEFLECTOR = 2
    };

    res::String Id;
    std::uint32_t m_cell4;
    std::uint32_t Kind;
    /// The parameter words (three for gravity, six for wind, seven for a deflector); null: none.
    res::RelPtr<std::uint32_t> Parameters;
};

/// A coronas record (36 bytes): one glow sprite.
struct SCoronas
{
    res::String Id;
    /// Becomes the node's name.
    res::String Name;
    /// Half-width and half-height factors of the quad.
    float Width;
    float Height;
    /// Spin per unit of camera distance, in hundredths of a full turn.
    float SpinRate;
    /// Spin angle at distance 0, in radians.
    float SpinOffset;
    float Reserved[2];
    std::uint8_t ReservedFlag;
    std::uint8_t m_pad33[3];
};

static_assert(sizeof(SEmitterShape) == 36 && offsetof(SEmitterShape, LockMode) == 8 &&
                  offsetof(SEmitterShape, Axis1) == 24,
              "SEmitterShape layout");
static_assert(sizeof(SEmitter) == 144 && offsetof(SEmitter, MaxParticles) == 24 &&
                  offsetof(SEmitter, BirthRate) == 32 && offsetof(SEmitter, Life) == 40 &&
                  offsetof(SEmitter, DirectionMode) == 72 && offsetof(SEmitter, MeshSource) == 80 &&
                  offsetof(SEmitter, Shape) == 84 && offsetof(SEmitter, AnimOffset) == 92 &&
                  offsetof(SEmitter, AnimScaleMultiplier) == 112 && offsetof(SEmitter, SpinAxisType) == 136 &&
                  offsetof(SEmitter, SpinAxisValues) == 140,
              "SEmitter layout");
static_assert(sizeof(SVNPSLock) == 32 && offsetof(SVNPSLock, Axis0) == 8 && offsetof(SVNPSLock, Axis1) == 20,
              "SVNPSLock layout");
static_assert(sizeof(SVNPSEmitter) == 232 && offsetof(SVNPSEmitter, RenderType) == 40 &&
                  offsetof(SVNPSEmitter, Lock) == 44 && offsetof(SVNPSEmitter, SizeScaleOverLife) == 60 &&
                  offsetof(SVNPSEmitter, Direction) == 80 &&
                  offsetof(SVNPSEmitter, DirectionVariation) == 92 &&
                  offsetof(SVNPSEmitter, StartAngleType) == 104 && offsetof(SVNPSEmitter, SpinPhase) == 108 &&
                  offsetof(SVNPSEmitter, SpinScaleOverLife) == 128 &&
                  offsetof(SVNPSEmitter, SpinAxisType) == 132 && offsetof(SVNPSEmitter, SpinAxis) == 136 &&
                  offsetof(SVNPSEmitter, SpinAxisVariation) == 148 &&
                  offsetof(SVNPSEmitter, SpinPivotPoint) == 164 &&
                  offsetof(SVNPSEmitter, MotionRandom) == 180 &&
                  offsetof(SVNPSEmitter, MotionRandomScaleOverLife) == 192 &&
                  offsetof(SVNPSEmitter, TextureSubDivise) == 196 &&
                  offsetof(SVNPSEmitter, TextureSubDiviseRandomPick) == 198,
              "SVNPSEmitter layout");
static_assert(sizeof(SForce) == 16 && offsetof(SForce, Kind) == 8 && offsetof(SForce, Parameters) == 12,
              "SForce layout");
static_assert(sizeof(SCoronas) == 36 && offsetof(SCoronas, Width) == 8 &&
                  offsetof(SCoronas, SpinOffset) == 20 && offsetof(SCoronas, ReservedFlag) == 32,
              "SCoronas layout");

} // namespace collada
} // namespace vitrel
