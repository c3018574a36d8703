#pragma once

#include "engine/collada/ObjectSlot.h"
#include "engine/collada/RelPtr.h"
#include "engine/collada/onDemandPointer.h"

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

/// How one animation reads its keys: where its key times and key values lie in the source table
/// and how they are stored (28 bytes). The output's value kind and component count sit at 16 and
/// 20, where the track choice reads them.
struct SAnimationSampler
{
    /// 0 step (keys are not interpolated); any other value linear.
    std::uint32_t InterpolationType;
    /// Key-time encoding: 1 unsigned 8-bit frames, 3 unsigned 16-bit frames, 4 signed 32-bit
    /// milliseconds; the first sampler's encoding holds for every sampler of the animation.
    std::uint32_t TimeInternalType;
    std::uint32_t m_cell8;
    /// Source-table index of the key times.
    std::uint32_t Input;
    /// Value kind of the output: 1 unsigned byte, 6 float.
    std::uint32_t OutputType;
    /// Numbers per key value of the output.
    std::uint32_t OutputComponentCount;
    /// Source-table index of the key values.
    std::uint32_t Output;
};

/// The rest value an animation completes its keys from, and for material animations which of the
/// parameter's components it drives.
struct SAnimationDefaultValue
{
    /// Bit k: component k is animated; 15: all.
    std::uint32_t Mask;
    /// Components of the animated parameter's value, 1 to 4.
    std::uint32_t Count;
    /// Floats or bytes of the channel's value type; null when the record carries none.
    res::RelPtr<void> Value;
};

/// How an animation's keys are stored and, for quantised keys, how they are decoded: component j
/// of a key is Offsets[j] + stored × Scales[j].
struct SAnimationOffsetScale
{
    enum EType : std::uint32_t
    {
        CHAR = 0,
        SHORT = 1,
        FLOAT = 2
    };
    /// 0 8-bit, 1 16-bit, 2 32-bit float keys.
    std::uint32_t Type;
    res::RelPtr<const float> Scales;
    res::RelPtr<const float> Offsets;
};

/// One animation of the animations library (32 bytes).
struct SAnimation
{
    res::String Id;
    res::vector<SAnimationSampler> Samplers;
    res::vector<SChannel> Channels;
    /// The track that plays this animation, chosen after loading (the file's value means nothing).
    res::ObjectSlot<IAnimationTrackEx> Track;
    /// Null: no rest value.
    res::RelPtr<SAnimationDefaultValue> DefaultValue;
    /// Null: float keys.
    res::RelPtr<SAnimationOffsetScale> OffsetScale;
};

/// One source of an animation source table: `Count` elements. In the stored table the cell holds
/// the elements' offset from the cell itself; once the table is prepared it holds their arena
/// offset, read through the usual reference cell.
struct SAnimationSource
{
    std::uint32_t Count;
    res::RelPtr<const void> Data;

    template <class T>
    const T* get() const
    {
        return static_cast<const T*>(Data.get());
    }
};

/// The key data of animations (of a resource, or of one streamed segment): a source count and the
/// sources. Lies in the resource arena, read in place.
struct SAnimationData
{
    std::uint32_t Count;

    const SAnimationSource* sources() const { return reinterpret_cast<const SAnimationSource*>(this + 1); }
    /// Source `i`; `i` must be below `Count`.
    const SAnimationSource& operator[](std::uint32_t i) const { return sources()[i]; }

    /// Turns the stored table of `size` bytes at `data` (in the resource arena) into a prepared
    /// one: each source's self-relative offset becomes the arena offset of its elements. Refuses
    /// (logged, nothing changed) a table whose sources do not fit the bytes or whose elements do
    /// not start inside them (or at their end). `name` names the data in the log.
    static bool prepare(void* data, std::uint32_t size, const char* name);
};

/// A time range of the streamed animation data (24 bytes): its start and end (ms), then the
/// on-demand cells of its key data in the stream file (reference count, byte offset, byte size, a
/// multiple of four, and the arena offset of the loaded source table, 0 while not loaded).
struct SAnimationSegment
{
    std::int32_t Start;
    std::int32_t End;
    res::onDemandData<SAnimationData> Data;
};

/// The segment list the root record points to.
struct SAnimationSegmentList
{
    std::int32_t Count;
    res::RelPtr<SAnimationSegment> Segments;
};

/// A named animation clip (12 bytes): its name, start and end (ms).
struct SAnimationClip
{
    res::String Id;
    std::int32_t Start;
    std::int32_t End;
};

/// The names of one event key: `Count` string cells.
struct SAnimationEventList
{
    std::uint32_t Count;
    res::RelPtr<res::String> Names;
};

/// The event table of an animation library (24 bytes): named markers at key times.
struct SAnimationEvents
{
    /// 1 unsigned 8-bit frames, 3 unsigned 16-bit frames, 4 signed 32-bit milliseconds; any other
    /// value: the table reports nothing.
    std::uint32_t TimeInternalType;
    std::uint32_t m_cell4;
    std::uint32_t KeyCount;
    res::RelPtr<const void> KeyTimes;
    std::uint32_t ListCount;
    res::RelPtr<SAnimationEventList> Lists;
};

/// The clip library: the root record's clip count and array as one record.
struct SLibraryAnimationClips : res::vector<SAnimationClip>
{
};

static_assert(sizeof(SChannel) == 16 && offsetof(SChannel, TargetId) == 4 &&
                  offsetof(SChannel, ChannelType) == 8 && offsetof(SChannel, Parameter) == 12,
              "SChannel layout");
static_assert(sizeof(SAnimationSampler) == 28 && offsetof(SAnimationSampler, Input) == 12 &&
                  offsetof(SAnimationSampler, OutputType) == 16 &&
                  offsetof(SAnimationSampler, OutputComponentCount) == 20 &&
                  offsetof(SAnimationSampler, Output) == 24,
              "SAnimationSampler layout");
static_assert(sizeof(SAnimationDefaultValue) == 12 && sizeof(SAnimationOffsetScale) == 12,
              "default value and offset-and-scale records");
static_assert(sizeof(SAnimation) == 32 && offsetof(SAnimation, Samplers) == 4 &&
                  offsetof(SAnimation, Channels) == 12 && offsetof(SAnimation, Track) == 20 &&
                  offsetof(SAnimation, DefaultValue) == 24 && offsetof(SAnimation, OffsetScale) == 28,
              "SAnimation layout");
static_assert(sizeof(SAnimationSource) == 8 && sizeof(SAnimationData) == 4, "source table layout");
static_assert(sizeof(SAnimationSegment) == 24 && offsetof(SAnimationSegment, End) == 4,
              "SAnimationSegment layout");
static_assert(sizeof(SAnimationSegmentList) == 8, "segment list layout");
static_assert(sizeof(SAnimationClip) == 12 && sizeof(SLibraryAnimationClips) == 8, "clip layout");
static_assert(sizeof(SAnimationEvents) == 24 && offsetof(SAnimationEvents, KeyTimes) == 12 &&
                  offsetof(SAnimationEvents, Lists) == 20 && sizeof(SAnimationEventList) == 8,
              "event table layout");
static_assert(offsetof(SAnimationSegment, Data) == 8, "segment cells");

} // namespace collada
} // namespace vitrel
