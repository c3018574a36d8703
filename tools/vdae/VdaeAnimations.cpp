/*
 * Lays out animations, clips, events and segments as fixed-size records through a VdaeWriter, then
 * builds the image with the key data behind it or in a separate stream. writeAnimations() comes
 * first and returns each segment's record with the bytes of its source table. One of the two build
 * functions then takes that result with the same writer and patches the offset and size words,
 * which depend on the finished layout. Samplers refer to sources by number, so records and source
 * tables must list the animations in the same order.
 */
#include "tools/vdae/VdaeAnimations.h"

namespace testsupport
{

namespace
{

// Copies bytes into a new block one word at a time. An empty list still gets a block of 4 bytes,
// so that a reference to it has a target.
VdaePlace bytesPlace(VdaeWriter& w, const std::vector<std::uint8_t>& b)
{
    const VdaePlace p = w.alloc(static_cast<std::uint32_t>(b.empty() ? 4 : b.size()));
    for (std::size_t i = 0; i < b.size(); i += 4)
    {
        std::uint32_t word = 0;
        // The last round may copy fewer than four bytes, which keeps the read inside the vector;
        // the rest of the word stays 0. With 6 bytes, the second word takes 2 bytes and two zeros.
        std::memcpy(&word, b.data() + i, b.size() - i < 4 ? b.size() - i : 4);
        w.put32(p + static_cast<std::uint32_t>(i), word);
    }
    return p;
}

VdaePlace floatsPlace(VdaeWriter& w, const std::vector<float>& v)
{
    return bytesPlace(w, bytesOf(v));
}

// Fills 12 bytes: name reference, start, end. For an empty name the first word is not written.
void putClip(VdaeWriter& w, VdaePlace at, const VdaeClip& clip)
{
    if (!clip.name.empty())
        w.refStr(at, clip.name);
    w.put32(at + 4, static_cast<std::uint32_t>(clip.start));
    w.put32(at + 8, static_cast<std::uint32_t>(clip.end));
}

// `index` must be the animation's position in the library, because it yields the source numbers
// that sourceTable() uses: animation 3 reads its key times from source 6 and its values from
// source 7.
void writeAnimation(VdaeWriter& w, VdaePlace a, const VdaeAnimation& s, std::uint32_t index)
{
    w.refStr(a, s.id);
    // Counts of 0 keep one zeroed record behind the reference.
    const VdaePlace sampler = w.array(a + 4, 1, 28);
    // Replaces the count of 1 given to array(), so it has to come after that call. The stated
    // count can differ from the single record that exists; the channel count below works the same
    // way.
    w.put32(a + 4, s.samplerCount);
    w.put32(sampler, s.interpolation);
    w.put32(sampler + 4, s.encoding);
    w.put32(sampler + 12, 2 * index);
    w.put32(sampler + 16, s.outputType);
    w.put32(sampler + 20, s.components);
    w.put32(sampler + 24, 2 * index + 1);
    const VdaePlace channel = w.array(a + 12, 1, 16);
    w.put32(a + 12, s.channelCount);
    w.refStr(channel + 4, s.target);
    w.put32(channel + 8, s.type);
    // This word holds either a string reference or a plain number. A parameter name takes
    // precedence, and subIndex is then not written.
    if (!s.parameter.empty())
        w.refStr(channel + 12, s.parameter);
    else
        w.put32(channel + 12, s.subIndex);
    // A defaultCount of 0 is derived from the value's size: 12 bytes give 3 floats. With
    // defaultRecordOnly and no value, the record is written but its value reference is left unset.
    if (!s.defaultValue.empty() || s.defaultRecordOnly)
    {
        const VdaePlace record = w.alloc(12);
        w.put32(record, s.defaultMask);
        w.put32(record + 4,
                s.defaultCount ? s.defaultCount : static_cast<std::uint32_t>(s.defaultValue.size() / 4));
        if (!s.defaultValue.empty())
            w.ref(record + 8, bytesPlace(w, s.defaultValue));
        w.ref(a + 24, record);
    }
    // A negative storage leaves the animation without this record. Empty scales or offsets are
    // written as a single 0, so both references still have a target.
    if (s.storage >= 0)
    {
        const VdaePlace record = w.alloc(12);
        w.put32(record, static_cast<std::uint32_t>(s.storage));
        if (s.withScaleArrays)
        {
            w.ref(record + 4, floatsPlace(w, s.scales.empty() ? std::vector<float>{0} : s.scales));
            w.ref(record + 8, floatsPlace(w, s.offsets.empty() ? std::vector<float>{0} : s.offsets));
        }
        w.ref(a + 28, record);
    }
}

// Writes the event table and hangs it on the root. Times and name lists are parallel arrays with
// one entry per key; without keys, the table carries its counts but neither array.
void writeEvents(VdaeWriter& w, const VdaeEvents& e)
{
    const VdaePlace table = w.alloc(24);
    w.put32(table, e.encoding);
    const std::uint32_t count = static_cast<std::uint32_t>(e.keys.size());
    w.put32(table + 8, count);
    // A listCount of 0 or more changes only this word; the lists written below still number one
    // per key.
    w.put32(table + 16, e.listCount >= 0 ? static_cast<std::uint32_t>(e.listCount) : count);
    if (count != 0)
    {
        // Encoding 1 stores a time in one byte, 3 in two, anything else in four. The copy takes
        // the leading bytes of the integer, so on a little-endian host a time of 300 in encoding 1
        // keeps only its low byte, 44.
        const std::uint32_t size = e.encoding == 1 ? 1 : (e.encoding == 3 ? 2 : 4);
        std::vector<std::uint8_t> times(count * size);
        for (std::uint32_t k = 0; k < count; ++k)
        {
            const std::int32_t t = e.keys[k].time;
            std::memcpy(&times[k * size], &t, size);
        }
        w.ref(table + 12, bytesPlace(w, times));
        const VdaePlace lists = w.alloc(8 * count);
        for (std::uint32_t k = 0; k < count; ++k)
        {
            const std::vector<std::string>& names = e.keys[k].names;
            w.put32(lists + 8 * k, static_cast<std::uint32_t>(names.size()));
            // A key without names still gets one cell, so its list reference has a target.
            const VdaePlace cells =
                w.alloc(static_cast<std::uint32_t>(4 * (names.empty() ? 1 : names.size())));
            for (std::size_t n = 0; n < names.size(); ++n)
                w.refStr(cells + static_cast<std::uint32_t>(4 * n), names[n]);
            w.ref(lists + 8 * k + 4, cells);
        }
        w.ref(table + 20, lists);
    }
    w.ref(w.root() + 44, table);
}

} // namespace

// Lays out the source count, then an 8-byte entry per source, then the data. Two animations make 4
// sources, so the data starts at 4 + 32 = 36.
std::vector<std::uint8_t> sourceTable(const std::vector<VdaeKeys>& keys)
{
    const std::uint32_t sources = static_cast<std::uint32_t>(2 * keys.size());
    std::vector<std::uint8_t> table(4 + 8 * sources, 0);
    std::memcpy(table.data(), &sources, 4);
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        const std::vector<std::uint8_t>* parts[2] = {&keys[i].keyTimes, &keys[i].values};
        const std::uint32_t counts[2] = {keys[i].keyCount, keys[i].valueCount};
        for (int p = 0; p < 2; ++p)
        {
            const std::uint32_t entry = static_cast<std::uint32_t>(4 + 8 * (2 * i + p));
            const std::uint32_t at = static_cast<std::uint32_t>(table.size());
            // The offset counts from its own cell, not from the start of the table. With one
            // animation the data starts at 20 and the first offset cell lies at 8, so 12 is
            // stored.
            const std::int32_t relative = static_cast<std::int32_t>(at - (entry + 4));
            std::memcpy(&table[entry], &counts[p], 4);
            std::memcpy(&table[entry + 4], &relative, 4);
            table.insert(table.end(), parts[p]->begin(), parts[p]->end());
            // Pads with zeros to a multiple of 4, so that the next source starts aligned: 26 bytes
            // become 28.
            table.resize((table.size() + 3) & ~std::size_t(3), 0);
        }
    }
    return table;
}

