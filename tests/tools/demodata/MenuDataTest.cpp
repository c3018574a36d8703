// The menus area of the demo data set read back by the game's own readers: the string packs in
// both languages, the effect databases, the movies, the loading picture and the font files, each
// found in its archive the way the game's file system finds it.
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/CCustomFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/video/CImage.h"
#include "engine/video/CImageLoaderPVR.h"
#include "engine/video/CNullDriver.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/tag_loaders.h"
#include "game/level/LevelInfo.h"
#include "game/shop/CUpgradesManager.h"
#include "game/ui/menus/CStrings.h"
#include "tests/flashrt/ScriptTestSupport.h"
#include "tests/support/swf/OwnedMemoryFile.h"
#include "tests/tools/demodata/TempFolder.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/menus/DemoFont.h"
#include "tools/demodata/menus/LoadingMovies.h"
#include "tools/demodata/menus/MenuArchives.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <boost/intrusive_ptr.hpp>
#include <array>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using demodata_test::TempFolder;
namespace menus = demodata::menus;

/// Writes the menus area into a folder and mounts its archives as the game's start-up does.
class DemoMenuDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.path().empty());
        ASSERT_TRUE(demodata::WriteMenus(m_folder.path()));
        m_fileSystem.reset(new CCustomFileSystem());
        ASSERT_TRUE(m_fileSystem->changeWorkingDirectoryTo(m_folder.path().c_str()));
        for (const char* archive : {"strings.qva", "effects.qva", "menu_hud.qva"})
            ASSERT_TRUE(m_fileSystem->addCustomPakArchive(archive, true, true)) << archive;
    }

    /// The content of `name` through the file system; "<missing>" when it is not found.
    std::string Read(const std::string& name)
    {
        vitrel::io::IReadFile* file = m_fileSystem->createAndOpenFile(name.c_str());
        if (!file)
            return "<missing>";
        std::string bytes(static_cast<std::size_t>(file->getSize()), '\0');
        const int read = file->read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        file->drop();
        return read == static_cast<int>(bytes.size()) ? bytes : "<short>";
    }

    /// Loads pack `pack` in language `suffix` as the application does; false at the first failure.
    bool LoadPack(CStrings& strings, const std::string& pack, const std::string& suffix)
    {
        std::vector<vitrel::io::IReadFile*> files;
        for (const std::string& name : {pack + suffix + ".bin", pack + suffix + ".off", pack + "_VOICE.bin",
                                        pack + "_VOICE.off", pack + "_map.bin"})
            files.push_back(m_fileSystem->createAndOpenFile(name.c_str()));
        bool ok = true;
        for (vitrel::io::IReadFile* file : files)
            ok = ok && file != nullptr;
        ok = ok && strings.LoadStringPack(files[0], files[1]) == 0 &&
             strings.LoadVoicePack(files[2], files[3]) == 0 && strings.LoadStringMap(files[4]) == 0;
        for (vitrel::io::IReadFile* file : files)
            if (file)
                file->drop();
        return ok;
    }

    TempFolder m_folder;
    boost::intrusive_ptr<CCustomFileSystem> m_fileSystem;
};

TEST_F(DemoMenuDataTest, StringPacksLoadInBothLanguagesWithEveryIdInItsPlace)
{
    struct SCase
    {
        const char* suffix;
        const char* continueText;
        const char* hint;
    };
    const SCase cases[] = {{"_EN", "Touch to continue", "Open the door to the yard."},
                           {"_FR", "Touchez pour continuer", "Ouvrez la porte de la cour."}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.suffix);
        CStrings main;
        ASSERT_TRUE(LoadPack(main, "MAIN", c.suffix));
        EXPECT_STREQ(main.GetString(1066), c.continueText);
        EXPECT_EQ(main.GetStringIdFromName("TOUCH_TO_CONTINUE"), 1066);
        // An id the list leaves out keeps its place, with a name of its own and no text.
        EXPECT_STREQ(main.GetString(2), "");
        EXPECT_EQ(main.GetStringIdFromName("STR_2"), 2);
        // The loading texts of the campaign's two levels are there.
        for (int index : {0, 1})
        {
            const SLevelInfo* info = GetLevelInfoSP(index);
            ASSERT_NE(info, nullptr);
            for (int id : {info->titleId, info->situationId, info->objectiveId})
                EXPECT_STRNE(main.GetString(id), "") << index << " " << id;
        }
        const SLevelInfo* first = GetLevelInfoSP(0);

        // The shop reads every item's price from its cost string: each is a positive number.
        for (int item = 0; item < CUpgradesManager::ITEM_COUNT; ++item)
        {
            const char* cost = main.GetString(CUpgradesManager::ITEM_COST_ID[item]);
            char* end = nullptr;
            const long value = std::strtol(cost, &end, 10);
            EXPECT_TRUE(value > 0 && end != cost && *end == '\0')
                << "item " << item << " costs \"" << cost << '"';
        }

        CStrings level;
        ASSERT_TRUE(LoadPack(level, first->stringPack, c.suffix));
        const int hint = level.GetStringIdFromName("HINT_DOOR");
        ASSERT_GE(hint, 0);
        EXPECT_STREQ(level.GetString(hint), c.hint);
        // Each level's pack holds every text its scripts show by name, with a text.
        for (int index : {0, 1})
        {
            CStrings pack;
            ASSERT_TRUE(LoadPack(pack, GetLevelInfoSP(index)->stringPack, c.suffix)) << index;
            for (const char* name : {"HINT_DOOR", "OBJ_CLEAR_YARD", "OBJ_REACH_EXIT"})
            {
                const int id = pack.GetStringIdFromName(name);
                ASSERT_GE(id, 0) << index << " " << name;
                EXPECT_STRNE(pack.GetString(id), "") << index << " " << name;
            }
        }
    }
}

