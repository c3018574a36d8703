/*
 * Appends SWF tags to a SwfWriter, one whole tag for each public function except
 * writeLosslessFromRgba, which converts pixels and leaves the tag to writeDefineBitsLossless.
 * Fields written between beginTag and endTag form the tag's body, so their order is the file
 * layout. Nested content such as sprite tags, action code and sound data arrives as finished bytes
 * and is copied unchanged. Both button writers share writeButtonRecord. Sizes and ids are taken
 * from the caller without cross-checks.
 */
#include "tools/swf/SwfDefineWriter.h"

namespace testsupport
{

void writeShowFrame(SwfWriter& w)
{
    w.writeTag(1, {});
}

void writeEnd(SwfWriter& w)
{
    // Tag 0 closes a tag list, either the movie's or that of a sprite.
    w.writeTag(0, {});
}

void writeFrameLabel(SwfWriter& w, const std::string& name)
{
    w.beginTag(43);
    w.writeString(name.c_str());
    w.endTag();
}

void writeDoAction(SwfWriter& w, const std::vector<std::uint8_t>& actions)
{
    // A short tag header has six bits for the length, and the value 63 marks the long form, so the
    // flag is true from 63 bytes on.
    w.writeTag(12, actions, actions.size() >= 63);
}

void writeDoInitAction(SwfWriter& w, std::uint16_t spriteId, const std::vector<std::uint8_t>& actions)
{
    w.beginTag(59);
    w.writeU16(spriteId);
    w.writeBytes(actions.data(), actions.size());
    w.endTag();
}

void writeSetBackgroundColor(SwfWriter& w, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    w.beginTag(9);
    w.writeRgb(r, g, b);
    w.endTag();
}

void writeDefineSprite(SwfWriter& w, std::uint16_t id, std::uint16_t frameCount,
                       const std::vector<std::uint8_t>& tags)
{
    w.beginTag(39, true);
    w.writeU16(id);
    w.writeU16(frameCount);
    // Nothing is added after the nested tags, so the list must already hold its own end tag.
    w.writeBytes(tags.data(), tags.size());
    w.endTag();
}

void writeExportAssets(SwfWriter& w, const std::vector<std::pair<std::uint16_t, std::string>>& exports)
{
    w.beginTag(56);
    // Only 16 bits of the count are kept, so a list must not exceed 65535 entries.
    w.writeU16(static_cast<std::uint16_t>(exports.size()));
    for (const auto& e : exports)
    {
        w.writeU16(e.first);
        w.writeString(e.second.c_str());
    }
    w.endTag();
}

void writeImportAssets(SwfWriter& w, const std::string& url,
                       const std::vector<std::pair<std::uint16_t, std::string>>& imports)
{
    w.beginTag(57);
    w.writeString(url.c_str());
    w.writeU16(static_cast<std::uint16_t>(imports.size()));
    for (const auto& i : imports)
    {
        w.writeU16(i.first);
        w.writeString(i.second.c_str());
    }
    w.endTag();
}

void writeRemoveObject(SwfWriter& w, int tagType, std::uint16_t depth, std::uint16_t characterId)
{
    w.beginTag(tagType);
    // Type 5 names the character as well as the depth; for other types characterId is ignored.
    if (tagType == 5)
    {
        w.writeU16(characterId);
    }
    w.writeU16(depth);
    w.endTag();
}

void writeDefineBitsLossless(SwfWriter& w, int tagType, std::uint16_t id, std::uint8_t format,
                             std::uint16_t width, std::uint16_t height, int colorCount,
                             const std::vector<std::uint8_t>& data)
{
    w.beginTag(tagType, true);
    w.writeU16(id);
    w.writeU8(format);
    w.writeU16(width);
    w.writeU16(height);
    if (format == 3)
    {
        // Stored less one so that 256 colours fit in a byte, as 255; colorCount must be 1 to 256.
        // The palette has no parameter of its own and is expected at the front of the data,
        // compressed along with the pixels.
        w.writeU8(static_cast<std::uint8_t>(colorCount - 1));
    }
    const std::vector<std::uint8_t> packed = SwfWriter::compress(data);
    w.writeBytes(packed.data(), packed.size());
    w.endTag();
}

void writeLosslessFromRgba(SwfWriter& w, int tagType, std::uint16_t id, std::uint16_t width,
                           std::uint16_t height, const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(width) * height * 4);
    // The bound i + 3 drops an incomplete last pixel. The pixel total is not compared with width
    // and height.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    {
        // Only type 36 carries alpha; for other types the source alpha is ignored and the leading
        // byte is 255.
        const int a = tagType == 36 ? rgba[i + 3] : 255;
        data.push_back(static_cast<std::uint8_t>(a));
        for (int c = 0; c < 3; ++c)
        {
            // Colours are stored multiplied by alpha, rounded down: 200 at alpha 128 gives 100,
            // and alpha 0 gives 0 whatever the colour.
            data.push_back(static_cast<std::uint8_t>(tagType == 36 ? rgba[i + c] * a / 255 : rgba[i + c]));
        }
    }
    // Format 5 has four bytes a pixel and no palette, so the colour count of 0 is not used.
    writeDefineBitsLossless(w, tagType, id, 5, width, height, 0, data);
}