// The flag and the default clip are written in any case, the other parts only when the library has
// them. Words 12 and 16 of each segment record stay open until a build function fills them.
VdaeAnimationPlaces writeAnimations(VdaeWriter& w, const VdaeAnimationLibrary& library)
{
    VdaeAnimationPlaces places;
    const VdaePlace root = w.root();
    w.put32(root + 20, library.sharedKeys ? 1 : 0);
    putClip(w, root + 24, library.defaultClip);
    const std::uint32_t count = static_cast<std::uint32_t>(library.animations.size());
    if (count != 0)
    {
        const VdaePlace anims = w.array(root + 36, count, 32);
        for (std::uint32_t i = 0; i < count; ++i)
            writeAnimation(w, anims + 32 * i, library.animations[i], i);
    }
    if (library.hasEvents)
        writeEvents(w, library.events);
    if (!library.clips.empty())
    {
        const VdaePlace clips = w.array(root + 52, static_cast<std::uint32_t>(library.clips.size()), 12);
        for (std::size_t c = 0; c < library.clips.size(); ++c)
            putClip(w, clips + static_cast<std::uint32_t>(12 * c), library.clips[c]);
    }
    // A copy, because a segment may be added. Its empty key list makes every animation fall back
    // to its own keys. With neither segments nor animations, no segment list is written and the
    // result is empty.
    std::vector<VdaeSegment> segments = library.segments;
    if (segments.empty() && count != 0)
        segments.push_back(VdaeSegment{library.defaultClip.start, library.defaultClip.end, {}});
    if (segments.empty())
        return places;
    // The segments' count and array sit in a block of their own that the root refers to, whereas
    // animations and clips keep theirs in the root itself.
    const VdaePlace list = w.alloc(8);
    const VdaePlace records = w.array(list, static_cast<std::uint32_t>(segments.size()), 24);
    w.ref(root + 48, list);
    for (std::size_t s = 0; s < segments.size(); ++s)
    {
        const VdaePlace record = records + static_cast<std::uint32_t>(24 * s);
        w.put32(record, static_cast<std::uint32_t>(segments[s].start));
        w.put32(record + 4, static_cast<std::uint32_t>(segments[s].end));
        std::vector<VdaeKeys> keys(count);
        // A key list that is too short, or an entry with keyCount 0, falls back to the animation's
        // own keys. Each table therefore has two sources per animation, as the sampler numbers
        // require.
        for (std::uint32_t i = 0; i < count; ++i)
            keys[i] = i < segments[s].keys.size() && segments[s].keys[i].keyCount != 0
                          ? segments[s].keys[i]
                          : library.animations[i].keys;
        places.segments.push_back({record, sourceTable(keys)});
    }
    return places;
}

