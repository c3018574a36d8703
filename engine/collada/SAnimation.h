#pragma once

#include "engine/collada/ObjectSlot.h"
#include "engine/collada/RelPtr.h"

#include <cstddef>
#include <cstdint>

// Animation records of a loaded resource image, read in place. Cells named m_cellN are not read
// yet; their owners name them when they need them.

namespace vitrel
{
namespace collada
{

class IAnimationTrackEx;

/// The animated target of an animation.
struct SChannel
{
    /// Channel types as the track choice and the default values read them.
    enum Type : std::uint32_t
    {
        POSITION = 1,
        POSITION_X = 2,
        POSITION_Y = 3,
        POSITION_Z = 4,
        ROTATION = 5,
        ROTATION_ANGLE_FIRST = 6,
        ROTATION_ANGLE_LAST = 9,
        SCALE = 10,
        SCALE_X = 11,
        SCALE_Y = 12,
        SCALE_Z = 13,
        MORPH_WEIGHT = 14,
        LIGHT_COLOR = 16,
        VISIBILITY = 20,
        MATERIAL_PARAMETER = 86,
        TEXTURE_TRANSFORM_FIRST = 87,
        TEXTURE_TRANSFORM_LAST = 91
    };

    /// The sub-index (a morph target's number) kept in the low byte of the parameter word.
    std::uint8_t getSubIndex() const { return static_cast<std::uint8_t>(Parameter.raw() & 0xff); }

    std::uint32_t m_cell0;
    res::String TargetId;
    std::uint32_t ChannelType;
    /// Material-parameter channels: the parameter's name; other channels: the sub-index word.
    res::String Parameter;
};

/// Value description of an animated material parameter.
struct SAnimationParameterInfo
{
    std::uint32_t m_cell0[4];
    /// 1 byte colour, 6 float.
    std::uint32_t ValueKind;
    std::uint32_t ComponentCount;
};

/// Which components of a material parameter's value an animation drives.
struct SComponentSelector
{
    /// Bit k: component k; 15: all.
    std::uint32_t Mask;
    /// Components of the parameter's value, 1 to 4.
    std::uint32_t Count;
};

/// How an animation's keys are stored.
struct SKeyEncoding
{
    /// 0 8-bit, 1 16-bit, 2 32-bit float.
    std::uint32_t Storage;
};

/// One animation of the animations library (32 bytes).
struct SAnimation
{
    res::String Id;
    std::uint32_t m_cell4;
    res::RelPtr<SAnimationParameterInfo> ParameterInfo;
    std::uint32_t m_cell12;
    res::RelPtr<SChannel> Channel;
    /// The track that plays this animation, chosen after loading (the file's value means nothing).
    res::ObjectSlot<IAnimationTrackEx> Track;
    res::RelPtr<SComponentSelector> Selector;
    /// Null: float keys.
    res::RelPtr<SKeyEncoding> KeyEncoding;
};

/// A time range of the streamed animation data (24 bytes); the later cells belong to the streaming.
struct SAnimationSegment
{
    std::int32_t Start;
    std::int32_t End;
    std::uint32_t m_cell8[4];
};

/// The segment list the root record points to.
struct SAnimationSegmentList
{
    std::int32_t Count;
    res::RelPtr<SAnimationSegment> Segments;
};

/// A named animation clip (12 bytes).
struct SAnimationClip
{
    res::String Id;
    std::uint32_t m_cell4[2];
};

/// The clip library: the root record's clip count and array as one record.
struct SLibraryAnimationClips : res::vector<SAnimationClip>
{
};

static_assert(sizeof(SChannel) == 16 && offsetof(SChannel, TargetId) == 4 &&
                  offsetof(SChannel, ChannelType) == 8 && offsetof(SChannel, Parameter) == 12,
              "SChannel layout");
static_assert(offsetof(SAnimationParameterInfo, ValueKind) == 16 &&
                  offsetof(SAnimationParameterInfo, ComponentCount) == 20,
              "SAnimationParameterInfo layout");
static_assert(sizeof(SComponentSelector) == 8 && sizeof(SKeyEncoding) == 4, "selector and key encoding");
static_assert(sizeof(SAnimation) == 32 && offsetof(SAnimation, ParameterInfo) == 8 &&
                  offsetof(SAnimation, Channel) == 16 && offsetof(SAnimation, Track) == 20 &&
                  offsetof(SAnimation, Selector) == 24 && offsetof(SAnimation, KeyEncoding) == 28,
              "SAnimation layout");
static_assert(sizeof(SAnimationSegment) == 24 && offsetof(SAnimationSegment, End) == 4,
              "SAnimationSegment layout");
static_assert(sizeof(SAnimationSegmentList) == 8, "segment list layout");
static_assert(sizeof(SAnimationClip) == 12 && sizeof(SLibraryAnimationClips) == 8, "clip layout");

} // namespace collada
} // namespace vitrel
