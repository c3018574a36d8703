/*
 * Tests how the file system turns a name into bytes: by putting the current directory in front of
 * it, by looking it up in ZIP archives, or by choosing between the two. Files are built in a
 * temporary directory, the shared instance is set up through the fixture, and the content behind a
 * name is compared with what was written. A second fixture builds on the first and tests seeking
 * and reading inside a ten-byte window of a larger file. The instance must exist before a test
 * body runs and is destroyed after it.
 */
#include "QoroFileFixtures.h"

#include "extern/qoro/src/FileLimited.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using qoro::FileInterface;
using qoro::FileLimited;
using qoro::FileSystemInterface;
using qoro::QoroFileAccessMode;
using qoro::QoroFileSeekOrigin;
using qoro_test::Pattern;
using qoro_test::TempDir;
using qoro_test::ZipWriter;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Holds the shared instance for the length of one test. Destroying it in teardown discards the
// directory stack and the archive list, which would otherwise still be in force when the next test
// opens a file.
class AudioFileSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs = FileSystemInterface::GetInstance();
        ASSERT_NE(fs, nullptr);
        ASSERT_FALSE(dir.Path().empty());
    }
    void TearDown() override { FileSystemInterface::DestroyInstance(); }

    /// Whole content of a file opened through the file system; "<none>" when it does not open.
    std::string Slurp(const std::string& name, QoroFileAccessMode mode = qoro::QORO_FILE_RB)
    {
        // The marker lets a test tell a name that does not open from an empty file, which gives an
        // empty string.
        FileInterface* file = fs->OpenFile(name.c_str(), mode);
        if (!file)
            return "<none>";
        std::string text;
        char buffer[64];
        int count;
        while ((count = file->Read(buffer, 1, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(count));
        EXPECT_EQ(fs->CloseFile(file), 0);
        return text;
    }

    /// An archive with members in folders, mixed case, a compressed one and one with the
    /// alternate signature.
    std::string WriteArchive(const std::string& name = "sounds.qvza")
    {
        // The order of the two gun.wav members matters, because a lookup by base name is expected
        // to return the later one. The 8 is ZIP's number for the deflate method.
        ZipWriter zip;
        zip.Add("music/gun.wav", Bytes("music gun"));
        zip.Add("sfx/gun.wav", Bytes("sfx gun"));
        zip.Add("Music/Theme.WAV", Bytes("theme"));
        zip.Add("packed.wav", Bytes("deflated"), 8);
        zip.Add("alt.wav", Bytes("alternate"), 0, true);
        return dir.Write(name, zip.Bytes());
    }

    TempDir dir;
    FileSystemInterface* fs = nullptr;
};

// Each pushed path replaces the current prefix instead of extending it, and no separator is added.
// Pushing a path that ends in "snd" therefore turns "a.wav" into "snda.wav", while "snd/" gives
// "snd/a.wav".
TEST_F(AudioFileSystemTest, TheCurrentDirectoryPrefixesNamesAsItStands)
{
    dir.Write("a.wav", "root");
    ASSERT_EQ(std::system(("mkdir -p '" + dir.File("snd") + "'").c_str()), 0);
    dir.Write("snd/a.wav", "in snd");
    dir.Write("snda.wav", "glued");

    EXPECT_EQ(Slurp(dir.File("a.wav")), "root"); // empty stack: the name as given
    ASSERT_EQ(fs->PushDirectory(dir.Path().c_str()), 0);
    EXPECT_EQ(Slurp("a.wav"), "root");
    ASSERT_EQ(fs->PushDirectory((dir.Path() + "snd/").c_str()), 0);
    EXPECT_EQ(Slurp("a.wav"), "in snd");
    ASSERT_EQ(fs->PushDirectory((dir.Path() + "snd").c_str()), 0);
    EXPECT_EQ(Slurp("a.wav"), "glued");

    FileInterface* file = fs->OpenFile("a.wav", qoro::QORO_FILE_RB);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(file->GetFilePath()), dir.Path() + "snda.wav");
    fs->CloseFile(file);

    // Popping returns -1 even when it removes an entry: the read after it already sees "snd/"
    // again. A caller cannot learn from the result whether the stack was empty.
    EXPECT_EQ(fs->PopDirectory(), -1);
    EXPECT_EQ(Slurp("a.wav"), "in snd");
    EXPECT_EQ(fs->PopDirectory(), -1);
    EXPECT_EQ(fs->PopDirectory(), -1);
    EXPECT_EQ(fs->PopDirectory(), -1); // empty: nothing changes
    EXPECT_EQ(fs->PushDirectory(nullptr), -1);
    EXPECT_EQ(Slurp(dir.File("a.wav")), "root");
}

