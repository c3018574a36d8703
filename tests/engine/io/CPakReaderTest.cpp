#include "tools/zip/ZipFixtures.h"

#include "engine/io/CPakReader.h"

#include <gtest/gtest.h>

using namespace vitrel::io;
using archive_test::Put32;
using archive_test::ReadAll;

namespace
{

struct SPakFile
{
    std::string name; // up to 56 bytes
    std::string data;
    std::int64_t offset = -1; // -1: where the data is actually put
    std::int64_t length = -1; // -1: the data's length
};

/// A pak archive: header, the files' data, then the directory. `magic` gives the first four bytes;
/// `directoryLength` overrides the directory's length field when not negative.
std::string Pak(const std::vector<SPakFile>& files, const char* magic = "PACK",
                std::int64_t directoryLength = -1)
{
    std::string data;
    std::string directory;
    for (const SPakFile& file : files)
    {
        std::string name = file.name;
        name.resize(56, '\0');
        directory += name;
        Put32(directory, static_cast<std::uint32_t>(file.offset < 0 ? 12 + data.size() : file.offset));
        Put32(directory, static_cast<std::uint32_t>(file.length < 0 ? file.data.size() : file.length));
        data += file.data;
    }
    std::string out(magic, 4);
    Put32(out, static_cast<std::uint32_t>(12 + data.size()));
    Put32(out, static_cast<std::uint32_t>(directoryLength < 0 ? directory.size() : directoryLength));
    return out + data + directory;
}

CPakReader* ReaderOver(const std::string& bytes, bool ignoreCase, bool ignorePaths)
{
    IReadFile* file = archive_test::MemoryFile(bytes, "test.pak");
    CPakReader* reader = new CPakReader(file, ignoreCase, ignorePaths);
    file->drop();
    return reader;
}

std::string OpenContent(CPakReader* reader, const char* name)
{
    IReadFile* file = reader->openFile(name);
    if (!file)
        return "<null>";
    std::string content = ReadAll(file);
    file->drop();
    return content;
}

TEST(CPakReaderTest, LooksUpByTheCaseAndPathRules)
{
    const std::string bytes = Pak({{"Textures/Wall.PNG", "wall"},
                                   {"top.txt", "top"},
                                   {"/abs.bin", "abs"},
                                   {std::string(56, 'L'), "long name"},
                                   {"\xe9t\xe9.txt", "accent"}});
    struct SCase
    {
        const char* name;
        // Expected content under (case, paths) = (off, off), (off, on), (on, off), (on, on).
        const char* expected[4];
    };
    const char* N = "<null>";
    const SCase cases[] = {
        {"Textures/Wall.PNG", {"wall", "wall", "wall", "wall"}},
        {"TEXTURES/WALL.png", {N, N, "wall", "wall"}},
        {"Wall.PNG", {N, "wall", N, "wall"}},
        {"other/Wall.PNG", {N, "wall", N, "wall"}},
        {"c:\\data\\Wall.PNG", {N, "wall", N, "wall"}},
        {"wall.png", {N, N, N, "wall"}},
        {"top.txt", {"top", "top", "top", "top"}},
        {"/abs.bin", {"abs", "abs", "abs", "abs"}},
        {"abs.bin", {N, N, N, N}},
        {"\xe9t\xe9.txt", {"accent", "accent", "accent", "accent"}},
        {"missing", {N, N, N, N}},
    };
    for (int rule = 0; rule < 4; ++rule)
    {
        CPakReader* reader = ReaderOver(bytes, rule >= 2, rule % 2 == 1);
        ASSERT_EQ(reader->getEntryCount(), 5u);
        for (const SCase& c : cases)
            EXPECT_EQ(OpenContent(reader, c.name), c.expected[rule]) << "rule " << rule << " name " << c.name;
        EXPECT_EQ(OpenContent(reader, (rule >= 2 ? std::string(56, 'l') : std::string(56, 'L')).c_str()),
                  "long name");
        reader->drop();
    }

    CPakReader* reader = ReaderOver(bytes, true, true);
    const int index = reader->findFile("wall.png");
    ASSERT_GE(index, 0);
    EXPECT_EQ(reader->getEntry(static_cast<std::size_t>(index)).path, "textures/");
    EXPECT_EQ(reader->getEntry(static_cast<std::size_t>(index)).fullName, "textures/wall.png");
    IReadFile* window = reader->openFile("WALL.PNG");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getSize(), 4);
    EXPECT_EQ(window->getPos(), 0);
    EXPECT_STREQ(window->getFileName(), "wall.png");
    reader->drop();
    // The window outlives the reader.
    EXPECT_EQ(ReadAll(window), "wall");
    window->drop();
}

