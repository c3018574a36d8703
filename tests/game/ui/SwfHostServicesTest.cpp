/*
 * Tests the services the game supplies to the flash runtime: choosing font files, deciding which
 * characters take the mouse, and reading files through the engine's file system. The language
 * source and the file system are hooks shared by the whole process, so each fixture installs its
 * own and removes it afterwards. The font tests set a language and compare the path written to a
 * buffer, the mouse test builds characters row by row, and the file tests read the same way from a
 * folder and from a zip archive.
 */
#include "engine/io/CFileSystem.h"
#include "engine/io/CZipWriter.h"
#include "engine/io/IReadFile.h"
#include "engine/io/IWriteFile.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_host.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/rt_file.h"
#include "flashrt/sprite_instance.h"
#include "game/objects/GameText.h"
#include "game/ui/flash/SwfHostServices.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

// Kept outside the fixture because the language source is a lambda without captures. It is read at
// each lookup, so changing it takes effect without installing the source again.
int s_language = -1;

class FontFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGameLanguageSource([]() { return s_language; });
    }
    void TearDown() override
    {
        SetGameLanguageSource(nullptr);
        s_language = -1;
    }

    std::string Lookup(int language, const char* name, bool bold, bool italic)
    {
        s_language = language;
        char buffer[256];
        // The buffer starts full of 'x', so a path written without its terminator would show up in
        // the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        // Success does not depend on the font file existing; even "Missing Font" gets a path.
        EXPECT_TRUE(get_fontfile(name, bold, italic, buffer, sizeof buffer));
        return buffer;
    }
};