// The result includes the last separator and needs room for the terminating zero. "a/b/" has 4
// characters, so capacity 5 succeeds and capacity 4 fails without touching the buffer. A path with
// no separator also fails, but leaves an empty string.
TEST_F(AudioFileSystemTest, GetDirectoryCopiesOnlyWhatFits)
{
    struct Case
    {
        int capacity;
        const char* path;
        int result;
        const char* dst;
    };
    const Case cases[] = {
        {5, "a/b/c.wav", 0, "a/b/"},
        {4, "a/b/c.wav", -1, "unchanged"},
        {16, "c.wav", -1, ""},
        {16, "/c.wav", 0, "/"},
    };
    for (const Case& c : cases)
    {
        char dst[16];
        std::strcpy(dst, "unchanged");
        EXPECT_EQ(FileSystemInterface::GetDirectory(dst, c.capacity, c.path), c.result)
            << c.path << " " << c.capacity;
        EXPECT_STREQ(dst, c.dst) << c.path << " " << c.capacity;
    }
    char dst[4];
    EXPECT_EQ(FileSystemInterface::GetDirectory(nullptr, 4, "a/b"), -1);
    EXPECT_EQ(FileSystemInterface::GetDirectory(dst, 4, nullptr), -1);
}

TEST_F(AudioFileSystemTest, ModesOutsideTheTableOpenNothing)
{
    const std::string path = dir.Write("a.wav", "x");
    EXPECT_EQ(fs->OpenFile(path.c_str(), static_cast<QoroFileAccessMode>(12)), nullptr);
    EXPECT_EQ(fs->OpenFile(path.c_str(), static_cast<QoroFileAccessMode>(-1)), nullptr);
    EXPECT_EQ(fs->OpenFile(dir.File("missing.wav").c_str(), qoro::QORO_FILE_RB), nullptr);
    EXPECT_EQ(fs->CloseFile(nullptr), -1);
}

// With both naming flags set, folder and case are ignored in the lookup. MUSIC\THEME.wav finds the
// member Music/Theme.WAV, which shows that a backslash ends a folder name too.
TEST_F(AudioFileSystemTest, ArchiveMembersMatchByLowerCaseBaseName)
{
    ASSERT_EQ(fs->SetArchive(WriteArchive().c_str(), true, true, false), 0);
    // Two members share the base name gun.wav: the later one wins, whatever folder is asked for.
    EXPECT_EQ(Slurp("gun.wav"), "sfx gun");
    EXPECT_EQ(Slurp("music/gun.wav"), "sfx gun");
    EXPECT_EQ(Slurp("MUSIC\\THEME.wav"), "theme");
    EXPECT_EQ(Slurp("alt.wav"), "alternate");

    testing::internal::CaptureStdout();
    EXPECT_EQ(Slurp("packed.wav"), "<none>");
    std::fflush(stdout);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "[QORO W2] Archive file packed.wav has unsupported compression method."),
              std::string::npos);
}

// With both naming flags off, folder and case count. The two gun.wav members stay separate, and
// the bare name or the lower-case form finds nothing.
TEST_F(AudioFileSystemTest, WithoutBaseNamesAMemberIsFoundByItsFullName)
{
    ASSERT_EQ(fs->SetArchive(WriteArchive().c_str(), false, false, false), 0);
    EXPECT_EQ(Slurp("music/gun.wav"), "music gun");
    EXPECT_EQ(Slurp("Music/Theme.WAV"), "theme");
    EXPECT_EQ(Slurp("gun.wav"), "<none>");
    EXPECT_EQ(Slurp("music/theme.wav"), "<none>");
}