TEST(DemoStringList, MalformedLinesAreRefusedWithTheirLine)
{
    struct SCase
    {
        const char* content;
        const char* error; // empty: accepted
    };
    const SCase cases[] = {
        {"# comment\n\n5|FIVE|five|cinq\r\n", ""},
        {"1|ONE|one\n", "list.txt:1: expected id|NAME and 2 texts"},
        {"1|ONE|one|un|uno\n", "list.txt:1: expected id|NAME and 2 texts"},
        {"x|ONE|one|un\n", "list.txt:1: bad id \"x\""},
        {"-1|ONE|one|un\n", "list.txt:1: bad id \"-1\""},
        {"32767|BIG|big|grand\n", "list.txt:1: id 32767 is too large"},
        {"1|ONE|one|un\n1|UN|one|un\n", "list.txt:2: id 1 given twice"},
        {"1|ONE|one|un\n2|ONE|two|deux\n", "list.txt:2: name ONE given twice"},
        {"1||one|un\n", "list.txt:1: empty name"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.content);
        std::vector<menus::SPackString> strings;
        std::string error;
        EXPECT_EQ(menus::ParseStringList(c.content, "list.txt", strings, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
    // A list that names a filler's name for another id cannot keep both.
    std::vector<menus::SPackString> strings;
    std::string error;
    ASSERT_TRUE(menus::ParseStringList("2|STR_0|two|deux\n", "list.txt", strings, error));
    std::map<std::string, std::string> files;
    EXPECT_FALSE(menus::BuildStringPack("P", strings, files, error));
    EXPECT_EQ(error, "P: the name STR_0 is taken by another id");
}

TEST_F(DemoMenuDataTest, EffectDatabasesAndTheirShadersAreServed)
{
    for (const char* shader : {"DefaultUnlit.vsh", "DefaultUnlit.fsh", "flashrt_effects.vsh",
                               "flashrt_effects.fsh", "sof_post_effects.vsh", "sof_post_effects.fsh"})
        EXPECT_NE(Read(shader).find("main"), std::string::npos) << shader;

    vitrel::SDeviceHooks saved = vitrel::getDeviceHooks();
    vitrel::video::installDeviceHooks();
    vitrel::IDevice* device = vitrel::createDevice(vitrel::video::EDT_NULL, {1024, 600});
    ASSERT_NE(device, nullptr);
    auto* fileSystem = dynamic_cast<CCustomFileSystem*>(device->getFileSystem().get());
    ASSERT_NE(fileSystem, nullptr);
    ASSERT_TRUE(fileSystem->changeWorkingDirectoryTo(m_folder.path().c_str()));
    ASSERT_TRUE(fileSystem->addCustomPakArchive("effects.qva", true, true));
    auto* cache = new vitrel::collada::CResFileManager(device);
    struct SCase
    {
        const char* file;
        const char* effect;
    };
    const SCase cases[] = {{"DefaultEffects.vdae", nullptr},
                           {"flashrt_effects.vdae", "_1_-_Default-fx"},
                           {"SimpleAdditive.vdae", "SimpleAdditive-fx"},
                           {"sof_lensflare.vdae", "sof_lensflare-fx"},
                           {"sof_post_effects.vdae", "Bloom"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        vitrel::collada::CColladaDatabase database(c.file, nullptr);
        ASSERT_NE(database.getRoot(), nullptr);
        EXPECT_NE(database.getEffect(0), nullptr);
        if (c.effect)
        {
            EXPECT_NE(database.getEffect(c.effect), nullptr);
        }
    }
    cache->drop();
    device->drop();
    vitrel::getDeviceHooks() = saved;
}

/// A player to read movie definitions with, logging into a capture.
class DemoMovieTest : public script_test::player_test
{
protected:
    script_test::log_capture m_capture;
};

TEST_F(DemoMovieTest, MoviesReadWholeAtTheScreenSize)
{
    TempFolder folder;
    ASSERT_TRUE(demodata::WriteMenus(folder.path()));
    boost::intrusive_ptr<CCustomFileSystem> fileSystem(new CCustomFileSystem());
    ASSERT_TRUE(fileSystem->changeWorkingDirectoryTo(folder.path().c_str()));
    ASSERT_TRUE(fileSystem->addCustomPakArchive("menu_hud.qva", true, true));
    flashrt::ensure_loaders_registered();
    for (const char* name : {"MainMenu_1024.swf", "HUD_1024.swf", "mm_loading_1024.swf",
                             "mm_loading_android.swf", "ingame_loading_1024.swf", "loading_1024.swf"})
    {
        SCOPED_TRACE(name);
        vitrel::io::IReadFile* file = fileSystem->createAndOpenFile(name);
        ASSERT_NE(file, nullptr);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->getSize()));
        file->read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        file->drop();
        script_test::log_capture::lines().clear();
        flashrt::smart_ptr<flashrt::movie_def_impl> def =
            new (swf::MEMHINT_DEFAULT) flashrt::movie_def_impl(get_player(), 0, 1);
        def->read(testsupport::makeOwnedMemoryFile(bytes));
        EXPECT_EQ(def->get_width_pixels(), 1024);
        EXPECT_EQ(def->get_height_pixels(), 600);
        EXPECT_GE(def->get_frame_count(), 1);
        EXPECT_EQ(script_test::log_capture::lines(), std::vector<std::string>());
        if (std::string(name) == "loading_1024.swf")
        {
            EXPECT_NE(def->get_exported_resource(menus::kLoadingPictureExport), nullptr);
        }
    }
}

TEST_F(DemoMenuDataTest, LoadingPicturesAreServedForTheGamesTextureNames)
{
    // The game asks for "./textures/loading01.tga" for the campaign's first level and
    // "./textures/loading02.tga" for its second, "./textures/loadingMP02.tga" for the multiplayer
    // map (the table's second map, at dusk); its file system serves the PowerVR files. The
    // top row is the sky's first colour: (230, 120, 60) at dusk, a third of red and green at night
    // (230 / 3 = 76, 120 / 3 = 40).
    const struct
    {
        const char* name;
        std::vector<int> corner;
    } kCases[] = {{"./textures/loading01.tga", {230, 120, 60, 255}},
                  {"./textures/loading02.tga", {76, 40, 60, 255}},
                  {"./textures/loadingMP02.tga", {230, 120, 60, 255}}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        vitrel::io::IReadFile* file = m_fileSystem->createAndOpenFile(c.name);
        ASSERT_NE(file, nullptr);
        vitrel::video::CImageLoaderPVR loader(nullptr);
        ASSERT_TRUE(loader.isALoadableFileFormat(file));
        file->seek(0);
        boost::intrusive_ptr<vitrel::video::CImage> image = loader.loadImage(file);
        file->drop();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getDimension().Width, 256);
        EXPECT_EQ(image->getDimension().Height, 128);
        // Stored as bytes R, G, B, A, opaque.
        EXPECT_EQ(image->getFormat(), vitrel::video::R8G8B8A8);
        const std::uint8_t* corner = image->getData();
        EXPECT_EQ(std::vector<int>(corner, corner + 4), c.corner);
    }
}

TEST_F(DemoMenuDataTest, InterfaceTexturesAreServedForTheNamesTheGameAsks)
{
    // The finger-slide trace asks for "spot.tga" and the online screens for "avatar.tga"; each is
    // served from its PowerVR file, a square of the size it was drawn at.
    const struct
    {
        const char* name;
        unsigned size;
    } kCases[] = {{"spot.tga", 32}, {"avatar.tga", 64}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        vitrel::io::IReadFile* file = m_fileSystem->createAndOpenFile(c.name);
        ASSERT_NE(file, nullptr);
        vitrel::video::CImageLoaderPVR loader(nullptr);
        ASSERT_TRUE(loader.isALoadableFileFormat(file));
        file->seek(0);
        boost::intrusive_ptr<vitrel::video::CImage> image = loader.loadImage(file);
        file->drop();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getDimension().Width, c.size);
        EXPECT_EQ(image->getDimension().Height, c.size);
    }
}

