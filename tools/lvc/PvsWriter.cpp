/*
 * Serialises a visibility grid into one byte vector, front to back, without padding or framing.
 * Vec and F32 both end in U32, which alone fixes the byte order. With one key and one cell the
 * result is 60 + 4 + 12 + 8 + 4 + 4 + 8 = 100 bytes.
 */
#include "tools/lvc/PvsWriter.h"

#include <cstring>

namespace lvc
{

namespace
{

void U32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Shifting puts the low byte first whatever the host's byte order: 0x11223344 becomes 44 33 22
    // 11.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void F32(std::vector<std::uint8_t>& out, float value)
{
    std::uint32_t bits = 0;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&bits, &value, sizeof bits);
    U32(out, bits);
}

void Vec(std::vector<std::uint8_t>& out, const float (&v)[3])
{
    for (float f : v)
        F32(out, f);
}

} // namespace

std::vector<std::uint8_t> WritePvs(const PvsFile& file)
{
    std::vector<std::uint8_t> out;
    Vec(out, file.origin);
    Vec(out, file.stepX);
    Vec(out, file.stepY);
    Vec(out, file.stepZ);
    for (std::uint32_t count : file.counts)
        U32(out, count);
    // Zero is a valid override, hence the test for >= 0. The loop below still writes every key.
    U32(out, file.keyCountOverride >= 0 ? static_cast<std::uint32_t>(file.keyCountOverride)
                                        : static_cast<std::uint32_t>(file.keys.size()));
    for (const PvsKey& key : file.keys)
    {
        U32(out, key.value);
        U32(out, key.low);
        U32(out, key.high);
    }
    U32(out, 0);
    U32(out, 0);
    U32(out, file.cellCountOverride >= 0 ? static_cast<std::uint32_t>(file.cellCountOverride)
                                         : static_cast<std::uint32_t>(file.cellIds.size()));
    for (std::uint32_t id : file.cellIds)
        U32(out, id);
    for (std::size_t i = 0; i < file.cellIds.size(); ++i)
    {
        // A missing value becomes 0, so there is one entry per id; surplus values are ignored.
        U32(out, i < file.cellValues.size() ? file.cellValues[i] : 0);
        // The entry's second word is not read; a marker shows a reader that takes it by mistake.
        U32(out, 0xDEADBEEFu);
    }
    return out;
}

} // namespace lvc