// alt.wav exists both as a plain file and as a member, so its content tells which source answered.
// The last argument decides which is asked first; with false, the archive still serves names that
// have no plain file.
TEST_F(AudioFileSystemTest, ArchiveFirstDecidesWhetherMembersShadowPlainFiles)
{
    WriteArchive();
    dir.Write("alt.wav", "plain");
    ASSERT_EQ(fs->PushDirectory(dir.Path().c_str()), 0);
    // The archive's own name goes through the current directory like any other.
    ASSERT_EQ(fs->SetArchive("sounds.qvza", true, true, false), 0);
    EXPECT_EQ(Slurp("alt.wav"), "plain");
    EXPECT_EQ(Slurp("theme.wav"), "theme"); // no plain file: the archive answers
    ASSERT_EQ(fs->SetArchive("sounds.qvza", true, true, true), 0);
    EXPECT_EQ(Slurp("alt.wav"), "alternate");
}

// A refused AddArchive keeps the archives already loaded, while a refused SetArchive leaves the
// list empty, so the earlier archive no longer answers either.
TEST_F(AudioFileSystemTest, MissingArchivesAreRefused)
{
    const std::string archive = WriteArchive();
    ASSERT_EQ(fs->AddArchive(archive.c_str(), true, true, false), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(fs->AddArchive(dir.File("missing.qvza").c_str(), true, true, true), -1);
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fs->m_archives.size(), 1u);
    EXPECT_TRUE(fs->m_archiveFirst); // taken even though the archive was refused
    EXPECT_EQ(Slurp("theme.wav"), "theme");

    testing::internal::CaptureStdout();
    EXPECT_EQ(fs->SetArchive(dir.File("missing.qvza").c_str(), true, true, false), -1);
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs->m_archives.empty());
    EXPECT_EQ(Slurp("theme.wav"), "<none>");
}

// Having no members is not an error: the open succeeds and lookups find nothing. "PK" covers a
// file shorter than the 4-byte signature that starts a local header.
TEST_F(AudioFileSystemTest, AFileWithoutLocalHeadersIsAnEmptyArchive)
{
    const std::string path = dir.Write("plain.qvza", "no zip here at all");
    EXPECT_EQ(fs->AddArchive(path.c_str(), true, true, false), 0);
    const std::string tiny = dir.Write("tiny.qvza", "PK");
    EXPECT_EQ(fs->AddArchive(tiny.c_str(), true, true, false), 0);
    EXPECT_EQ(Slurp("plain.qvza-member"), "<none>");
}

TEST_F(AudioFileSystemTest, ReadsStoredArchivesMadeByInfoZip)
{
    ASSERT_EQ(std::system(("mkdir -p '" + dir.File("src/sfx") + "'").c_str()), 0);
    const std::vector<uint8_t> data = Pattern(3000);
    dir.Write("src/sfx/Shot.wav", data);
    dir.Write("src/readme.txt", "hello");
    // -0 stores the files uncompressed, the form in which members can be read. The archive is
    // written one level above src so that it does not pack itself.
    const std::string command = "cd '" + dir.File("src") + "' && zip -q -r -0 ../made.zip . >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "zip is not installed";
    ASSERT_EQ(fs->SetArchive(dir.File("made.zip").c_str(), true, true, false), 0);
    const std::string shot = Slurp("shot.wav");
    EXPECT_EQ(std::vector<uint8_t>(shot.begin(), shot.end()), data);
    EXPECT_EQ(Slurp("README.TXT"), "hello");
}

// Write is tried before Read in each mode: it must return 0 and must not move the position, or the
// five bytes read next would not be "theme". The comparison at the end covers the truncating modes
// as well.
TEST_F(AudioFileSystemTest, MembersOpenWithTheRequestsModeAndNeverChangeTheArchive)
{
    const std::string archive = WriteArchive();
    const std::vector<uint8_t> before = dir.Read("sounds.qvza");
    ASSERT_EQ(fs->SetArchive(archive.c_str(), true, true, true), 0);
    // The archive file is opened with the request's mode ("a" and "ab" cannot be read), but a
    // truncating mode reads instead.
    const struct
    {
        QoroFileAccessMode mode;
        int readable;
    } cases[] = {
        {qoro::QORO_FILE_R, 5},      {qoro::QORO_FILE_W, 5},      {qoro::QORO_FILE_A, 0},
        {qoro::QORO_FILE_RPLUS, 5},  {qoro::QORO_FILE_WPLUS, 5},  {qoro::QORO_FILE_APLUS, 5},
        {qoro::QORO_FILE_RB, 5},     {qoro::QORO_FILE_WB, 5},     {qoro::QORO_FILE_AB, 0},
        {qoro::QORO_FILE_RPLUSB, 5}, {qoro::QORO_FILE_WPLUSB, 5}, {qoro::QORO_FILE_APLUSB, 5},
    };
    for (const auto& c : cases)
    {
        FileInterface* file = fs->OpenFile("theme.wav", c.mode);
        ASSERT_NE(file, nullptr) << c.mode;
        EXPECT_EQ(file->Write("XXXXX", 1, 5), 0) << c.mode;
        char text[8] = {};
        EXPECT_EQ(file->Read(text, 1, 5), c.readable) << c.mode;
        if (c.readable)
            EXPECT_STREQ(text, "theme") << c.mode;
        fs->CloseFile(file);
    }
    EXPECT_EQ(dir.Read("sounds.qvza"), before);
}

