#pragma once

#include <cstdint>

namespace qoro
{

/// Anything the mixing buses pull audio from: every mixer voice, and generators that outside code
/// attaches through the engine. A generator is attached to at most one bus at a time.
class MinibusDataGeneratorInterface
{
public:
    virtual ~MinibusDataGeneratorInterface() = default;
    /// Adds `frames` interleaved stereo frames into the 32-bit `accumulator`. Output thread, under the
    /// lock of the bus that holds the generator.
    virtual void GetData(int* accumulator, int frames, int sampleRate) = 0;
    /// Buses find and remove generators by this id, so it must be unique among attached generators.
    virtual int32_t GetGeneratorId() { return m_generatorId; }

    /// Rate in Hz at which voices are mixed; the largest int32 until the back-end sets it.
    static int32_t s_driverSampleRate;
    /// Duration of one mixer block in Q14 seconds; the largest int32 until set.
    static int32_t s_driverCallbackPeriod;
    /// Id that the next voice takes (post-increment); outside generators may take theirs from it too.
    static int32_t s_nextGeneratorId;

protected:
    int32_t m_generatorId = 0;
};

} // namespace qoro
