#pragma once

#include "tools/swf/SwfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

/// The fields of a PlaceObject2 or PlaceObject3 tag; each optional field is written when set.
struct SwfPlaceRecord
{
    int tagType = 26;
    bool move = false;
    std::uint16_t depth = 1;
    bool hasCharacter = false;
    std::uint16_t characterId = 0;
    bool hasMatrix = false;
    SwfMatrixRecord matrix;
    bool hasCxform = false;
    SwfCxformRecord cxform;
    bool hasRatio = false;
    std::uint16_t ratio = 0;
    bool hasName = false;
    std::string name;
    bool hasClipDepth = false;
    std::uint16_t clipDepth = 0;
    /// Raw clip-action bytes (the reserved word onwards); written when not empty.
    std::vector<std::uint8_t> clipActions;
    // PlaceObject3 only.
    bool hasClassName = false;
    std::string className;
    bool hasCacheAsBitmap = false;
    std::uint8_t cacheAsBitmap = 0;
    bool hasBlendMode = false;
    std::uint8_t blendMode = 0;
    /// A whole filter list (count byte first), written when not empty.
    std::vector<std::uint8_t> filterList;
};

/// One clip-event record: its flags, the key code of a key press and its action bytes.
struct SwfClipActionRecord
{
    std::uint32_t flags = 0;
    std::uint8_t keyCode = 0;
    std::vector<std::uint8_t> actions;
    /// Added to the written action length (to make a record whose length disagrees with its bytes).
    int lengthError = 0;
};

/// The clip-action bytes of a place tag (reserved word, all-events flags, the records, the zero end
/// flags); flags are 16 bits wide up to movie version 5 and 32 bits later. The key code is written
/// when the key-press flag (0x20000) is set, and counted in the record's length.
std::vector<std::uint8_t> makeClipActions(int version, const std::vector<SwfClipActionRecord>& records);

/// Writes a whole PlaceObject2 or PlaceObject3 tag.
void writePlaceObject2(SwfWriter& w, const SwfPlaceRecord& r);
/// Writes a whole PlaceObject tag; the colour transform only when `cxform` is given.
void writePlaceObject(SwfWriter& w, std::uint16_t characterId, std::uint16_t depth,
                      const SwfMatrixRecord& matrix, const SwfCxformRecord* cxform);

} // namespace testsupport
