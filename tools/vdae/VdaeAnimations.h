#pragma once

// Writes the animations of a resource image: animation records (samplers, channels, default values,
// key storage), the clip library and the default clip, the shared-key flag, the event table, and
// the segments, whose key data (one source table per segment) goes into the file's trailing part,
// from where the animation streaming reads it.

#include "tools/vdae/VdaeWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport
{

/// Raw little-endian bytes of a list of values.
template <class T>
std::vector<std::uint8_t> bytesOf(const std::vector<T>& values)
{
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    if (!out.empty())
        std::memcpy(out.data(), values.data(), out.size());
    return out;
}

/// Key times and key values of one animation.
struct VdaeKeys
{
    std::vector<std::uint8_t> keyTimes;
    std::uint32_t keyCount = 0;
    std::vector<std::uint8_t> values;
    std::uint32_t valueCount = 0;
};

/// One animation: its first channel, one sampler, its keys, and its optional records.
struct VdaeAnimation
{
    std::string id = "anim";
    std::string target = "node";
    std::uint32_t type = 1;
    /// Material channels: the parameter's name (the channel's parameter word is then a string).
    std::string parameter;
    /// Other channels: the parameter word as a number (a morph target's number in its low byte).
    std::uint32_t subIndex = 0;
    std::uint32_t interpolation = 1;
    /// 1 8-bit frames, 3 16-bit frames, 4 milliseconds.
    std::uint32_t encoding = 4;
    /// Output value kind: 1 unsigned byte, 6 float.
    std::uint32_t outputType = 6;
    std::uint32_t components = 1;
    VdaeKeys keys;
    /// −1: no offset-and-scale record.
    int storage = -1;
    std::vector<float> scales;
    std::vector<float> offsets;
    bool withScaleArrays = true;
    /// Empty: no default-value record.
    std::vector<std::uint8_t> defaultValue;
    std::uint32_t defaultMask = 15;
    /// 0: the number of floats in `defaultValue`.
    std::uint32_t defaultCount = 0;
    /// A default-value record without a value.
    bool defaultRecordOnly = false;
    std::uint32_t samplerCount = 1;
    std::uint32_t channelCount = 1;

    VdaeAnimation& msKeys(const std::vector<std::int32_t>& ms)
    {
        encoding = 4;
        keys.keyTimes = bytesOf(ms);
        keys.keyCount = static_cast<std::uint32_t>(ms.size());
        return *this;
    }
    VdaeAnimation& frames16(const std::vector<std::uint16_t>& f)
    {
        encoding = 3;
        keys.keyTimes = bytesOf(f);
        keys.keyCount = static_cast<std::uint32_t>(f.size());
        return *this;
    }
    VdaeAnimation& frames8(const std::vector<std::uint8_t>& f)
    {
        encoding = 1;
        keys.keyTimes = f;
        keys.keyCount = static_cast<std::uint32_t>(f.size());
        return *this;
    }
    template <class T>
    VdaeAnimation& values(const std::vector<T>& v)
    {
        keys.values = bytesOf(v);
        keys.valueCount = static_cast<std::uint32_t>(v.size());
        return *this;
    }
    VdaeAnimation& defaults(const std::vector<float>& v)
    {
        defaultValue = bytesOf(v);
        return *this;
    }
};

/// A clip: name, start and end in ms.
struct VdaeClip
{
    std::string name;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

/// One event key: its time in the table's encoding and its names.
struct VdaeEventKey
{
    std::int32_t time = 0;
    std::vector<std::string> names;
};

struct VdaeEvents
{
    std::uint32_t encoding = 4;
    std::vector<VdaeEventKey> keys;
    /// Written as the event-list count when not −1 (a table whose counts differ).
    std::int64_t listCount = -1;
};

/// A segment: its range and, per animation, its keys (an empty entry takes the animation's own).
struct VdaeSegment
{
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::vector<VdaeKeys> keys;
};

/// The animations of a file with their clips, events and segments.
struct VdaeAnimationLibrary
{
    std::vector<VdaeAnimation> animations;
    VdaeClip defaultClip{"", 0, 1000};
    std::vector<VdaeClip> clips;
    bool sharedKeys = false;
    bool hasEvents = false;
    VdaeEvents events;
    /// Empty: one segment over the default clip with every animation's own keys.
    std::vector<VdaeSegment> segments;
};

/// Where the segments of a written library lie, for `buildWithStream`.
struct VdaeAnimationPlaces
{
    /// Each segment's record and its source table's bytes.
    std::vector<std::pair<VdaePlace, std::vector<std::uint8_t>>> segments;
};

/// Writes the library's records into `writer` (root words 20 to 56); the segments' key data waits
/// for `buildWithStream`.
VdaeAnimationPlaces writeAnimations(VdaeWriter& writer, const VdaeAnimationLibrary& library);

/// The source table of one segment: per animation i, source 2i its key times and 2i + 1 its key
/// values, each entry a count and the elements' offset from the entry's offset cell.
std::vector<std::uint8_t> sourceTable(const std::vector<VdaeKeys>& keys);

/// Builds the image with the segments' source tables in its trailing part, each segment's offset
/// and size cells pointing at its table.
std::vector<std::uint8_t> buildWithStream(VdaeWriter& writer, const VdaeAnimationPlaces& places);

/// An image whose segments' key data lies in a stream file of its own.
struct VdaeStreamedImage
{
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> stream;
};

/// Builds the image naming `streamName` as its stream file (root word 1, a string reference) and
/// the bytes of that file: the segments' source tables one after another from its start, each
/// segment's offset and size cells pointing at its table. The image has no trailing part.
VdaeStreamedImage buildWithStreamFile(VdaeWriter& writer, const VdaeAnimationPlaces& places,
                                      const std::string& streamName);

} // namespace testsupport
