#include "engine/collada/Arena.h"
#include "engine/collada/File.h"
#include "tests/engine/collada/VdaeTestUtil.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/vdae/VdaeWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace vitrel;
using testsupport::getWord;
using testsupport::setEntry;
using testsupport::setWord;
using testsupport::VdaeLayout;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

namespace
{

// A scene whose last relocation entry lists a data cell referring to another data record, with
// 8 trailing bytes and, when blocked, three separate on-demand blocks.
struct Fixture
{
    std::vector<std::uint8_t> bytes;
    VdaeLayout layout;
    std::uint32_t lastEntry = 0; ///< index of the last relocation entry
    std::uint32_t slot = 0;      ///< file offset of the cell it lists
};

Fixture makeFixture(bool blocked)
{
    VdaeWriter w;
    w.setTrailingSize(8);
    testsupport::VdaeNode node;
    node.id = "node";
    node.instances.push_back({3, "#g", "", 0, {0}});
    testsupport::writeScene(w, {node});
    const VdaePlace target = w.alloc(8);
    if (blocked)
    {
        w.block(1, 8);
        const VdaePlace b1 = w.block(2, 8);
        w.block(4, 8);
        w.ref(b1 + 4, target);
    }
    const VdaePlace cell = w.alloc(4);
    w.ref(cell, target);
    Fixture f;
    f.bytes = w.build();
    f.layout = w.layout();
    f.lastEntry = f.layout.relocationCount - 1;
    f.slot = w.fileOffset(cell);
    return f;
}

struct Case
{
    const char* name;
    bool blocked;
    std::function<void(Fixture&)> mutate;
    const char* check;
    long reportedSize = -1; ///< what the reader claims; -1: the bytes' size
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"header truncated", false, [](Fixture& f) { testsupport::truncate(f.bytes, 59); },
         "header truncated"},
        {"bad magic", false, [](Fixture& f) { f.bytes[0] = 'b'; }, "wrong magic"},
        {"marked relocated", false, [](Fixture& f) { f.bytes[7] |= 0x80; }, "marked as relocated"},
        {"header size", false, [](Fixture& f) { setWord(f.bytes, 8, 64); }, "header size is not 60"},
        {"base", false, [](Fixture& f) { setWord(f.bytes, 20, 0x40000000); }, "file base"},
        {"cut at the table", false, [](Fixture& f) { testsupport::truncate(f.bytes, 60); }, "beyond the end"},
        {"cut at the strings", false, [](Fixture& f) { testsupport::truncate(f.bytes, f.layout.tableEnd); },
         "beyond the end"},
        {"cut at the root", false, [](Fixture& f) { testsupport::truncate(f.bytes, f.layout.root); },
         "beyond the end"},
        {"cut at the data end", true, [](Fixture& f) { testsupport::truncate(f.bytes, f.layout.dataEnd); },
         "beyond the end"},
        {"cut in the trailing part", false,
         [](Fixture& f) { testsupport::truncate(f.bytes, f.layout.size - 1); }, "beyond the end"},
        // The external-name record is read before the table: these files name none.
        {"short table read", false,
         [](Fixture& f)
         {
             setWord(f.bytes, 36, f.layout.size);
             testsupport::truncate(f.bytes, f.layout.tableEnd - 2);
         },
         "relocation table truncated", 0x7fffffff},
        {"short data read", false,
         [](Fixture& f)
         {
             setWord(f.bytes, 36, f.layout.size);
             testsupport::truncate(f.bytes, f.layout.root + 8);
         },
         "data truncated", 0x7fffffff},
        {"short external-name read", false,
         [](Fixture& f) { testsupport::truncate(f.bytes, f.layout.externalRecord + 2); },
         "external-name record truncated", 0x7fffffff},
        {"short descriptor read", true,
         [](Fixture& f) { testsupport::truncate(f.bytes, f.layout.dataEnd + 4); },
         "block descriptors truncated", 0x7fffffff},
        {"short block read", true, [](Fixture& f) { testsupport::truncate(f.bytes, f.layout.blocks[1] + 2); },
         "on-demand block truncated", 0x7fffffff},
        {"n too large", false, [](Fixture& f) { setWord(f.bytes, 16, 0x40000000); }, "larger than the file"},
        {"D larger than S", true, [](Fixture& f) { setWord(f.bytes, 44, f.layout.size + 4); },
         "larger than the file"},
        {"T larger than S", false, [](Fixture& f) { setWord(f.bytes, 56, f.layout.size); },
         "larger than the file"},
        {"string table inside the relocation table", false, [](Fixture& f) { setWord(f.bytes, 28, 64); },
         "string table outside"},
        {"root past the data", false, [](Fixture& f) { setWord(f.bytes, 32, f.layout.dataEnd - 100); },
         "root record outside"},
        {"descriptor count", true, [](Fixture& f) { setWord(f.bytes, 48, 1000); },
         "block descriptors larger"},
        {"descriptor outside the region", true,
         [](Fixture& f) { setWord(f.bytes, f.layout.dataEnd + 12, f.layout.size + 64); },
         "block descriptor outside"},
        {"descriptor of an empty block", true, [](Fixture& f) { setWord(f.bytes, f.layout.dataEnd + 8, 0); },
         "block descriptor outside"},
        {"first entry", false, [](Fixture& f) { setEntry(f.bytes, 0, 28); }, "first relocation entry"},
        {"entry in the header", false, [](Fixture& f) { setEntry(f.bytes, 1, 12); }, "addresses the header"},
        {"entry unaligned", false, [](Fixture& f) { setEntry(f.bytes, f.lastEntry, f.slot + 2); },
         "not 4-aligned"},
        {"entry listed twice", false,
         [](Fixture& f) { setEntry(f.bytes, f.lastEntry, getWord(f.bytes, 60 + 4 * (f.lastEntry - 1))); },
         "listed twice"},
        {"entry listed twice after the data", false,
         [](Fixture& f) { setEntry(f.bytes, 2, getWord(f.bytes, 60 + 4 * f.lastEntry)); }, "listed twice"},
        {"block entry listed twice", true,
         [](Fixture& f) { setEntry(f.bytes, f.lastEntry, getWord(f.bytes, 60 + 4 * (f.lastEntry - 1))); },
         "listed twice"},
        {"entry past the data", false, [](Fixture& f) { setEntry(f.bytes, f.lastEntry, f.layout.dataEnd); },
         "entry outside the image"},
        {"entry past every block", true,
         [](Fixture& f) { setEntry(f.bytes, f.lastEntry, f.layout.size - 8); }, "outside every block"},
        {"reference past the data", false, [](Fixture& f) { setWord(f.bytes, f.slot, f.layout.size - 4); },
         "reference outside the image"},
        {"reference into the table", false, [](Fixture& f) { setWord(f.bytes, f.slot, 64); },
         "reference into the relocation table"},
        {"reference into the on-demand region", true,
         [](Fixture& f) { setWord(f.bytes, f.slot, f.layout.blocks[1] + 4); }, "names no block"},
        {"reference beyond its file", false, [](Fixture& f) { setWord(f.bytes, f.slot, f.layout.size + 16); },
         "not loaded"},
        {"name over 256", false, [](Fixture& f) { setWord(f.bytes, f.layout.externalRecord, 257); },
         "longer than 256"},
        {"name without terminator", false,
         [](Fixture& f)
         {
             const std::uint32_t record = f.layout.dataEnd - 8;
             setWord(f.bytes, 36, record);
             setWord(f.bytes, record, 4);
             setWord(f.bytes, record + 4, 0x41414141);
         },
         "not terminated"},
        {"name past the end", false,
         [](Fixture& f)
         {
             const std::uint32_t record = f.layout.size - 8;
             setWord(f.bytes, 36, record);
             setWord(f.bytes, record, 16);
         },
         "beyond the end of the file"},
        {"external file missing", false,
         [](Fixture& f)
         {
             const std::uint32_t record = f.layout.size - 8;
             setWord(f.bytes, 36, record);
             setWord(f.bytes, record, 3);
             setWord(f.bytes, record + 4, 0x00007878);
         },
         "external file not loaded"},
    };
    return all;
}

} // namespace