TEST_F(DemoMenuDataTest, FontFilesOpenInFreeTypeAndDrawTheListedPixels)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::string menuFont = Read(std::string(menus::kMenuFontName) + ".ttf");
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(menuFont.data()),
                                 static_cast<FT_Long>(menuFont.size()), 0, &face),
              0);
    EXPECT_STREQ(face->family_name, menus::kMenuFontName);
    EXPECT_TRUE(FT_IS_SCALABLE(face));
    // 16 pixels to the em: each font pixel (128 of 1024 units) is 2 × 2 screen pixels.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 16), 0);
    const char* const kA[7] = {".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#"};
    ASSERT_EQ(FT_Load_Char(face, 'A', FT_LOAD_RENDER), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    ASSERT_EQ(bitmap.rows, 14u);
    ASSERT_EQ(bitmap.width, 10u);
    EXPECT_EQ(face->glyph->bitmap_top, 14);
    EXPECT_EQ(face->glyph->advance.x, 12 * 64);
    for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x)
        {
            const bool lit = bitmap.buffer[y * static_cast<unsigned>(bitmap.pitch) + x] >= 128;
            EXPECT_EQ(lit, kA[y / 2][x / 2] == '#') << x << "," << y;
        }
    // A lower-case letter the list leaves out is drawn with the upper-case glyph; an unlisted
    // character has no glyph.
    EXPECT_NE(FT_Get_Char_Index(face, 'a'), 0u);
    EXPECT_EQ(FT_Get_Char_Index(face, 0x20AC), 0u);
    FT_Done_Face(face);

    // The HUD's digit font is a bitmap font FreeType reads too.
    const std::string hudFont = Read("HudDigits.ttf");
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(hudFont.data()),
                                 static_cast<FT_Long>(hudFont.size()), 0, &face),
              0);
    EXPECT_NE(FT_Get_Char_Index(face, '1'), 0u);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(DemoPixelFont, MalformedGlyphLinesAreRefusedWithTheirLine)
{
    struct SCase
    {
        const char* content;
        const char* error; // empty: accepted
    };
    const SCase cases[] = {
        {"# comment\nA 0E 11 11 11 1F 11 11\n", ""},
        {"A 0E 11 11 11 1F 11\n", "font.txt:1: expected a character and seven rows of five bits"},
        {"A 0E 11 11 11 1F 11 11 11\n", "font.txt:1: expected a character and seven rows of five bits"},
        {"A 0E 11 11 11 1F 11 20\n", "font.txt:1: expected a character and seven rows of five bits"},
        {"A 0E 11 11 11 1F 11 1G\n", "font.txt:1: expected a character and seven rows of five bits"},
        {"AB 0E 11 11 11 1F 11 11\n", "font.txt:1: expected a character and seven rows of five bits"},
        {"A 0E 11 11 11 1F 11 11\nA 00 00 00 00 00 00 00\n", "font.txt:2: character A given twice"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.content);
        menus::SPixelFont font;
        std::string error;
        EXPECT_EQ(menus::ParsePixelFont(c.content, "font.txt", font, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
}

TEST(DemoPixelFont, LitPixelsSplitIntoRunsRowByRowLeftToRight)
{
    // Rows from the top, five bits each, 16 = leftmost column.
    const std::array<int, menus::SPixelFont::kRows> rows = {0x16, 0x1F, 0x00, 0x01, 0x11, 0x00, 0x0E};
    const struct
    {
        int row, first, last;
    } expected[] = {{0, 0, 0}, {0, 2, 3}, {1, 0, 4}, {3, 4, 4}, {4, 0, 0}, {4, 4, 4}, {6, 1, 3}};
    const std::vector<menus::SPixelRun> runs = menus::PixelRuns(rows);
    ASSERT_EQ(runs.size(), std::size(expected));
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].row, expected[i].row);
        EXPECT_EQ(runs[i].first, expected[i].first);
        EXPECT_EQ(runs[i].last, expected[i].last);
    }
}

} // namespace
