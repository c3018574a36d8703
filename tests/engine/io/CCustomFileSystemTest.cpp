/*
 * Builds small archives with CQvaPacker, mounts them in a CCustomFileSystem and checks which
 * content each name opens. Archives are written into the folder that the file system uses as its
 * working directory, so tests mount them by bare name and can place plain disk files beside them.
 * Some tests then overwrite chosen bytes of a valid archive, which ties them to the packer's exact
 * layout. The last tests cover what the packer refuses to build and a reader that has no file.
 */
#include "tools/zip/ZipFixtures.h"
#include "DiskFixture.h"

#include "engine/io/CCustomFileSystem.h"
#include "engine/io/CCustomPakReader.h"
#include "engine/io/CWriteFile.h"
#include "engine/io/CZipWriter.h"
#include "tools/qvapack/CQvaPacker.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>

using archive_test::ReadAll;
using vitrel::io::IReadFile;

namespace
{

// The tables test for this value by address, so an expected miss must use this array itself;
// another literal with the same text would count as content.
const char kMissing[] = "<null>";

// Each test gets its own file system with no archive mounted, on top of the temporary folders from
// DiskFixture.
class CCustomFileSystemTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        // The base must run first, because it prepares the folder that is made the working
        // directory below.
        DiskFixture::SetUp();
        m_fs.reset(new CCustomFileSystem());
        ASSERT_TRUE(m_fs->changeWorkingDirectoryTo(m_dataFolder.c_str()));
    }

    // Writes to the folder "app", which is where the bare archive names given to the mount calls
    // are looked up. A failed assertion here ends only this helper and not the test that called
    // it.
    void WritePacked(const std::string& name, const CQvaPacker& packer)
    {
        std::string bytes, error;
        ASSERT_TRUE(packer.build(bytes, error)) << error;
        WriteFile("app/" + name, bytes);
    }

    /// The content the file system serves for `name`, or kMissing.
    std::string Open(const char* name)
    {
        IReadFile* file = m_fs->createAndOpenFile(name);
        if (!file)
            return kMissing;
        // The bytes are copied into a string before the drop, which may destroy the file object.
        std::string content = ReadAll(file);
        file->drop();
        return content;
    }

    boost::intrusive_ptr<CCustomFileSystem> m_fs;
};

