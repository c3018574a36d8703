#pragma once

#include <cstdint>

namespace qoro
{

/// One playlist entry: the segment to play and how the segment slots take it.
struct PlaylistElement
{
    /// −1 for none.
    int32_t segment = -1;
    int32_t switchMode = 0;
    int32_t startAtSegmentStart = 0;
    int32_t playsToEnd = 0;
    int32_t playCount = 1;

    /// Back to the empty element {−1, 0, 0, 0, 1}.
    void Reset() { *this = PlaylistElement(); }
};

/// A "Plst" record.
struct PlaylistInfos
{
    int32_t selectionMode;
    int32_t playCount;
};

/// A "Grps" record.
struct GroupInfos
{
    int32_t playlist;
    int32_t unused;
    /// 0 sequential, otherwise random.
    int32_t kind;
    /// Random groups: recently drawn elements kept out of the draw; −1 for all of them.
    int32_t window;
    int32_t passCount;
    int32_t elementCount;
};

/// A "Grpe" record.
struct PlaylistElementInfos
{
    int32_t playlist;
    /// The element's index in its playlist's element list.
    int32_t position;
    int32_t group;
    int32_t segment;
    int32_t startAtSegmentStart;
    int32_t playsToEnd;
    int32_t playCount;
    int32_t weight;
};

} // namespace qoro
