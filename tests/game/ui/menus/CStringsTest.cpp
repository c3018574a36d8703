/*
 * Checks how CStrings loads texts, voices and name maps: from hand-made bytes, from damaged ones,
 * and from files that went through the pack writer and a game archive. A pack is a data file of
 * texts laid end to end plus an offsets file with a 16-bit count and the end offset of each text.
 * A map is a 16-bit count followed by names with a four-byte length, and a name's position is its
 * id. A damaged header or short data fails the whole load with -1, while a single text outside the
 * data just reads as empty.
 */
#include "game/ui/menus/CStrings.h"

#include "engine/io/CCustomFileSystem.h"
#include "engine/io/CFileSystem.h"
#include "engine/io/CMemoryReadFile.h"
#include "tools/TempFolder.h"
#include "tools/qvapack/CQvaPacker.h"
#include "tools/strpack/CStringPackWriter.h"

#include "../../../engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using vitrel::io::IReadFile;

/// A read file over a copy of `bytes`; released on destruction.
class MemFile
{
public:
    explicit MemFile(const std::string& bytes, const char* name = "test.bin") : m_bytes(bytes)
    {
        // The file is opened over m_bytes, which lives as long as this object, so callers may pass
        // a temporary string. An empty string goes in as null with size 0.
        m_file = vitrel::io::createMemoryReadFile(m_bytes.empty() ? nullptr : &m_bytes[0],
                                                  static_cast<long>(m_bytes.size()), name, false);
    }
    ~MemFile() { m_file->drop(); }
    // A copy would drop the same file a second time in its destructor.
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    IReadFile* get() const { return m_file; }

private:
    std::string m_bytes;
    IReadFile* m_file;
};

/// A memory file that claims more bytes than it can read, like a file cut while it is read.
class ShortFile : public vitrel::io::CMemoryReadFile
{
public:
    // The base class gets the true size, so only getSize gives the claimed one. The caller's
    // string is used directly and has to outlive the file.
    ShortFile(std::string& bytes, long claimed)
        : CMemoryReadFile(&bytes[0], static_cast<long>(bytes.size()), "short.bin", false), m_claimed(claimed)
    {
    }
    long getSize() const override { return m_claimed; }

private:
    long m_claimed;
};

// Each value becomes one byte, so the 16-bit numbers in the tests are spelled low byte first: {19,
// 0} is 19 and {0xff, 0xff} is -1 when read as signed.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// "Start", "Quit", "Options", each with its NUL: 19 bytes; the offsets file gives 3 and 6, 11, 19.
const std::string kWords = std::string("Start\0Quit\0Options\0", 19);
// A text begins where the one before it ends. Text 1 runs from 6 up to 11, which is four letters
// and the NUL.
const std::string kWordOffsets = Bytes({3, 0, 6, 0, 11, 0, 19, 0});
// Names a, b, a.
const std::string kMapABA = Bytes({3, 0, 1, 0, 0, 0, 'a', 1, 0, 0, 0, 'b', 1, 0, 0, 0, 'a'});

TEST(CStrings, TextsByIdAndIdsByName)
{
    CStrings strings;
    MemFile data(kWords), offsets(kWordOffsets), map(kMapABA);
    ASSERT_EQ(strings.LoadStringPack(data.get(), offsets.get()), 0);
    EXPECT_STREQ(strings.GetString(0), "Start");
    EXPECT_STREQ(strings.GetString(1), "Quit");
    EXPECT_STREQ(strings.GetString(2), "Options");
    // Outside 0..count-1 a text is empty.
    EXPECT_STREQ(strings.GetString(3), "");
    EXPECT_STREQ(strings.GetString(-1), "");
    EXPECT_STREQ(strings.GetVoice(0), "");

    ASSERT_EQ(strings.LoadStringMap(map.get()), 0);
    // The name "a" stands at positions 0 and 2; the later one wins.
    EXPECT_EQ(strings.GetStringIdFromName("a"), 2);
    EXPECT_EQ(strings.GetStringIdFromName("b"), 1);
    EXPECT_EQ(strings.GetStringIdFromName("c"), -1);
    // The lookup tells upper case from lower case.
    EXPECT_EQ(strings.GetStringIdFromName("A"), -1);

    // Freeing drops the names along with the texts, and lookups stay allowed afterwards.
    strings.FreeMemory();
    EXPECT_STREQ(strings.GetString(0), "");
    EXPECT_EQ(strings.GetStringIdFromName("a"), -1);
}