// The trailing size must be set before build(), since the tables are copied into the space it
// reserves.
std::vector<std::uint8_t> buildWithStream(VdaeWriter& w, const VdaeAnimationPlaces& places)
{
    std::uint32_t streamSize = 0;
    for (const auto& segment : places.segments)
        streamSize += static_cast<std::uint32_t>(segment.second.size());
    w.setTrailingSize(streamSize);
    std::vector<std::uint8_t> image = w.build();
    // The trailing part ends the image, so its start is found from the end: for an image of 1000
    // bytes with tables of 100 and 40, they go to 860 and 900.
    std::uint32_t at = w.layout().size - streamSize;
    for (const auto& segment : places.segments)
    {
        const std::uint32_t record = w.fileOffset(segment.first);
        setWord(image, record + 12, at);
        setWord(image, record + 16, static_cast<std::uint32_t>(segment.second.size()));
        std::memcpy(&image[at], segment.second.data(), segment.second.size());
        at += static_cast<std::uint32_t>(segment.second.size());
    }
    return image;
}

// The stream name has to be written before build(). Offsets count from the start of the stream, so
// the first table is at 0 and the second at the first one's size.
VdaeStreamedImage buildWithStreamFile(VdaeWriter& w, const VdaeAnimationPlaces& places,
                                      const std::string& streamName)
{
    w.refStr(w.root() + 4, streamName);
    w.setTrailingSize(0);
    VdaeStreamedImage out;
    out.image = w.build();
    for (const auto& segment : places.segments)
    {
        const std::uint32_t record = w.fileOffset(segment.first);
        setWord(out.image, record + 12, static_cast<std::uint32_t>(out.stream.size()));
        setWord(out.image, record + 16, static_cast<std::uint32_t>(segment.second.size()));
        out.stream.insert(out.stream.end(), segment.second.begin(), segment.second.end());
    }
    return out;
}

} // namespace testsupport
