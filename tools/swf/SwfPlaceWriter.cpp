/*
 * Builds the tags that place characters on the display list, and the clip-action block such a tag
 * can carry. The block is made beforehand by makeClipActions and handed over as raw bytes in the
 * place record, so the version given there has to match the movie's. In the newer place tags, flag
 * bits come first and announce which optional fields follow.
 */
#include "tools/swf/SwfPlaceWriter.h"

namespace testsupport
{

std::vector<std::uint8_t> makeClipActions(int version, const std::vector<SwfClipActionRecord>& records)
{
    SwfWriter w;
    auto writeFlags = [&w, version](std::uint32_t flags)
    {
        if (version <= 5)
        {
            w.writeU16(static_cast<std::uint16_t>(flags));
        }
        else
        {
            w.writeU32(flags);
        }
    };
    // The header holds the union of the events of all records: in a version 6 movie, 0x1 and
    // 0x20000 give 0x20001.
    std::uint32_t all = 0;
    for (const SwfClipActionRecord& r : records)
    {
        all |= r.flags;
    }
    w.writeU16(0);
    writeFlags(all);
    for (const SwfClipActionRecord& r : records)
    {
        const bool keyPress = (r.flags & 0x20000u) != 0;
        writeFlags(r.flags);
        // A key press with five action bytes stores 6. The sum is signed so that a negative
        // `lengthError` can lower it.
        w.writeU32(static_cast<std::uint32_t>(static_cast<int>(r.actions.size()) + (keyPress ? 1 : 0) +
                                              r.lengthError));
        if (keyPress)
        {
            w.writeU8(r.keyCode);
        }
        w.writeBytes(r.actions.data(), r.actions.size());
    }
    writeFlags(0);
    return w.bytes();
}

void writePlaceObject2(SwfWriter& w, const SwfPlaceRecord& r)
{
    w.beginTag(r.tagType);
    w.writeBool(!r.clipActions.empty());
    w.writeBool(r.hasClipDepth);
    w.writeBool(r.hasName);
    w.writeBool(r.hasRatio);
    w.writeBool(r.hasCxform);
    w.writeBool(r.hasMatrix);
    w.writeBool(r.hasCharacter);
    w.writeBool(r.move);
    // Only tag 70 has this second flag byte. The fields it announces are written below whatever
    // the tag type, so they must stay unset for tag 26.
    if (r.tagType == 70)
    {
        w.writeUBits(0, 3);
        w.writeBool(false);
        w.writeBool(r.hasClassName);
        w.writeBool(r.hasCacheAsBitmap);
        w.writeBool(r.hasBlendMode);
        w.writeBool(!r.filterList.empty());
    }
    w.writeU16(r.depth);
    if (r.hasClassName)
    {
        w.writeString(r.className.c_str());
    }
    if (r.hasCharacter)
    {
        w.writeU16(r.characterId);
    }
    if (r.hasMatrix)
    {
        w.writeMatrix(r.matrix);
    }
    if (r.hasCxform)
    {
        w.writeCxform(r.cxform, true);
    }
    if (r.hasRatio)
    {
        w.writeU16(r.ratio);
    }
    if (r.hasName)
    {
        w.writeString(r.name.c_str());
    }
    if (r.hasClipDepth)
    {
        w.writeU16(r.clipDepth);
    }
    if (!r.filterList.empty())
    {
        w.writeBytes(r.filterList.data(), r.filterList.size());
    }
    if (r.hasBlendMode)
    {
        w.writeU8(r.blendMode);
    }
    if (r.hasCacheAsBitmap)
    {
        w.writeU8(r.cacheAsBitmap);
    }
    if (!r.clipActions.empty())
    {
        w.writeBytes(r.clipActions.data(), r.clipActions.size());
    }
    w.endTag();
}

void writePlaceObject(SwfWriter& w, std::uint16_t characterId, std::uint16_t depth,
                      const SwfMatrixRecord& matrix, const SwfCxformRecord* cxform)
{
    w.beginTag(4);
    w.writeU16(characterId);
    w.writeU16(depth);
    w.writeMatrix(matrix);
    // This tag has no flags, so a reader can tell that a colour transform is present only from the
    // bytes left in the tag.
    if (cxform != nullptr)
    {
        w.writeCxform(*cxform, false);
    }
    w.endTag();
}

} // namespace testsupport