TEST(CPakReaderTest, HeaderAndDirectoryLimits)
{
    const std::vector<SPakFile> two = {{"a", "A"}, {"b", "B"}};
    struct SCase
    {
        const char* what;
        std::string bytes;
        std::size_t entries;
    };
    std::string cutDirectory = Pak(two);
    cutDirectory.resize(cutDirectory.size() - 1);
    std::string badOffset = Pak(two);
    Put32(badOffset, 0); // appended junk is harmless
    std::string directoryPastEnd = Pak(two);
    directoryPastEnd[4] = static_cast<char>(0xF0);
    directoryPastEnd[7] = 0x7F;

    const SCase cases[] = {
        {"any third and fourth byte", Pak(two, "PA\x01\xff"), 2},
        {"second byte not A", Pak(two, "PB\0\0"), 0},
        {"short header", "PA\0\0\x0c\0", 0},
        {"directory length 127", Pak(two, "PACK", 127), 1},
        {"directory length 63", Pak(two, "PACK", 63), 0},
        {"negative directory length", Pak(two, "PACK", 0xFFFFFFC0LL), 0},
        {"huge directory length", Pak(two, "PACK", 0x7FFFFFC0LL), 2},
        {"directory cut short", cutDirectory, 1},
        {"directory offset past the end", directoryPastEnd, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CPakReader* reader = ReaderOver(c.bytes, true, true);
        EXPECT_EQ(reader->getEntryCount(), c.entries);
        EXPECT_EQ(OpenContent(reader, "a"), c.entries > 0 ? "A" : "<null>");
        reader->drop();
    }
    CPakReader* empty = new CPakReader(nullptr, true, true);
    EXPECT_EQ(empty->openFile("a"), nullptr);
    empty->drop();
}

// Entry offsets and lengths are not checked against the archive's size: every entry is listed,
// and one whose data runs past the end opens as a window over what is there.
TEST(CPakReaderTest, EntryDataIsNotCheckedAgainstTheArchive)
{
    struct SCase
    {
        const char* what;
        SPakFile b;
        long size;            // the window's size, when it opens
        std::size_t tailFrom; // the window reads the archive from here to its end; npos: nothing
    };
    const std::size_t nothing = std::string::npos;
    const SCase cases[] = {
        // "A" at 12, "B" at 13, the directory from 14: a window from 13 reads "B" and the
        // directory's 128 bytes.
        {"data running past the end", {"b", "B", -1, 1000}, 1000, 13},
        {"negative data length", {"b", "B", -1, 0xFFFFFFFFLL}, 0, nothing},
        // A memory archive refuses the seek: no window over the wrong bytes.
        {"data offset past the end", {"b", "B", 1000}, -1, nothing},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string bytes = Pak({{"a", "A"}, c.b});
        ASSERT_EQ(bytes.size(), 142u);
        CPakReader* reader = ReaderOver(bytes, true, true);
        EXPECT_EQ(reader->getEntryCount(), 2u);
        EXPECT_EQ(reader->findFile("b"), 1);
        EXPECT_EQ(OpenContent(reader, "a"), "A");
        IReadFile* b = reader->openFile("b");
        if (c.size < 0)
            EXPECT_EQ(b, nullptr);
        else
        {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getSize(), c.size);
            EXPECT_EQ(ReadAll(b), c.tailFrom == nothing ? std::string() : bytes.substr(c.tailFrom));
            b->drop();
        }
        reader->drop();
    }
}

} // namespace