void writeNativeImage(SwfWriter& w, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                      bool compressed, const std::vector<std::uint8_t>& data, long long declaredSize)
{
    w.beginTag(200, true);
    w.writeU16(id);
    w.writeU16(width);
    w.writeU16(height);
    w.writeU8(compressed ? 1 : 0);
    // By default this is the size before compression, even when packed data follows. A
    // declaredSize of 0 or more replaces it without changing the data.
    w.writeU32(
        static_cast<std::uint32_t>(declaredSize >= 0 ? declaredSize : static_cast<long long>(data.size())));
    if (compressed)
    {
        const std::vector<std::uint8_t> packed = SwfWriter::compress(data);
        w.writeBytes(packed.data(), packed.size());
    }
    else
    {
        w.writeBytes(data.data(), data.size());
    }
    w.endTag();
}

void writeDefineBitsJpeg(SwfWriter& w, int tagType, std::uint16_t id, const std::vector<std::uint8_t>& bytes)
{
    w.beginTag(tagType, true);
    w.writeU16(id);
    if (tagType == 35)
    {
        // The size covers all of the bytes, so no separate alpha data follows the image.
        w.writeU32(static_cast<std::uint32_t>(bytes.size()));
    }
    w.writeBytes(bytes.data(), bytes.size());
    w.endTag();
}

namespace
{

// Filters, blend mode and colour transform exist only in the newer button tag; with button2 false
// they are dropped even when the record sets them.
void writeButtonRecord(SwfWriter& w, const SwfButtonRecord& r, bool button2)
{
    const bool hasFilters = button2 && !r.filterList.empty();
    const bool hasBlend = button2 && r.hasBlendMode;
    // The low four bits choose the states: up with hitTest gives 9, and a blend mode makes it
    // 0x29. Bits 0x10 and 0x20 must match the optional fields written below, or a reader loses its
    // place.
    std::uint8_t flags =
        static_cast<std::uint8_t>((r.up ? 1 : 0) | (r.over ? 2 : 0) | (r.down ? 4 : 0) | (r.hitTest ? 8 : 0) |
                                  (hasFilters ? 0x10 : 0) | (hasBlend ? 0x20 : 0));
    w.writeU8(flags);
    w.writeU16(r.characterId);
    w.writeU16(r.depth);
    w.writeMatrix(r.matrix);
    if (button2)
    {
        w.writeCxform(r.cxform, true);
        if (hasFilters)
        {
            w.writeBytes(r.filterList.data(), r.filterList.size());
        }
        if (hasBlend)
        {
            w.writeU8(r.blendMode);
        }
    }
}

} // namespace

void writeDefineButton(SwfWriter& w, std::uint16_t id, const std::vector<SwfButtonRecord>& records,
                       const std::vector<std::uint8_t>& actions)
{
    w.beginTag(7, true);
    w.writeU16(id);
    for (const SwfButtonRecord& r : records)
    {
        writeButtonRecord(w, r, false);
    }
    // A zero flags byte ends the record list, so a record with no state set would be read as the
    // end.
    w.writeU8(0);
    w.writeBytes(actions.data(), actions.size());
    w.endTag();
}