// Opens the same entries under the four combinations of ignoring case and ignoring the folder part
// of the query. Plain, scrambled, empty and external entries all go through the same name rules.
TEST_F(CCustomFileSystemTest, PackedEntriesReadBackUnderEachCaseAndPathRule)
{
    WriteFile("app/target.txt", "from the disk");
    CQvaPacker packer;
    packer.addFile("plain.bin", "hello plain");
    packer.addFile("Scrambled.DAT", "nine byte", CCustomPakReader::FlagScrambled);
    packer.addFile("scrambled-long.bin", archive_test::SampleText(1001), CCustomPakReader::FlagScrambled);
    packer.addFile("empty.bin", "", CCustomPakReader::FlagScrambled);
    packer.addFile("ui/Menu.SWF", "movie");
    // An external entry stores a path in place of content, so opening it gives the text of
    // target.txt on the disk.
    packer.addExternal("ext.txt", "target.txt");
    // With both flags set the entry still leads to the disk file, so the external flag decides how
    // it opens.
    packer.addFile("both.bin", "target.txt",
                   CCustomPakReader::FlagScrambled | CCustomPakReader::FlagExternal);
    WritePacked("t.qva", packer);

    struct SQuery
    {
        const char* name;
        // Expected content under (case, paths) = (off, off), (off, on), (on, off), (on, on).
        const char* expected[4];
    };
    const char* M = kMissing;
    // For example, "dir/plain.bin" is cut to "plain.bin" only when paths are ignored, so its
    // columns read miss, hit, miss, hit. Only the query is cut: "ui/Menu.SWF" becomes "Menu.SWF"
    // and no longer equals the stored name.
    const SQuery queries[] = {
        {"plain.bin", {"hello plain", "hello plain", "hello plain", "hello plain"}},
        {"PLAIN.bin", {M, M, "hello plain", "hello plain"}},
        {"dir/plain.bin", {M, "hello plain", M, "hello plain"}},
        {"c:\\data\\plain.bin", {M, "hello plain", M, "hello plain"}},
        {"Scrambled.DAT", {"nine byte", "nine byte", "nine byte", "nine byte"}},
        {"scrambled.dat", {M, M, "nine byte", "nine byte"}},
        {"empty.bin", {"", "", "", ""}},
        // A stored folder part stays in the stored name; the query loses its own.
        {"ui/Menu.SWF", {"movie", M, "movie", M}},
        {"UI/menu.swf", {M, M, "movie", M}},
        {"Menu.SWF", {M, M, M, M}},
        {"ext.txt", {"from the disk", "from the disk", "from the disk", "from the disk"}},
        {"both.bin", {"from the disk", "from the disk", "from the disk", "from the disk"}},
        {"nothere.bin", {M, M, M, M}},
    };
    // The rule number is the column of the table: 2 and 3 ignore case, 1 and 3 ignore paths. Rule
    // 2, for instance, is (on, off).
    for (int rule = 0; rule < 4; ++rule)
    {
        // A new file system for each rule keeps an archive mounted under an earlier rule from
        // answering the query.
        boost::intrusive_ptr<CCustomFileSystem> fs(new CCustomFileSystem());
        m_fs = fs;
        ASSERT_TRUE(m_fs->changeWorkingDirectoryTo(m_dataFolder.c_str()));
        ASSERT_TRUE(m_fs->addCustomPakArchive("t.qva", rule >= 2, rule % 2 == 1));
        for (const SQuery& query : queries)
        {
            SCOPED_TRACE(testing::Message() << "rule " << rule << " query " << query.name);
            EXPECT_EQ(Open(query.name), query.expected[rule]);
            // Compares pointers, which works because the table holds the address of kMissing for
            // each miss.
            EXPECT_EQ(m_fs->existFile(query.name), query.expected[rule] != kMissing);
        }
    }
    // The file system left by the loop ignores both case and paths. This entry is far longer than
    // the nine bytes of the other scrambled one.
    IReadFile* file = m_fs->createAndOpenFile("scrambled-long.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), archive_test::SampleText(1001));
    file->drop();
}

// Files opened from one archive each keep their own position and stay usable after the test
// releases the file system. A plain entry reads from the archive as needed, while a scrambled one
// is held in memory.
TEST_F(CCustomFileSystemTest, EntryFilesAreIndependentAndOutliveTheFileSystem)
{
    CQvaPacker packer;
    packer.addFile("plain.bin", "0123456789");
    packer.addFile("secret.bin", "scrambled!", CCustomPakReader::FlagScrambled);
    WritePacked("t.qva", packer);
    ASSERT_TRUE(m_fs->addCustomPakArchive("t.qva", true, true));

    IReadFile* plainA = m_fs->createAndOpenFile("plain.bin");
    // Opened a second time on purpose: the two files share the same archive bytes but must not
    // share a read position.
    IReadFile* plainB = m_fs->createAndOpenFile("plain.bin");
    IReadFile* secret = m_fs->createAndOpenFile("secret.bin");
    ASSERT_TRUE(plainA && plainB && secret);
    EXPECT_FALSE(plainA->isAllInMemory());
    EXPECT_EQ(plainA->getSize(), 10);
    EXPECT_EQ(plainA->getPos(), 0);
    EXPECT_STREQ(plainA->getFileName(), "plain.bin");
    EXPECT_TRUE(secret->isAllInMemory());
    EXPECT_EQ(secret->getSize(), 10);
    EXPECT_STREQ(secret->getFileName(), "secret.bin");

    // Done before any content is read, so the reads below cannot rely on the file system being
    // there.
    m_fs.reset();
    char four[4];
    ASSERT_EQ(plainA->read(four, 4), 4);
    EXPECT_EQ(std::string(four, 4), "0123");
    // Reading four bytes from the first file must not move the second, which still gives all ten.
    // The first then continues at "4".
    EXPECT_EQ(ReadAll(plainB), "0123456789");
    EXPECT_EQ(ReadAll(plainA), "456789");
    EXPECT_EQ(ReadAll(secret), "scrambled!");
    plainA->drop();
    plainB->drop();
    secret->drop();
}

// The same name is put in a zip and in two game archives, so the content that opens tells which
// archive answered. Removing archives one at a time uncovers the next in line.
TEST_F(CCustomFileSystemTest, GameArchivesAreAskedFirstInMountingOrderAndRemovedByName)
{
    CQvaPacker first, second;
    first.addFile("same.txt", "first");
    second.addFile("same.txt", "second");
    second.addFile("other.txt", "other");
    WritePacked("first.qva", first);
    WritePacked("second.qva", second);
    {
        vitrel::io::IWriteFile* out = vitrel::io::createWriteFile("z.zip", false);
        ASSERT_NE(out, nullptr);
        vitrel::io::CZipWriter writer(out);
        writer.addNewFile("same.txt", "zip", 3);
        // Closing writes the directory at the end of the zip, so it must come before the file is
        // released and mounted.
        writer.close();
        out->drop();
    }
    // The zip is mounted first yet answers last, so the kind of archive counts before the mounting
    // order.
    ASSERT_TRUE(m_fs->addZipFileArchive("z.zip"));
    ASSERT_TRUE(m_fs->addCustomPakArchive("first.qva", true, true));
    ASSERT_TRUE(m_fs->addCustomPakArchive("second.qva", true, true));
    // An archive that cannot be opened makes the mount fail, unlike one that opens but has damaged
    // content.
    EXPECT_FALSE(m_fs->addCustomPakArchive("missing.qva", true, true));

    EXPECT_EQ(Open("same.txt"), "first");
    // The first archive lacks this name, so the search goes on to the second.
    EXPECT_EQ(Open("other.txt"), "other");
    // The engine's clear leaves the game archives alone.
    m_fs->clear();
    EXPECT_EQ(Open("same.txt"), "first");
    // Mounted again because the clear applies to the engine's own archives; the zip is needed as
    // the last fallback below.
    ASSERT_TRUE(m_fs->addZipFileArchive("z.zip"));

    // Archive names are matched with case here, even though this archive was mounted to ignore
    // case for its entries.
    EXPECT_FALSE(m_fs->removeFileArchive("FIRST.qva"));
    EXPECT_TRUE(m_fs->removeFileArchive("first.qva"));
    EXPECT_EQ(Open("same.txt"), "second");
    EXPECT_TRUE(m_fs->removeFileArchive("second.qva"));
    EXPECT_EQ(Open("same.txt"), "zip");
    EXPECT_TRUE(m_fs->removeFileArchive("z.zip"));
    // The second removal finds nothing, so exactly one zip was mounted.
    EXPECT_FALSE(m_fs->removeFileArchive("z.zip"));
    EXPECT_FALSE(m_fs->existFile("same.txt"));
}

TEST_F(CCustomFileSystemTest, TextureNamesAreRewrittenToThePvrForm)
{
    // The match may sit in the middle of a name, and everything after it is lost: "skin.tga.bak"
    // becomes "skin.pvr" and "dir.tga/x.png" becomes "dir.pvr". In "e.tga.psd" the .psd is
    // replaced and the .tga stays. The mixed-case ".Tga" is not recognised, though ".TGA" is.
    const std::pair<const char*, const char*> names[] = {
        {"spot.tga", "spot.pvr"},   {"skin.tga.bak", "skin.pvr"}, {"a.TGA", "a.pvr"},
        {"b.dds", "b.pvr"},         {"c.pvx", "c.pvr"},           {"d.psd", "d.pvr"},
        {"e.tga.psd", "e.tga.pvr"}, {"f.png", "f.png"},           {"dir.tga/x.png", "dir.pvr"},
        {"tex/g.Tga", "tex/g.Tga"},
    };
    for (const auto& name : names)
        EXPECT_EQ(CCustomFileSystem::rewriteTextureName(name.first), name.second) << name.first;

    CQvaPacker packer;
    // The packed hud.pvr competes with hud.tga on the disk, while only.tga has no pvr counterpart
    // at all.
    packer.addFile("hud.pvr", "compressed texture");
    WritePacked("t.qva", packer);
    WriteFile("app/hud.tga", "targa");
    WriteFile("app/only.tga", "targa only");
    ASSERT_TRUE(m_fs->addCustomPakArchive("t.qva", true, true));

    EXPECT_EQ(Open("hud.tga"), "compressed texture");
    // Two rules combine here: the ending becomes .pvr, and the archive then ignores the folder
    // "textures".
    EXPECT_EQ(Open("textures/hud.dds"), "compressed texture");
    // Only the rewritten name is looked up, but the existence check asks for the name as given.
    EXPECT_EQ(Open("only.tga"), kMissing);
    EXPECT_TRUE(m_fs->existFile("only.tga"));
    EXPECT_FALSE(m_fs->existFile("only.pvr"));
}

// Patches a big-endian word of the archive bytes.
void Patch32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    // The highest byte goes first, so 100 is written as 0, 0, 0, 100. All four positions must
    // already exist in the string.
    bytes[at] = static_cast<char>(value >> 24);
    bytes[at + 1] = static_cast<char>(value >> 16);
    bytes[at + 2] = static_cast<char>(value >> 8);
    bytes[at + 3] = static_cast<char>(value);
}