TEST(ResFileRefuse, EveryMutationIsRefusedAndNothingIsKept)
{
    test::ExternalFiles externals;
    for (const Case& c : cases())
    {
        SCOPED_TRACE(c.name);
        Fixture f = makeFixture(c.blocked);
        c.mutate(f);
        const std::uint64_t inUse = res::Arena::Instance().bytesInUse();
        const std::uint32_t slots[2] = {res::File::ExternalFilePtr[0], res::File::ExternalFilePtr[1]};

        test::LogCapture log;
        res::File file;
        test::BytesReader reader(f.bytes, "mutated.vdae", c.reportedSize);
        EXPECT_EQ(file.Init(&reader), 1);
        EXPECT_FALSE(file.isLoaded());
        EXPECT_EQ(file.getImage(), nullptr);
        EXPECT_EQ(file.getBlockCount(), 0u);
        EXPECT_EQ(file.getRoot(), nullptr);
        EXPECT_EQ(res::Arena::Instance().bytesInUse(), inUse);
        EXPECT_EQ(res::File::ExternalFilePtr[0], slots[0]);
        EXPECT_EQ(res::File::ExternalFilePtr[1], slots[1]);
        bool logged = false;
        for (const auto& entry : log.entries)
        {
            logged |= entry.text.find(c.check) != std::string::npos &&
                      entry.text.find("mutated.vdae") != std::string::npos && entry.level == ELL_ERROR;
        }
        EXPECT_TRUE(logged) << "expected a line with \"" << c.check << "\"";
    }
}