void writeDefineButton2(SwfWriter& w, std::uint16_t id, bool trackAsMenu,
                        const std::vector<SwfButtonRecord>& records,
                        const std::vector<SwfButtonCondAction>& actions, int actionOffsetOverride)
{
    // Built aside because the offset field comes before the records and depends on their total
    // size, end byte included.
    SwfWriter recordBytes;
    for (const SwfButtonRecord& r : records)
    {
        writeButtonRecord(recordBytes, r, true);
    }
    recordBytes.writeU8(0);
    w.beginTag(34, true);
    w.writeU16(id);
    w.writeU8(trackAsMenu ? 1 : 0);
    // The offset counts from the start of its own field.
    const int offset = actions.empty() ? 0 : static_cast<int>(recordBytes.size()) + 2;
    // The 2 added is the field itself: with no records only the end byte stands between, giving 3.
    // An offset of 0 says that there are no actions.
    w.writeU16(static_cast<std::uint16_t>(actionOffsetOverride >= 0 ? actionOffsetOverride : offset));
    w.writeBytes(recordBytes.bytes().data(), recordBytes.size());
    for (std::size_t i = 0; i < actions.size(); ++i)
    {
        const SwfButtonCondAction& a = actions[i];
        // The distance to the next action includes the 4 bytes of size and conditions: 6 bytes of
        // code give 10. The last action has 0, which ends the list.
        const int size = i + 1 == actions.size() ? 0 : static_cast<int>(a.actions.size()) + 4;
        w.writeU16(static_cast<std::uint16_t>(a.sizeOverride >= 0 ? a.sizeOverride : size));
        w.writeU16(a.conditions);
        w.writeBytes(a.actions.data(), a.actions.size());
    }
    w.endTag();
}

void writeDefineButtonSound(SwfWriter& w, std::uint16_t buttonId, const std::uint16_t soundIds[4])
{
    w.beginTag(17);
    w.writeU16(buttonId);
    for (int i = 0; i < 4; ++i)
    {
        w.writeU16(soundIds[i]);
        // An id of 0 means no sound for that transition, and then no sound details may follow.
        // Otherwise the zero byte is a details record with no options.
        if (soundIds[i] != 0)
        {
            w.writeU8(0);
        }
    }
    w.endTag();
}

void writeDefineSound(SwfWriter& w, std::uint16_t id, std::uint8_t format, std::uint8_t rate, bool is16Bit,
                      bool stereo, std::uint32_t sampleCount, const std::vector<std::uint8_t>& data)
{
    w.beginTag(14, true);
    w.writeU16(id);
    // The four fields fill one byte from the top: format 2, rate 3, 16-bit and stereo give 0x2F.
    // The byte must be complete before the sample count.
    w.writeUBits(format, 4);
    w.writeUBits(rate, 2);
    w.writeBool(is16Bit);
    w.writeBool(stereo);
    w.writeU32(sampleCount);
    w.writeBytes(data.data(), data.size());
    w.endTag();
}

void writeStartSound(SwfWriter& w, std::uint16_t soundId)
{
    w.beginTag(15);
    w.writeU16(soundId);
    // No flags are set, so no loop count, in or out point or envelope follows.
    w.writeU8(0);
    w.endTag();
}

void writeSoundStreamHead(SwfWriter& w, int tagType, std::uint8_t format, std::uint8_t rate,
                          std::uint16_t samplesPerBlock)
{
    w.beginTag(tagType);
    // The advised playback format, with 16-bit and stereo always set: rate 3 gives 0x0F. Rates
    // must be 0 to 3 to stay clear of the upper four bits.
    w.writeU8(static_cast<std::uint8_t>(rate << 2 | 2 | 1));
    w.writeUBits(format, 4);
    w.writeUBits(rate, 2);
    w.writeBool(true);
    w.writeBool(true);
    w.writeU16(samplesPerBlock);
    // Format 2 is MP3, whose stream head has one more 16-bit field, the samples to skip at the
    // start.
    if (format == 2)
    {
        w.writeU16(0);
    }
    w.endTag();
}

void writeSoundStreamBlock(SwfWriter& w, const std::vector<std::uint8_t>& data)
{
    // Passes true at any size, where writeDoAction does so only from 63 bytes.
    w.writeTag(19, data, true);
}

} // namespace testsupport