/// Two plain entries: header 0..15; table 16..47 (a.txt at 16, b.txt at 32: data offset, data
/// size, name offset, flags); names "a.txt\0b.txt\0" 48..59; data "AAAA" at 60..63 and "BBBBBB"
/// at 64..69.
std::string TwoPlainEntries()
{
    CQvaPacker packer;
    packer.addFile("a.txt", "AAAA");
    packer.addFile("b.txt", "BBBBBB");
    std::string bytes, error;
    EXPECT_TRUE(packer.build(bytes, error)) << error;
    // 16 for the header, 32 for the table, 12 for the names and 10 for the data make 70. Tests
    // patch fixed offsets, so this fails early if the packer's layout changes.
    EXPECT_EQ(bytes.size(), 70u);
    return bytes;
}

// Damage to the header, table or names makes the reader drop all entries, even those that look
// intact, while the mount itself still succeeds.
TEST_F(CCustomFileSystemTest, DamagedArchivesMountWithoutEntries)
{
    const std::string good = TwoPlainEntries();

    struct SCase
    {
        const char* what;
        std::size_t at; // where to patch a word; SIZE_MAX: truncate to `value` bytes
        std::uint32_t value;
    };
    // The largest size_t value marks a truncation, as it can never be a real offset.
    const std::size_t kTruncate = static_cast<std::size_t>(-1);
    // Offset 12 is the entry count, and 24 and 40 are the two name offsets. A count of 0x10000002
    // times 16 bytes is 0x100000020, which in 32 bits wraps to 32, exactly the right table size
    // for two entries, so a check on the wrapped product would pass. The names occupy 48 to 59, so
    // an end of 40 lies before their start, and the patch at 56 replaces the last NUL at 59.
    const SCase cases[] = {
        {"header cut short", kTruncate, 10},
        {"entry table cut short", kTruncate, 40},
        {"names block cut short", kTruncate, 55},
        {"count of zero", 12, 0},
        {"negative count", 12, 0xFFFFFFFFu},
        {"count whose table size wraps", 12, 0x10000002u},
        {"huge count", 12, 0x7FFFFFFFu},
        {"names block ends before it starts", 4, 40},
        {"names block past the end", 4, 0x7FFFFFF0u},
        {"names block without a final NUL", 56, 0x2E747874u /* ".txt" over the last NUL */},
        {"name offsets not increasing", 40, 0},
        {"name offset past the block", 40, 100},
        {"negative name offset", 24, 0xFFFFFFFFu},
    };
    int index = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        if (c.at == kTruncate)
            bytes.resize(c.value);
        else
            Patch32(bytes, c.at, c.value);
        // Each case writes a file of its own, so no case can read bytes left by another.
        const std::string name = "bad" + std::to_string(index++) + ".qva";
        WriteFile("app/" + name, bytes);
        ASSERT_TRUE(m_fs->addCustomPakArchive(name.c_str(), true, true));
        EXPECT_FALSE(m_fs->existFile("a.txt"));
        EXPECT_EQ(Open("b.txt"), kMissing);
        // The archive counts as mounted although it has no entries, and removing it keeps the next
        // case separate.
        ASSERT_TRUE(m_fs->removeFileArchive(name.c_str()));
    }
    // The untouched bytes do mount, so each case above failed on its own damage.
    WriteFile("app/good.qva", good);
    ASSERT_TRUE(m_fs->addCustomPakArchive("good.qva", true, true));
    EXPECT_EQ(Open("a.txt"), "AAAA");
    EXPECT_EQ(Open("b.txt"), "BBBBBB");
}