TEST(ResFileRefuse, InPlaceChecks)
{
    struct InPlaceCase
    {
        const char* name;
        bool blocked;
        std::function<void(Fixture&)> mutate;
        const char* check;
    };
    const std::vector<InPlaceCase> inPlaceCases = {
        {"bad magic", false, [](Fixture& f) { f.bytes[1] = 0; }, "wrong magic"},
        {"memory shorter than the file", false, [](Fixture& f) { f.bytes.resize(f.bytes.size() - 1); },
         "beyond the end"},
        {"base 2^31", false, [](Fixture& f) { setWord(f.bytes, 20, 0x80000000u); }, "base 0"},
        {"on-demand blocks", true, [](Fixture&) {}, "on-demand blocks"},
        {"entry in the table", false, [](Fixture& f) { setEntry(f.bytes, f.lastEntry, 64); },
         "addresses the header or the table"},
        {"entry unaligned", false, [](Fixture& f) { setEntry(f.bytes, f.lastEntry, f.slot + 1); },
         "not 4-aligned"},
        {"entry in the trailing part", false,
         [](Fixture& f) { setEntry(f.bytes, f.lastEntry, f.layout.size - 4); }, "entry outside the image"},
        {"reference past the data", false, [](Fixture& f) { setWord(f.bytes, f.slot, f.layout.size - 4); },
         "reference outside the image"},
        {"foreign reference", false, [](Fixture& f) { setWord(f.bytes, f.slot, 0x80000040u); },
         "reference outside the image"},
        {"reference into the table", false, [](Fixture& f) { setWord(f.bytes, f.slot, 60); },
         "reference into the relocation table"},
    };
    for (const InPlaceCase& c : inPlaceCases)
    {
        SCOPED_TRACE(c.name);
        Fixture f = makeFixture(c.blocked);
        c.mutate(f);
        const std::vector<std::uint8_t> before = f.bytes;
        const std::uint64_t inUse = res::Arena::Instance().bytesInUse();
        test::LogCapture log;
        res::File file;
        file.setName("memory.vdae");
        EXPECT_EQ(file.Init(f.bytes.data(), f.bytes.size()), 1);
        EXPECT_FALSE(file.isLoaded());
        EXPECT_EQ(res::Arena::Instance().bytesInUse(), inUse);
        EXPECT_EQ(f.bytes, before);
        bool logged = false;
        for (const auto& entry : log.entries)
            logged |= entry.text.find(c.check) != std::string::npos &&
                      entry.text.find("memory.vdae") != std::string::npos;
        EXPECT_TRUE(logged) << "expected a line with \"" << c.check << "\"";
    }
}