TEST(CStrings, TheWriterMakesTheSameBytesAsTheHandMadeFiles)
{
    std::string data, offsets, map, error;
    ASSERT_TRUE(CStringPackWriter::buildPack({"Start", "Quit", "Options"}, data, offsets, error)) << error;
    EXPECT_EQ(data, kWords);
    EXPECT_EQ(offsets, kWordOffsets);
    ASSERT_TRUE(CStringPackWriter::buildMap({"a", "b", "a"}, map, error)) << error;
    EXPECT_EQ(map, kMapABA);
    // A name of 256 bytes is one over what the loader accepts, so the writer refuses it as well.
    EXPECT_FALSE(CStringPackWriter::buildMap({std::string(256, 'x')}, map, error));
    // A NUL inside a text would end it early when read back, so the writer refuses that too.
    EXPECT_FALSE(CStringPackWriter::buildPack({std::string("a\0b", 3)}, data, offsets, error));
}

TEST(CStrings, ReloadingTheVoicePackReplacesOnlyTheVoices)
{
    CStrings strings;
    MemFile data(kWords), offsets(kWordOffsets), map(kMapABA);
    ASSERT_EQ(strings.LoadStringPack(data.get(), offsets.get()), 0);
    ASSERT_EQ(strings.LoadStringMap(map.get()), 0);
    {
        // The voices end at 9, 11 and 12. The third one is a lone NUL, which makes it an empty
        // voice.
        MemFile voices(std::string("vo_start\0-\0\0", 12)), voiceOffsets(Bytes({3, 0, 9, 0, 11, 0, 12, 0}));
        ASSERT_EQ(strings.LoadVoicePack(voices.get(), voiceOffsets.get()), 0);
    }
    EXPECT_STREQ(strings.GetVoice(0), "vo_start");
    EXPECT_STREQ(strings.GetVoice(1), "-");
    EXPECT_STREQ(strings.GetVoice(2), "");
    {
        // This pack holds a single voice, so voice 1 of the earlier pack has to disappear rather
        // than show through.
        MemFile voices(std::string("vo_new\0", 7)), voiceOffsets(Bytes({1, 0, 7, 0}));
        ASSERT_EQ(strings.LoadVoicePack(voices.get(), voiceOffsets.get()), 0);
    }
    EXPECT_STREQ(strings.GetVoice(0), "vo_new");
    EXPECT_STREQ(strings.GetVoice(1), "");
    EXPECT_STREQ(strings.GetString(2), "Options");
    EXPECT_EQ(strings.GetStringIdFromName("a"), 2);
}

TEST(CStrings, HostilePacksFailTheLoadWithALogLine)
{
    struct SCase
    {
        const char* name;
        std::string data;
        std::string offsets;
    };
    // Bytes({3}) is one byte where the count needs two, and the last case announces three end
    // offsets but supplies one.
    const SCase cases[] = {
        {"empty data", "", kWordOffsets},
        {"no count", kWords, Bytes({3})},
        {"negative count", kWords, Bytes({0xff, 0xff, 6, 0})},
        {"offsets file shorter than its count", kWords, Bytes({3, 0, 6, 0})},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStrings strings;
        MemFile goodData(kWords), goodOffsets(kWordOffsets);
        // A good pack goes in first, so the empty texts checked below also prove that a failed
        // load discards what was there before.
        ASSERT_EQ(strings.LoadStringPack(goodData.get(), goodOffsets.get()), 0);
        MemFile data(c.data), offsets(c.offsets);
        // The capture starts after the good load, so the one entry counted below belongs to the
        // failing load.
        vitrel::test::LogCapture log;
        EXPECT_EQ(strings.LoadStringPack(data.get(), offsets.get()), -1);
        EXPECT_EQ(log.entries.size(), 1u);
        // A failed load leaves no half pack behind: every text is empty.
        EXPECT_EQ(strings.GetStringCount(), 0);
        EXPECT_STREQ(strings.GetString(0), "");
        EXPECT_STREQ(strings.GetString(1), "");
        // The voice pack fails the same way.
        EXPECT_EQ(strings.LoadVoicePack(data.get(), offsets.get()), -1);
        EXPECT_STREQ(strings.GetVoice(0), "");
    }

    // The data file ends before its reported size.
    std::string cut = kWords;
    // The file claims 40 bytes but holds 19. It is reference counted, so it is made with new and
    // given up with drop, and the string under it is declared earlier to outlive it.
    ShortFile* shortData = new ShortFile(cut, 40);
    MemFile offsets(kWordOffsets);
    CStrings strings;
    vitrel::test::LogCapture log;
    EXPECT_EQ(strings.LoadStringPack(shortData, offsets.get()), -1);
    EXPECT_EQ(log.entries.size(), 1u);
    shortData->drop();

    // A count of 0 is a valid empty pack.
    MemFile data(std::string("\0", 1)), none(Bytes({0, 0, 0, 0}));
    // The data here is one NUL byte and not an empty file, since empty data is a failure of its
    // own.
    EXPECT_EQ(strings.LoadStringPack(data.get(), none.get()), 0);
    EXPECT_STREQ(strings.GetString(0), "");
}