// Entry data is not checked against the archive's size when it mounts: the other entries stay
// readable, a plain entry opens as a window that reads what the archive holds, and only an entry
// that cannot be positioned or a scrambled one that does not fit gives null.
TEST_F(CCustomFileSystemTest, EntriesWhoseDataLiesPastTheArchiveLeaveTheOthersReadable)
{
    const std::string good = TwoPlainEntries();

    struct SCase
    {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        const char* b; // what b.txt reads as, or kMissing
        long bSize;    // its size when it opens
    };
    // In the table row of b.txt, offset 32 is the data offset, 36 the data size and 44 the flags.
    // Its data starts at 64 and the archive ends after byte 69, so a stated size of 100 still
    // yields only six bytes.
    const SCase cases[] = {
        {"data running past the end", 36, 100, "BBBBBB", 100},
        {"data offset past the end", 32, 1000, "", 6},
        {"negative data offset", 32, 0x80000000u, kMissing, 0},
        {"negative data size", 36, 0xFFFFFFFFu, "", 0},
        {"scrambled data running past the end", 44, 1, kMissing, 0},
    };
    int index = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        Patch32(bytes, c.at, c.value);
        // This case needs two patches, and the second is chosen by the start of its label, so
        // rewording the label would drop it. Size 7 from offset 64 would need byte 70, which does
        // not exist.
        if (std::string(c.what).find("scrambled") == 0)
            Patch32(bytes, 36, 7); // one byte more than the archive holds
        const std::string name = "past" + std::to_string(index++) + ".qva";
        WriteFile("app/" + name, bytes);
        ASSERT_TRUE(m_fs->addCustomPakArchive(name.c_str(), true, true));
        EXPECT_EQ(Open("a.txt"), "AAAA");
        // Existence is decided by the name alone, so it is true even in the cases where opening
        // gives null.
        EXPECT_TRUE(m_fs->existFile("b.txt"));
        IReadFile* b = m_fs->createAndOpenFile("b.txt");
        if (c.b == kMissing)
            EXPECT_EQ(b, nullptr);
        else
        {
            ASSERT_NE(b, nullptr);
            // The size is the one stated in the table, not the number of bytes that can be read:
            // 100 against six in the first case. A negative size is reported as 0.
            EXPECT_EQ(b->getSize(), c.bSize);
            EXPECT_EQ(ReadAll(b), c.b);
            b->drop();
        }
        ASSERT_TRUE(m_fs->removeFileArchive(name.c_str()));
    }
}

