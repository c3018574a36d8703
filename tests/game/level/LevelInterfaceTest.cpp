/*
 * Checks that a level's interface positions are saved and loaded as plain 32-bit little-endian
 * ints, and what a load leaves behind when the bytes are damaged or of another version. Ints
 * builds the byte strings without help from the code under test, and Load passes them to a level
 * through an in-memory file.
 */
#include "game/level/CLevel.h"

#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"

#include "../../engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Positions = std::vector<vitrel::core::position2d<int>>;

// Shifting fixes the byte order whatever the host's own is, and the cast to unsigned makes the
// shift of a negative value well defined: -5 becomes fb ff ff ff.
std::string Ints(std::initializer_list<std::int32_t> values)
{
    std::string out;
    for (std::int32_t v : values)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> shift) & 0xff));
    return out;
}

// The by-value string gives the file a writable buffer that outlives it, as the drop comes before
// the return.
bool Load(CLevel& level, std::string bytes)
{
    vitrel::io::IReadFile* file = vitrel::io::createMemoryReadFile(
        bytes.empty() ? nullptr : &bytes[0], static_cast<long>(bytes.size()), "interface.dat", false);
    const bool ok = level.LoadInterface(file);
    file->drop();
    return ok;
}

TEST(LevelInterface, SevenButtonPositionsAreWrittenAsLittleEndianIntsAndReadBack)
{
    CLevel level;
    const Positions layout = {{900, 500}, {-5, 0}, {0, 0}, {100, 200}, {1023, 599}, {7, 8}, {70000, -70000}};
    level.GetInterfacePositions() = layout;
    vitrel::io::CMemoryWriteFile* out = new vitrel::io::CMemoryWriteFile();
    ASSERT_TRUE(level.SaveInterface(out));
    const std::string bytes(reinterpret_cast<const char*>(out->getBuffer()), out->getBufferSize());
    out->drop();
    EXPECT_EQ(bytes, Ints({1, 7, 900, 500, -5, 0, 0, 0, 100, 200, 1023, 599, 7, 8, 70000, -70000}));

    // Emptied first, so that positions left from the save cannot pass for loaded ones.
    level.GetInterfacePositions().clear();
    ASSERT_TRUE(Load(level, bytes));
    EXPECT_EQ(level.GetInterfacePositions(), layout);
}

// Another version is read all the same and reported as not loaded; a damaged file gives the
// whole pairs it holds. The positions the level had are emptied either way.
TEST(LevelInterface, OtherVersionsAreReadAndReportedAsNotLoaded)
{
    struct SCase
    {
        const char* name;
        std::string bytes;
        bool loaded;
        Positions positions;
    };
    const SCase cases[] = {
        {"no positions", Ints({1, 0}), true, {}},
        {"another version", Ints({2, 1, 3, 4}), false, {{3, 4}}},
        {"another version without positions", Ints({0, 0}), false, {}},
        {"another version with a hostile count", Ints({0, 0x7fffffff}), false, {}},
        {"empty file", "", false, {}},
        {"header cut", Ints({1}) + "\x07", false, {}},
        {"negative count", Ints({1, -1, 3, 4}), false, {}},
        {"count beyond the file", Ints({1, 2, 3, 4}), false, {{3, 4}}},
        {"pair cut", Ints({1, 1, 3}), false, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLevel level;
        // Two old positions are planted so that a load which fails to empty the list shows up even
        // where no pair is expected.
        level.GetInterfacePositions() = {{1, 1}, {2, 2}};
        vitrel::test::LogCapture log;
        EXPECT_EQ(Load(level, c.bytes), c.loaded);
        EXPECT_EQ(level.GetInterfacePositions(), c.positions);
        EXPECT_EQ(!log.entries.empty(), !c.loaded);
    }
}

} // namespace
