#pragma once

#include "engine/collada/RelPtr.h"

#include <cstddef>
#include <cstdint>

// Geometry and controller records of a loaded resource image, read in place.

namespace vitrel
{
namespace collada
{

struct SMesh;
struct SSkin;

/// A geometry of the geometries library (16 bytes).
struct SGeometry
{
    res::String Id;
    std::uint32_t m_cell4;
    /// Non-zero: the record carries no mesh of this file.
    std::uint32_t External;
    res::RelPtr<SMesh> Mesh;
};

/// A morph controller's record: its targets and their default weights.
struct SMorph
{
    std::uint32_t m_cell0[4];
    std::uint32_t TargetCount;
    /// In the file geometry indices; after post-load processing references to the geometries.
    res::RelPtr<res::RelPtr<SGeometry>> Targets;
    std::uint32_t m_cell24;
    /// One default weight per target.
    res::RelPtr<float> Weights;
};

/// A controller of the controllers library (12 bytes); its id is its second word.
struct SController
{
    enum E_KIND : std::uint32_t
    {
        EK_SKIN = 0,
        EK_MORPH = 1
    };

    SSkin* getSkin() const { return Kind == EK_SKIN ? Record.as<SSkin>() : nullptr; }
    SMorph* getMorph() const { return Kind == EK_MORPH ? Record.as<SMorph>() : nullptr; }

    std::uint32_t Kind;
    res::String Id;
    res::RelPtr<void> Record;
};

static_assert(sizeof(SGeometry) == 16 && offsetof(SGeometry, External) == 8 &&
                  offsetof(SGeometry, Mesh) == 12,
              "SGeometry layout");
static_assert(sizeof(SMorph) == 32 && offsetof(SMorph, TargetCount) == 16 &&
                  offsetof(SMorph, Targets) == 20 && offsetof(SMorph, Weights) == 28,
              "SMorph layout");
static_assert(sizeof(SController) == 12 && offsetof(SController, Id) == 4 &&
                  offsetof(SController, Record) == 8,
              "SController layout");

} // namespace collada
} // namespace vitrel