// Entries whose patch harms nothing load: one in the other slot's half (no file holds that slot,
// or the place lies outside that file) lands only in the table, and one for a header word from 28
// on patches that word, which nothing reads after loading.
TEST(ResFileRefuse, EntriesOfOtherFilesAndOfLaterHeaderWordsLoad)
{
    test::ExternalFiles externals;
    const Fixture plain = makeFixture(false);
    const std::uint32_t record = getWord(plain.bytes, 36);
    const std::uint32_t strings = getWord(plain.bytes, 28);
    ASSERT_GE(record, plain.layout.tableEnd);
    ASSERT_LE(record, plain.layout.dataEnd);
    const struct
    {
        const char* Name;
        std::uint32_t Entry;
        std::uint32_t Word;     ///< header word to read back; 0: none
        std::uint32_t Relative; ///< its expected value less the image's arena offset
    } rows[] = {
        {"other slot, no file there", 0x80000100u, 0, 0},
        {"other slot, past any file", 0xFFFFFFF0u, 0, 0},
        // Streamed: o ≥ table end lies at image + 60 + (o − table end).
        {"external-name record word", 36, 36, 60 + (record - plain.layout.tableEnd)},
        {"string-table word", 28, 28, 60 + (strings - plain.layout.tableEnd)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Name);
        Fixture f = makeFixture(false);
        setEntry(f.bytes, f.lastEntry, row.Entry);
        test::LogCapture log;
        res::File file;
        test::BytesReader reader(f.bytes, "patched.vdae", -1);
        ASSERT_EQ(file.Init(&reader), 0);
        EXPECT_TRUE(file.isLoaded());
        EXPECT_NE(file.getRoot(), nullptr);
        EXPECT_TRUE(log.entries.empty());
        const auto image = file.getImageOffset();
        if (row.Word)
        {
            std::uint32_t value;
            std::memcpy(&value, file.getImage() + row.Word, 4);
            EXPECT_EQ(value, image + row.Relative);
        }
    }
    // In place the later header word gets the image address added.
    Fixture f = makeFixture(false);
    setEntry(f.bytes, f.lastEntry, 36);
    res::File file;
    file.setName("memory.vdae");
    ASSERT_EQ(file.Init(f.bytes.data(), f.bytes.size()), 0);
    std::uint32_t value;
    std::memcpy(&value, file.getImage() + 36, 4);
    EXPECT_EQ(value, file.getImageOffset() + record);
}

TEST(ResFileRefuse, AFullArenaFailsTheLoad)
{
    const Fixture f = makeFixture(true);
    res::Arena& arena = res::Arena::Instance();
    const std::uint64_t limit = arena.getLimit();
    arena.setLimit(0);
    test::LogCapture log;
    res::File file;
    EXPECT_EQ(test::loadStreamed(file, f.bytes, "full.vdae"), 1);
    arena.setLimit(limit);
    bool logged = false;
    for (const auto& entry : log.entries)
        logged |= entry.text.find("resource arena full") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(test::loadStreamed(file, f.bytes, "full.vdae"), 0);
}