TEST(CStrings, AStringOutsideTheDataReadsEmptyAndTheRestOfThePackLoads)
{
    struct SCase
    {
        const char* name;
        std::string data;
        std::string offsets;
        std::vector<std::string> texts;
    };
    // Only the start of a text decides whether it is inside. With end offsets 6, 19, 19 text 2
    // starts at 19, the size of the data, and reads empty, while text 1 still stops at its NUL.
    // With a first end offset of 0xffff text 0 still reads "Start", but text 1 would start far
    // outside.
    const SCase cases[] = {
        {"string 2 at the data's end", kWords, Bytes({3, 0, 6, 0, 19, 0, 19, 0}), {"Start", "Quit", ""}},
        {"string 1 far past the data", kWords, Bytes({2, 0, 0xff, 0xff, 0, 0}), {"Start", ""}},
        {"no final NUL: the last text ends with the data",
         std::string("Start\0Quit", 10),
         Bytes({2, 0, 6, 0, 10, 0}),
         {"Start", "Quit"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Texts and voices follow the same rules, so each case runs through both loaders.
        for (const bool voice : {false, true})
        {
            CStrings strings;
            MemFile data(c.data), offsets(c.offsets);
            vitrel::test::LogCapture log;
            EXPECT_EQ(voice ? strings.LoadVoicePack(data.get(), offsets.get())
                            : strings.LoadStringPack(data.get(), offsets.get()),
                      0);
            // The load succeeds, yet it still reports the odd text with one log line.
            EXPECT_EQ(log.entries.size(), 1u);
            for (std::size_t id = 0; id < c.texts.size(); ++id)
                EXPECT_EQ(voice ? strings.GetVoice(static_cast<int>(id))
                                : strings.GetString(static_cast<int>(id)),
                          c.texts[id])
                    << id;
        }
    }
}

TEST(CStrings, HostileNameMapsEndTheLoadAndKeepTheEarlierNames)
{
    struct SCase
    {
        const char* name;
        std::string map;
        int result;
        // Ids of "a" and "b" afterwards.
        int a;
        int b;
    };
    const std::string recordA = Bytes({1, 0, 0, 0, 'a'});
    const std::string recordB = Bytes({1, 0, 0, 0, 'b'});
    // A bad record ends the load, but names before it keep their ids: "a" stays 0 and "b" is never
    // reached. The length {0, 1, 0, 0} is 256, one over the limit, while 0xff is 255 and still
    // fits. A count of 0 ignores the bytes that follow it.
    const SCase cases[] = {
        {"name over 255 bytes",
         Bytes({3, 0}) + recordA + Bytes({0, 1, 0, 0}) + std::string(256, 'x') + recordB, -1, 0, -1},
        {"negative count", Bytes({0xfe, 0xff}) + recordA, -1, -1, -1},
        {"record cut in its name", Bytes({2, 0}) + recordA + Bytes({5, 0, 0, 0, 'b', 'b'}), -1, 0, -1},
        {"record cut in its length", Bytes({2, 0}) + recordA + Bytes({5, 0}), -1, 0, -1},
        {"no count", Bytes({2}), -1, -1, -1},
        {"count 0", Bytes({0, 0}) + recordA, 0, -1, -1},
        {"name of 255 bytes", Bytes({2, 0}) + Bytes({0xff, 0, 0, 0}) + std::string(255, 'x') + recordB, 0, -1,
         1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStrings strings;
        MemFile map(c.map);
        vitrel::test::LogCapture log;
        EXPECT_EQ(strings.LoadStringMap(map.get()), c.result);
        // A clean load logs nothing, and a failed one logs exactly one line.
        EXPECT_EQ(log.entries.size(), c.result == 0 ? 0u : 1u);
        EXPECT_EQ(strings.GetStringIdFromName("a"), c.a);
        EXPECT_EQ(strings.GetStringIdFromName("b"), c.b);
    }
}

/// A pack written by the writer, packed into a game archive and read back through the game's file
/// system.
TEST(CStrings, WriterPacksReadFromAGameArchive)
{
    // The test changes the working directory below, so the old one is kept for the way back.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    testsupport::TempPattern pattern{"strpack-"};
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root(pattern);
    CStringPackWriter writer;
    // Ids follow the order of the add calls: STR_START is 0, STR_QUIT is 1 and STR_EMPTY is 2.
    writer.add("STR_START", "Start", "vo_start");
    writer.add("STR_QUIT", "Quitter l\xC3\xA0", "-");
    writer.add("STR_EMPTY", "");
    std::string error;
    // The suffix goes on the text files alone; the voice files and the name map are named without
    // it.
    ASSERT_TRUE(writer.writeFiles(root + "/MAIN", "_FR", error)) << error;
    CQvaPacker packer;
    ASSERT_TRUE(packer.addFolder(root, 0, error)) << error;
    ASSERT_TRUE(packer.writeFile(root + "/strings.qva", error)) << error;

    {
        // The file system starts without references; the pointer holds the only one.
        boost::intrusive_ptr<CCustomFileSystem> fs(new CCustomFileSystem());
        ASSERT_TRUE(fs->changeWorkingDirectoryTo(root.c_str()));
        ASSERT_TRUE(fs->addCustomPakArchive("strings.qva", true, true));
        // The loose files go; only the archive serves them now.
        for (const char* name :
             {"MAIN_FR.bin", "MAIN_FR.off", "MAIN_VOICE.bin", "MAIN_VOICE.off", "MAIN_map.bin"})
            ASSERT_EQ(std::remove((root + "/" + name).c_str()), 0);

        // Texts, voices and the map are opened in the order in which the loads below use them.
        IReadFile* files[5] = {fs->createAndOpenFile("MAIN_FR.bin"), fs->createAndOpenFile("MAIN_FR.off"),
                               fs->createAndOpenFile("MAIN_VOICE.bin"),
                               fs->createAndOpenFile("MAIN_VOICE.off"),
                               fs->createAndOpenFile("MAIN_map.bin")};
        for (IReadFile* file : files)
            ASSERT_NE(file, nullptr);
        CStrings strings;
        EXPECT_EQ(strings.LoadStringPack(files[0], files[1]), 0);
        EXPECT_EQ(strings.LoadVoicePack(files[2], files[3]), 0);
        EXPECT_EQ(strings.LoadStringMap(files[4]), 0);
        // The files are dropped before the first lookup, so the strings must not need them open.
        for (IReadFile* file : files)
            file->drop();
        EXPECT_STREQ(strings.GetString(strings.GetStringIdFromName("STR_QUIT")), "Quitter l\xC3\xA0");
        EXPECT_STREQ(strings.GetString(0), "Start");
        EXPECT_STREQ(strings.GetVoice(0), "vo_start");
        EXPECT_STREQ(strings.GetVoice(1), "-");
        // An empty text still has an id, unlike an unknown name, which gives -1.
        EXPECT_EQ(strings.GetStringIdFromName("STR_EMPTY"), 2);
        EXPECT_STREQ(strings.GetString(2), "");
    }
    // This path is static and outlives the file system of the block above. It is emptied so that
    // later tests do not inherit a folder about to be deleted.
    vitrel::io::CFileSystem::WorkingDirectory.clear();
    // The process has to step out of the temporary folder before that is removed.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

} // namespace