// The damage lies in the data of the entry, not in the table, so each archive mounts and the
// failure shows only on opening.
TEST_F(CCustomFileSystemTest, DamagedExternalEntriesOpenAsNull)
{
    // One external entry: names "e.txt\0" at 32..37, then the length (2 bytes) and "target.txt\0".
    WriteFile("app/target.txt", "external");
    CQvaPacker packer;
    packer.addExternal("e.txt", "target.txt");
    std::string good, error;
    ASSERT_TRUE(packer.build(good, error));
    // 16 for the header, 16 for one table row, 6 for the name, 2 for the length and 11 for the
    // path make 51. The patches below rely on these positions.
    ASSERT_EQ(good.size(), 51u);

    struct SCase
    {
        const char* what;
        std::string bytes;
    };
    // Bytes 38 and 39 hold the length, and 40 to 50 hold the path with its NUL at 50. "absent" is
    // as long as "target", so the length stays right and only the disk lookup can fail. Cutting at
    // 39 leaves one of the two length bytes.
    std::string pastEnd = good, negative = good, unterminated = good, missing = good, truncated = good;
    pastEnd[38] = static_cast<char>(200);
    negative[38] = negative[39] = static_cast<char>(0xFF);
    unterminated[50] = 'x';
    missing.replace(40, 6, "absent");
    truncated.resize(39);
    const SCase cases[] = {
        {"length past the end", pastEnd},    {"negative length", negative},
        {"unterminated path", unterminated}, {"missing external file", missing},
        {"length cut short", truncated},
    };
    int index = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = "ext" + std::to_string(index++) + ".qva";
        WriteFile("app/" + name, c.bytes);
        ASSERT_TRUE(m_fs->addCustomPakArchive(name.c_str(), true, true));
        EXPECT_EQ(Open("e.txt"), kMissing);
        ASSERT_TRUE(m_fs->removeFileArchive(name.c_str()));
    }
    WriteFile("app/good.qva", good);
    ASSERT_TRUE(m_fs->addCustomPakArchive("good.qva", true, true));
    EXPECT_EQ(Open("e.txt"), "external");
}

