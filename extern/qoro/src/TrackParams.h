#pragma once

#include <cstdint>

namespace qoro
{

/// Output format of a decoder cursor and of a data source. A frame is
/// numChannels × (bitsPerSample / 8) bytes; numChannels ≤ 0 marks a cursor that failed to open.
struct TrackParams
{
    int32_t numChannels = 0;
    int32_t samplingRate = 0;
    int32_t bitsPerSample = 0;
    int32_t numSamples = 0;
};

} // namespace qoro