// A 10-byte window in the middle of a file of 20 bytes (0..19).
class FileLimitedTest : public AudioFileSystemTest
{
protected:
    // The window starts at host byte 5 and covers 10 bytes. Since each host byte equals its
    // position, window position p holds the value 5 + p, from 5 to 14.
    void SetUp() override
    {
        AudioFileSystemTest::SetUp();
        const std::string path = dir.Write("host.bin", Pattern(20));
        void* handle = FileSystemInterface::m_IOFunc.openFunc(path.c_str(), qoro::QORO_FILE_RB);
        ASSERT_NE(handle, nullptr);
        window = qoro::QoroNew<FileLimited>(handle, path.c_str(), 5, 10);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The window is closed through the file system, so this has to come before the base
        // teardown destroys the instance.
        fs->CloseFile(window);
        AudioFileSystemTest::TearDown();
    }

    FileLimited* window = nullptr;
};

// A target past the end fails but leaves the position at 10; one before the start fails and leaves
// it at -1. From 4, a step of 7 aims at 11 and stops at 10. An unknown origin, here 5, fails and
// keeps the position.
TEST_F(FileLimitedTest, SeeksAreConfinedToTheWindow)
{
    struct Case
    {
        int start;
        int offset;
        int origin;
        int result;
        int position;
    };
    const Case cases[] = {
        {0, 11, 0, -1, 10}, {0, 10, 0, 0, 10}, {0, -1, 0, -1, -1},  {0, -1, 1, -1, -1},
        {4, 3, 1, 0, 7},    {4, 7, 1, -1, 10}, {4, 0, 2, 0, 10},    {4, -10, 2, 0, 0},
        {4, -3, 2, 0, 7},   {4, 1, 2, -1, 10}, {4, -11, 2, -1, -1}, {4, 0, 5, -1, 4},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(window->Seek(c.start, qoro::QORO_SEEK_SET), 0);
        EXPECT_EQ(window->Seek(c.offset, static_cast<QoroFileSeekOrigin>(c.origin)), c.result)
            << c.start << " " << c.offset << " " << c.origin;
        EXPECT_EQ(window->Tell(), c.position) << c.start << " " << c.offset << " " << c.origin;
    }
    // A valid seek lands on the window's bytes.
    ASSERT_EQ(window->Seek(-3, qoro::QORO_SEEK_END), 0);
    uint8_t byte = 0;
    EXPECT_EQ(window->Read(&byte, 1, 1), 1);
    EXPECT_EQ(byte, 12);
}

// Three items of 4 need 12 bytes but the window has 10, so 2 items are read and the rest of the
// buffer stays zero. The last 2 bytes, 13 and 14, can still be read with item size 1.
TEST_F(FileLimitedTest, ReadsOnlyWholeItemsInsideTheWindow)
{
    uint8_t items[12] = {};
    EXPECT_EQ(window->Read(items, 4, 3), 2);
    EXPECT_EQ(window->Tell(), 8);
    EXPECT_EQ(items[0], 5);
    EXPECT_EQ(items[7], 12);
    EXPECT_EQ(items[8], 0);
    EXPECT_EQ(window->Read(items, 4, 1), 0); // 2 bytes left: no whole item
    EXPECT_EQ(window->Read(items, 1, 5), 2);
    EXPECT_EQ(items[1], 14);
    EXPECT_EQ(window->Read(items, 1, 5), 0);
    EXPECT_EQ(window->Write(items, 1, 1), 0);
}