// Packs a folder tree and opens its files under the settings that ignore both case and paths.
TEST_F(CCustomFileSystemTest, PackedFolderIsFoundAsTheGameMountsIt)
{
    // Each mkdir call makes one level, so parents must be created before their children.
    ASSERT_EQ(mkdir((m_root + "/src").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((m_root + "/src/sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((m_root + "/src/sub/more").c_str(), 0700), 0);
    WriteFile("src/top.txt", "top");
    WriteFile("src/sub/deep.txt", "deep");
    WriteFile("src/sub/more/Deeper.BIN", "deeper");
    CQvaPacker packer;
    std::string error;
    ASSERT_TRUE(packer.addFolder(m_root + "/src", CCustomPakReader::FlagScrambled, error)) << error;
    WritePacked("folder.qva", packer);
    ASSERT_TRUE(m_fs->addCustomPakArchive("folder.qva", true, true));
    // Files from subfolders are found by their last part alone. "levels/sub/DEEP.TXT" is cut to
    // "DEEP.TXT" and matches deep.txt, although no folder "levels" was packed.
    const std::pair<const char*, const char*> queries[] = {
        {"top.txt", "top"},       {"deep.txt", "deep"},
        {"sub/deep.txt", "deep"}, {"levels/sub/DEEP.TXT", "deep"},
        {"deeper.bin", "deeper"}, {"sub/more/Deeper.BIN", "deeper"},
        {"more.bin", kMissing},
    };
    for (const auto& query : queries)
        EXPECT_EQ(Open(query.first), query.second) << query.first;
}

// Two names that become equal once case and folders are ignored could hide each other in the game,
// so the packer refuses them.
TEST_F(CCustomFileSystemTest, PackerRefusesNamesTheGameCannotTellApart)
{
    ASSERT_EQ(mkdir((m_root + "/clash").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((m_root + "/clash/a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((m_root + "/clash/b").c_str(), 0700), 0);
    WriteFile("clash/a/same.txt", "one");
    WriteFile("clash/b/same.txt", "two");
    CQvaPacker folders;
    std::string bytes, error;
    // Adding the folder succeeds; the clash is found only when the archive is built.
    ASSERT_TRUE(folders.addFolder(m_root + "/clash", 0, error)) << error;
    EXPECT_FALSE(folders.build(bytes, error));
    // The message names both files by their place in the folder.
    EXPECT_NE(error.find("a/same.txt"), std::string::npos) << error;
    EXPECT_NE(error.find("b/same.txt"), std::string::npos) << error;
    EXPECT_NE(error.find("letter case or folder"), std::string::npos) << error;

    // Each pair comes down to menu.swf. The third shows that a backslash separates folders just as
    // a slash does.
    const std::pair<const char*, const char*> clashes[] = {
        {"Menu.swf", "menu.SWF"},
        {"ui/menu.swf", "Menu.swf"},
        {"ui\\menu.swf", "hud/MENU.swf"},
    };
    for (const auto& clash : clashes)
    {
        CQvaPacker packer;
        packer.addFile(clash.first, "x");
        packer.addFile(clash.second, "y");
        // Emptied so that the text checked below can come only from this build.
        error.clear();
        EXPECT_FALSE(packer.build(bytes, error)) << clash.first << " " << clash.second;
        EXPECT_NE(error.find(clash.first), std::string::npos) << error;
    }

    error.clear();
    CQvaPacker missing;
    // A folder that cannot be read is reported by this call, before any build.
    EXPECT_FALSE(missing.addFolder(m_root + "/no such folder", 0, error));
    EXPECT_FALSE(error.empty());
}

// Adding never reports a bad entry, so each case is added first and the refusal is expected from
// build, together with a message.
TEST(CQvaPackerTest, RefusesEntriesTheFormatCannotHold)
{
    // The name with a NUL is given an explicit length of 3; without it the string would end at "a"
    // and be valid.
    const std::pair<const char*, std::function<void(CQvaPacker&)>> cases[] = {
        {"empty name", [](CQvaPacker& p) { p.addFile("", "x"); }},
        {"name with NUL", [](CQvaPacker& p) { p.addFile(std::string("a\0b", 3), "x"); }},
        {"duplicate name",
         [](CQvaPacker& p)
         {
             p.addFile("a", "x");
             p.addFile("a", "y");
         }},
        {"empty external path", [](CQvaPacker& p) { p.addExternal("a", ""); }},
        {"over-long external path", [](CQvaPacker& p) { p.addExternal("a", std::string(32767, 'p')); }},
    };
    for (const auto& c : cases)
    {
        CQvaPacker packer;
        c.second(packer);
        std::string bytes, error;
        EXPECT_FALSE(packer.build(bytes, error)) << c.first;
        EXPECT_FALSE(error.empty()) << c.first;
    }
    CQvaPacker longest;
    // With its NUL this path takes 32767 bytes, the largest value of a signed 16-bit length. One
    // character more makes 32768, which is the case refused above.
    longest.addExternal("a", std::string(32766, 'p'));
    std::string bytes, error;
    EXPECT_TRUE(longest.build(bytes, error)) << error;
}

// A reader made without a file behaves as an archive with no entries, and looking up a null name
// is answered with -1 as well.
TEST(CCustomPakReaderTest, NullFileGivesAnEmptyReader)
{
    CCustomPakReader* reader = new CCustomPakReader(nullptr, true, true);
    EXPECT_EQ(reader->findFile("a"), -1);
    EXPECT_EQ(reader->findFile(nullptr), -1);
    EXPECT_EQ(reader->openFile("a"), nullptr);
    reader->drop();
}

} // namespace
