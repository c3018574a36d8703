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

/// An emitter's shape record as far as the scene link reads it.
struct SEmitterShape
{
    /// With mesh source 2: '#' and the id of the node whose first instance gives the mesh.
    res::String NodeURL;
    /// Set after loading to that node's first instance record.
    res::RelPtr<SInstance> MeshInstance;
};

/// A particle emitter of the emitters library (144 bytes).
struct SEmitter
{
    enum E_MESH_SOURCE : std::uint32_t
    {
        EMS_SCENE_NODE = 2
    };

    res::String Id;
    std::uint32_t m_cell4[19];
    std::uint32_t MeshSource;
    res::RelPtr<SEmitterShape> Shape;
    std::uint32_t m_cell88[14];
};

/// An emitter of the newer kind (232 bytes).
struct SVNPSEmitter
{
    res::String Id;
    std::uint32_t m_cell4[57];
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
    std::uint32_t m_cell12;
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

static_assert(sizeof(SEmitterShape) == 8, "SEmitterShape layout");
static_assert(sizeof(SEmitter) == 144 && offsetof(SEmitter, MeshSource) == 80 &&
                  offsetof(SEmitter, Shape) == 84,
              "SEmitter layout");
static_assert(sizeof(SVNPSEmitter) == 232, "SVNPSEmitter layout");
static_assert(sizeof(SForce) == 16 && offsetof(SForce, Kind) == 8, "SForce layout");
static_assert(sizeof(SCoronas) == 36 && offsetof(SCoronas, Width) == 8 &&
                  offsetof(SCoronas, SpinOffset) == 20 && offsetof(SCoronas, ReservedFlag) == 32,
              "SCoronas layout");

} // namespace collada
} // namespace vitrel