TEST_F(FontFileTest, LanguagesNamesAndStylesGiveTheSubstituteFileUnderTheWorkingFolder)
{
    struct Row
    {
        int language;
        const char* name;
        bool bold;
        bool italic;
        const char* path;
    };
    // Substitution depends on both language and name: "Daniel" keeps its name under 5 and 8 but is
    // replaced under 9 and 11. Names match case-sensitively, so "lane a" passes through unchanged.
    // The style letters follow the chosen name, B before I, giving "wqy-zenheiBI" for bold italic;
    // the "-B" of "NewRodinPro-B" belongs to the name and appears without bold.
    const Row rows[] = {
        {0, "Lane A", false, false, ".//Lane A.ttf"},
        {10, "Uptown", true, false, ".//UptownB.ttf"},
        {5, "Lane A", false, false, ".//NewRodinPro-B.ttf"},
        {5, "Daniel", false, false, ".//Daniel.ttf"},
        {6, "Uptown", true, false, ".//NanumGothicB.ttf"},
        {7, "Blue Highway", false, true, ".//wqy-zenheiI.ttf"},
        {8, "Data Control", true, true, ".//wqy-zenheiBI.ttf"},
        {8, "Daniel", false, false, ".//Daniel.ttf"},
        {9, "Daniel", false, true, ".//wqy-zenheiI.ttf"},
        {9, "Downcome", false, false, ".//wqy-zenhei.ttf"},
        {11, "Lane A", false, false, ".//arial.ttf"},
        {11, "Uptown", false, false, ".//calibri.ttf"},
        {11, "Daniel", true, true, ".//calibriBI.ttf"},
        {11, "lane a", false, false, ".//lane a.ttf"},
        {6, "lane a", false, false, ".//lane a.ttf"},
        {-1, "Missing Font", false, false, ".//Missing Font.ttf"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Lookup(r.language, r.name, r.bold, r.italic), r.path)
            << r.language << " " << r.name << " " << r.bold << r.italic;
}

TEST_F(FontFileTest, NamesThatWouldLeaveTheFolderAreNeutralised)
{
    // Each character of a ".." pair and each separator becomes an underscore, so "../../" turns
    // into six of them and the slash after "etc" into one more. A single dot, as in "v1.2", is
    // kept.
    EXPECT_EQ(Lookup(0, "../../etc/passwd", false, false), ".//______etc_passwd.ttf");
    EXPECT_EQ(Lookup(0, "a\\b", true, false), ".//a_bB.ttf");
    EXPECT_EQ(Lookup(0, "v1.2", false, false), ".//v1.2.ttf");
}

TEST_F(FontFileTest, AShortBufferHoldsTheCutPathAndItsTerminator)
{
    s_language = 6;
    char buffer[12];
    std::memset(buffer, 'x', sizeof buffer);
    // The size passed is 8 although the array holds 12: seven characters and the terminator fit,
    // so ".//NanumGothicB.ttf" is cut to ".//Nanu". The 'x' at index 8 proves that nothing was
    // written past the stated size, and the call still reports success.
    EXPECT_TRUE(get_fontfile("Uptown", true, false, buffer, 8));
    EXPECT_STREQ(buffer, ".//Nanu");
    EXPECT_EQ(buffer[8], 'x');
}

TEST(SpriteMouseRule, NamedButtonsFollowTheirEnabledFlagOthersTheirHandlers)
{
    // The method tables have to exist before any sprite is created.
    flashrt::standard_method_map_init();
    flashrt::player_context context;
    flashrt::smart_ptr<flashrt::player> player = new (swf::MEMHINT_DEFAULT) flashrt::player(&context);
    struct Row
    {
        const char* name;
        bool sprite;
        bool enabled;
        bool handlers;
        bool expected;
    };
    // For a sprite, "btn" anywhere in the name makes the enabled flag decide and the handlers
    // count for nothing. The match is case-sensitive, so "BTN_ok" falls under the handler rule.
    // "btn_text" is not a sprite and has no enabled flag set, yet it is accepted without handlers.
    const Row rows[] = {
        {"btn_ok", true, true, false, true},    {"btn_ok", true, false, true, false},
        {"mc_btnx", true, true, false, true},   {"BTN_ok", true, true, false, false},
        {"BTN_ok", true, false, true, true},    {"btn_text", false, false, false, true},
        {"mc_panel", false, false, true, true}, {"mc_panel", false, false, false, false},
    };
    for (const Row& r : rows)
    {
        flashrt::smart_ptr<flashrt::character> ch;
        if (r.sprite)
        {
            ch = new (swf::MEMHINT_DEFAULT)
                flashrt::sprite_instance(player.get_ptr(), nullptr, nullptr, nullptr, 1);
            // The flag is set as a member by name, the way a script would set it.
            ch->set_member(flashrt::rt_stringi("enabled"), flashrt::as_value(r.enabled));
        }
        else
        {
            ch = new (swf::MEMHINT_DEFAULT) flashrt::character(player.get_ptr(), nullptr, 1, 3);
        }
        ch->set_name(flashrt::rt_string(r.name));
        ch->set_has_mouse_handler(r.handlers);
        EXPECT_EQ(sprite_can_handle_mouse_event_callback(ch.get_ptr()), r.expected)
            << r.name << " " << r.sprite;
    }
    EXPECT_FALSE(sprite_can_handle_mouse_event_callback(nullptr));
    // The characters ended with their loop passes; the player goes next, and the shared tables are
    // cleared only when nothing uses them.
    player = nullptr;
    flashrt::clear_standard_method_map();
    flashrt::clear_standard_property_map();
    flashrt::clear_standard_fnames();
}

/// A temporary folder with a data file, an empty file and a zip archive holding a file, served by
/// an engine file system installed for the runtime's callbacks.
class SwfFileCallbacksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::TempPattern pattern{"swf-host-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        Write("folder.bin", "0123456789");
        Write("empty.bin", "");
        m_fs = new vitrel::io::CFileSystem();
        // TearDown drops the reference taken here.
        m_fs->grab();
        vitrel::io::IWriteFile* out = m_fs->createAndWriteFile((m_root + "/pack.zip").c_str());
        ASSERT_NE(out, nullptr);
        {
            // Passing false makes the pointer adopt the writer's initial reference instead of
            // adding one. The inner scope ends the writer before its output file is dropped, so
            // the archive is complete on disk when it is mounted below.
            boost::intrusive_ptr<vitrel::io::CZipWriter> zip(new vitrel::io::CZipWriter(out), false);
            ASSERT_TRUE(zip->addNewFile("inside.bin", "abcdef", 6));
            ASSERT_TRUE(zip->close());
        }
        out->drop();
        ASSERT_TRUE(m_fs->addZipFileArchive((m_root + "/pack.zip").c_str()));
        SwfSetFileSystem(m_fs);
    }

    void TearDown() override
    {
        // The hook is removed before the file system is dropped, so the callbacks are not left
        // with a pointer to it.
        SwfSetFileSystem(nullptr);
        m_fs->drop();
        std::system(("rm -rf '" + m_root + "'").c_str());
    }

    void Write(const std::string& name, const std::string& content)
    {
        std::FILE* f = std::fopen((m_root + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }

    std::string m_root;
    vitrel::io::CFileSystem* m_fs = nullptr;
};

TEST_F(SwfFileCallbacksTest, StreamsReadSeekAndEndOverFolderAndArchive)
{
    struct Row
    {
        std::string path;
        std::string content;
    };
    // The second path has no folder: the name is found inside the mounted archive. Both sources
    // must pass exactly the same checks.
    const Row rows[] = {{m_root + "/folder.bin", "0123456789"}, {"inside.bin", "abcdef"}};
    for (const Row& r : rows)
    {
        // A write mode still opens the file for reading.
        flashrt::rt_file file(r.path.c_str(), "wb");
        ASSERT_EQ(file.get_error(), 0) << r.path;
        const int size = static_cast<int>(r.content.size());
        char buffer[16] = {};
        EXPECT_EQ(file.read_bytes(buffer, 3), 3);
        EXPECT_EQ(std::string(buffer, 3), r.content.substr(0, 3));
        EXPECT_FALSE(file.get_eof());
        EXPECT_EQ(file.set_position(size - 1), 0);
        EXPECT_EQ(file.get_position(), size - 1);
        // Seeking past the end or before the start answers 4 and leaves the position alone. For
        // the ten-byte file, 11 and -1 are refused and the position stays at 9, so the next read
        // gets just the last byte, although 16 were asked for.
        EXPECT_EQ(file.set_position(size + 1), 4) << r.path;
        EXPECT_EQ(file.set_position(-1), 4);
        EXPECT_EQ(file.get_position(), size - 1);
        EXPECT_EQ(file.read_bytes(buffer, 16), 1);
        EXPECT_EQ(buffer[0], r.content.back());
        EXPECT_TRUE(file.get_eof());
        EXPECT_EQ(file.set_position(0), 0);
        EXPECT_EQ(file.go_to_end(), 0);
        EXPECT_EQ(file.get_position(), size);
        // Writing is not supported: the function reports 0 items written whatever mode the file
        // was opened with.
        EXPECT_EQ(fs_write_func("z", 1, file.get_handle()), 0);
    }
}

TEST_F(SwfFileCallbacksTest, EmptyFileIsAtItsEndAndMissingFileOpensNothing)
{
    flashrt::rt_file empty((m_root + "/empty.bin").c_str(), "rb");
    ASSERT_EQ(empty.get_error(), 0);
    // The end is reported before any read, so it does not take a failed read to detect it.
    EXPECT_TRUE(empty.get_eof());

    // The opener answers an object even when the file is missing, so callers must check its error
    // rather than test for null. The object still has to be destroyed, through the runtime's own
    // destruct.
    flashrt::rt_file* missing = file_opener((m_root + "/missing.swf").c_str());
    ASSERT_NE(missing, nullptr);
    EXPECT_NE(missing->get_error(), 0);
    EXPECT_EQ(missing->get_handle(), nullptr);
    flashrt::destruct(missing);
}

TEST_F(SwfFileCallbacksTest, ClosingDropsTheStreamsReference)
{
    void* handle = fs_open_func("inside.bin", "rb");
    ASSERT_NE(handle, nullptr);
    auto* file = static_cast<vitrel::io::IReadFile*>(handle);
    // An extra reference keeps the object alive past the close, so its count can still be read.
    // Closing takes the count from 2 to 1, and the last drop gives up the test's own reference.
    file->grab();
    EXPECT_EQ(file->getReferenceCount(), 2);
    EXPECT_EQ(fs_close_func(handle), 0);
    EXPECT_EQ(file->getReferenceCount(), 1);
    file->drop();
}

} // namespace
