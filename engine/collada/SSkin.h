#pragma once

#include "engine/collada/ObjectSlot.h"
#include "engine/collada/RelPtr.h"

#include <cstddef>
#include <cstdint>

namespace vitrel
{
namespace video
{
class IBuffer;
}

namespace collada
{

/// A skin controller's record (156 bytes): joints, bind matrices and per-vertex influences.
/// Matrices are 16 floats in the element order of the engine's matrices.
struct SSkin
{
    std::uint32_t m_cell0;
    /// One inverse bind matrix (16 floats) per joint.
    res::RelPtr<float> InverseBindMatrices;
    std::uint32_t m_cell8[2];
    float BindShapeMatrix[16];
    std::uint32_t m_cell80[8];
    /// "#" and the id of the skinned geometry or of another controller.
    res::String Source;
    std::int32_t JointCount;
    /// One scope id per joint.
    res::RelPtr<res::String> JointNames;
    std::uint32_t m_cell124;
    /// One record per source vertex: 4 joint index bytes, then `MaxInfluences` float weights.
    res::RelPtr<std::uint8_t> Influences;
    std::uint32_t m_cell132[2];
    /// Non-zero when per-joint boxes exist.
    std::uint32_t JointBoxCount;
    /// Six floats per joint: minimum and maximum corner in the joint's space.
    res::RelPtr<float> JointBoxes;
    /// Run time: the influence records as a vertex buffer shared by every mesh of this skin.
    res::ObjectSlot<video::IBuffer> InfluenceBuffer;
    std::uint8_t MaxInfluences;
    std::uint8_t m_pad153[3];

    /// Bytes of one influence record.
    std::uint32_t getInfluenceStride() const { return (MaxInfluences + 1u) * 4u; }
};

static_assert(sizeof(SSkin) == 156 && offsetof(SSkin, InverseBindMatrices) == 4 &&
                  offsetof(SSkin, BindShapeMatrix) == 16 && offsetof(SSkin, Source) == 112 &&
                  offsetof(SSkin, JointCount) == 116 && offsetof(SSkin, JointNames) == 120 &&
                  offsetof(SSkin, Influences) == 128 && offsetof(SSkin, JointBoxCount) == 140 &&
                  offsetof(SSkin, JointBoxes) == 144 && offsetof(SSkin, InfluenceBuffer) == 148 &&
                  offsetof(SSkin, MaxInfluences) == 152,
              "SSkin layout");

} // namespace collada
} // namespace vitrel