// The 0xAA fill reveals a read that stores something while returning 0. A zero item size, a zero
// count and a negative item size also leave the position at 0.
TEST_F(FileLimitedTest, DegenerateReadsReturnNothing)
{
    uint8_t items[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(window->Read(items, 0, 3), 0);
    EXPECT_EQ(window->Read(items, 1, 0), 0);
    EXPECT_EQ(window->Read(items, -1, 3), 0);
    EXPECT_EQ(window->Tell(), 0);

    // After a seek before the window the handle still stands where it was; nothing is read from
    // there or from before the window.
    ASSERT_EQ(window->Seek(8, qoro::QORO_SEEK_SET), 0);
    EXPECT_EQ(window->Seek(-9, qoro::QORO_SEEK_CUR), -1);
    EXPECT_EQ(window->Read(items, 1, 4), 0);
    EXPECT_EQ(items[0], 0xAA);
    EXPECT_EQ(window->Tell(), -1);
    // A seek to a valid target recovers.
    ASSERT_EQ(window->Seek(0, qoro::QORO_SEEK_SET), 0);
    EXPECT_EQ(window->Read(items, 1, 1), 1);
    EXPECT_EQ(items[0], 5);
}

// The size is cut so that offset plus size does not pass INT32_MAX: offset 5 with size INT32_MAX
// becomes INT32_MAX - 5. A negative offset or size gives an empty window. The real file length
// plays no part, as the host has only 20 bytes.
TEST_F(FileLimitedTest, WindowsBeyondWhatA32BitSeekReachesAreCut)
{
    const std::string path = dir.Write("big.bin", Pattern(20));
    struct Case
    {
        int32_t offset;
        int32_t size;
        int32_t windowSize; // after construction
    };
    // Stated sizes of 2^31 and more arrive negative; a window ending past 2^31 - 1 cannot be
    // sought to.
    const Case cases[] = {
        {5, INT32_MIN, 0}, {5, -1, 0}, {-4, 10, 0}, {5, INT32_MAX, INT32_MAX - 5}, {INT32_MAX, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.size);
        void* handle = FileSystemInterface::m_IOFunc.openFunc(path.c_str(), qoro::QORO_FILE_RB);
        ASSERT_NE(handle, nullptr);
        testing::internal::CaptureStdout();
        FileLimited* big = qoro::QoroNew<FileLimited>(handle, path.c_str(), c.offset, c.size);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(big->m_size, c.windowSize);
        EXPECT_EQ(big->Seek(INT32_MIN, qoro::QORO_SEEK_END), -1);
        EXPECT_EQ(big->Seek(INT32_MAX, qoro::QORO_SEEK_SET), c.windowSize == INT32_MAX ? 0 : -1);
        // The failed seek before this one left the position at the window's end. Adding INT32_MAX
        // to that can exceed 32 bits, yet the seek must fail and stay there, not wrap to a
        // position that looks valid.
        EXPECT_EQ(big->Seek(INT32_MAX, qoro::QORO_SEEK_CUR), -1);
        EXPECT_EQ(big->Tell(), c.windowSize);
        ASSERT_EQ(big->Seek(0, qoro::QORO_SEEK_SET), 0);
        uint8_t byte = 0xAA;
        if (c.windowSize > 0)
        {
            EXPECT_EQ(big->Read(&byte, 1, 1), 1);
            EXPECT_EQ(byte, c.offset);
        }
        else
            EXPECT_EQ(big->Read(&byte, 1, 1), 0);
        fs->CloseFile(big);
    }
}

// A default-constructed window has no file. Unlike the zero-sized windows above, which accept a
// seek to 0, it refuses even that.
TEST_F(FileLimitedTest, AnEmptyWindowHasNothing)
{
    FileLimited empty;
    uint8_t byte = 0;
    EXPECT_EQ(empty.Read(&byte, 1, 1), 0);
    EXPECT_EQ(empty.Tell(), 0);
    EXPECT_EQ(empty.Seek(0, qoro::QORO_SEEK_SET), -1);
    EXPECT_EQ(empty.GetFilePtr(), nullptr);
}

} // namespace
