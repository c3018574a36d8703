/*
 * Checks what the application reads from and writes to disk: string packs chosen by language, the
 * interface layout and the checkpoint. The tests on the fixture write files into temporary
 * folders, call the application and compare the loaded values or the raw bytes; paths under "app/"
 * lie in the data folder and those under "data/" in the save folder. A CLevel built in a test
 * becomes the application's current level for as long as it lives, so the braces around a level
 * decide whether there is one. The last tests need no files and cover language names, the version
 * and level lookup.
 */
#include "app/Application.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "app/AppPlatform.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/UiShellServices.h"
#include "tools/strpack/CStringPackWriter.h"

#include "../engine/io/DiskFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace
{

/// An application over a null-driver device whose file system works in a temporary data folder,
/// with the save folder beside it.
class ApplicationFilesTest : public DiskFixture
{
protected:
    // The base fixture comes first because it provides the folders. The hooks are global, so they
    // are copied before the two install calls change them, and the device is created only after
    // those calls.
    void SetUp() override
    {
        DiskFixture::SetUp();
        m_savedHooks = vitrel::getDeviceHooks();
        vitrel::video::installDeviceHooks();
        vitrel::collada::installDeviceHooks();
        m_device =
            vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
        ASSERT_NE(m_device, nullptr);
        // The tests load packs by bare names such as "MAIN", which are found relative to this
        // directory.
        ASSERT_TRUE(m_device->getFileSystem()->changeWorkingDirectoryTo(m_dataFolder.c_str()));
        m_app = Application::GetInstance();
        m_app->Init(m_device);
    }
    // Undoes SetUp in reverse: the application goes before the device it was given, and the
    // folders go last.
    void TearDown() override
    {
        Application::SelfDestroy();
        // Null when SetUp failed before or while creating the device; TearDown runs in that case
        // too.
        if (m_device)
            m_device->drop();
        vitrel::getDeviceHooks() = m_savedHooks;
        DiskFixture::TearDown();
    }

    // Writes the five files of pack `prefix` into the data folder, each text tagged with the suffix.
    void WritePack(const std::string& prefix, const std::string& suffix)
    {
        CStringPackWriter writer;
        // Ids follow the order of adding: STR_HELLO is 0 and STR_BYE is 1. STR_BYE has no voice.
        writer.add("STR_HELLO", "hello" + suffix, "vo_hello" + suffix);
        writer.add("STR_BYE", "bye" + suffix);
        std::string error;
        // The voice files carry no language suffix (MAIN_VOICE.off), so packs written one after
        // another under the same prefix share them and the last one written wins.
        ASSERT_TRUE(writer.writeFiles(m_dataFolder + "/" + prefix, suffix, error)) << error;
    }

    vitrel::SDeviceHooks m_savedHooks;
    vitrel::IDevice* m_device = nullptr;
    Application* m_app = nullptr;
};

TEST_F(ApplicationFilesTest, StringsLoadIntoTheCurrentPackByLanguage)
{
    ASSERT_NE(m_app->GetMainStrings(), nullptr);
    ASSERT_NE(m_app->GetLevelStrings(), nullptr);
    // Main and level texts are separate stores; the current pack is a pointer to one of them and
    // starts at the main one.
    EXPECT_NE(m_app->GetMainStrings(), m_app->GetLevelStrings());
    EXPECT_EQ(m_app->GetCurrentStrings(), m_app->GetMainStrings());

    for (const char* suffix : {"_EN", "_FR", "_CN", "_RU"})
        WritePack("MAIN", suffix);
    struct SCase
    {
        int language;
        const char* text;
    };
    // An unset language reads the English files; Simplified Chinese reads the Chinese ones.
    const SCase cases[] = {{-1, "hello_EN"}, {0, "hello_EN"}, {1, "hello_FR"},
                           {7, "hello_CN"},  {8, "hello_CN"}, {11, "hello_RU"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.language);
        m_app->m_language = c.language;
        // LoadStrings takes the file suffix from m_language and fills whichever store is current.
        // Each load replaces the texts of the one before.
        ASSERT_TRUE(m_app->LoadStrings("MAIN"));
        CStrings* strings = m_app->GetMainStrings();
        EXPECT_STREQ(strings->GetString(0), c.text);
        EXPECT_EQ(strings->GetStringIdFromName("STR_BYE"), 1);
    }
    // A missing language falls short at once and leaves the pack as it was.
    m_app->m_language = 2;
    // No "_DE" files were written, so nothing is read. The texts still there are those of the
    // table's last row, language 11.
    EXPECT_FALSE(m_app->LoadStrings("MAIN"));
    EXPECT_STREQ(m_app->GetMainStrings()->GetString(0), "hello_RU");

    // A level's pack goes to the level store while it is current.
    WritePack("LEVEL01", "_EN");
    m_app->m_language = 0;
    // The store must be switched before the load and back after it; without the first switch the
    // level's texts would overwrite the main ones.
    m_app->SetCurrentStrings(m_app->GetLevelStrings());
    ASSERT_TRUE(m_app->LoadStrings("LEVEL01"));
    m_app->SetCurrentStrings(m_app->GetMainStrings());
    EXPECT_STREQ(m_app->GetLevelStrings()->GetString(1), "bye_EN");
    EXPECT_STREQ(m_app->GetMainStrings()->GetString(0), "hello_RU");

    // Unloading the level's texts leaves the main pack alone.
    m_app->UnloadLevelStrings();
    // An unloaded pack answers an empty text for an id and -1 for a name.
    EXPECT_STREQ(m_app->GetLevelStrings()->GetString(1), "");
    EXPECT_EQ(m_app->GetLevelStrings()->GetStringIdFromName("STR_BYE"), -1);
    EXPECT_STREQ(m_app->GetMainStrings()->GetString(0), "hello_RU");
}

TEST_F(ApplicationFilesTest, StringLoadingStopsAtTheFirstFailure)
{
    WritePack("MAIN", "_EN");
    m_app->m_language = 0;
    // Without the voice pack: texts are loaded, voices and names are not.
    ASSERT_EQ(std::remove((m_dataFolder + "/MAIN_VOICE.off").c_str()), 0);
    // The load goes texts, voices, names. It fails at the voices, which is why the text is there
    // but the name lookup below gives -1.
    EXPECT_FALSE(m_app->LoadStrings("MAIN"));
    CStrings* strings = m_app->GetCurrentStrings();
    EXPECT_STREQ(strings->GetString(0), "hello_EN");
    EXPECT_STREQ(strings->GetVoice(0), "");
    EXPECT_EQ(strings->GetStringIdFromName("STR_HELLO"), -1);

    // A damaged text pack stops before the voices.
    WriteFile("app/MAIN_EN.off", std::string("\xff\xff", 2));
    // MAIN's voice index was removed above, so an intact voice pack is borrowed from a second
    // prefix. With good voices in place, an empty voice below proves that the load stopped at the
    // texts.
    WritePack("OTHER", "_EN");
    ASSERT_EQ(
        std::rename((m_dataFolder + "/OTHER_VOICE.bin").c_str(), (m_dataFolder + "/MAIN_VOICE.bin").c_str()),
        0);
    ASSERT_EQ(
        std::rename((m_dataFolder + "/OTHER_VOICE.off").c_str(), (m_dataFolder + "/MAIN_VOICE.off").c_str()),
        0);
    EXPECT_FALSE(m_app->LoadStrings("MAIN"));
    // Unlike a missing file, a damaged one costs the store its former texts: "hello_EN" from the
    // first load is gone.
    EXPECT_STREQ(strings->GetString(0), "");
    EXPECT_STREQ(strings->GetVoice(0), "");
}

// Builds the bytes of a file of 32-bit integers, lowest byte first: 900 is 0x384 and gives 84 03
// 00 00. The cast to unsigned keeps the shift well defined for negative values.
std::string Ints(std::initializer_list<std::int32_t> values)
{
    std::string out;
    for (std::int32_t v : values)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> shift) & 0xff));
    return out;
}

TEST_F(ApplicationFilesTest, TheInterfaceLayoutRoundTripsThroughTheSaveFolder)
{
    // Both calls are static and find the level themselves; none has been built yet, so they must
    // fail.
    EXPECT_FALSE(Application::SaveInterfaceData()) << "no level";
    EXPECT_FALSE(Application::LoadInterfaceData()) << "no level";

    CLevel level;
    level.GetInterfacePositions() = {{900, 500}, {800, 400}, {0, 0},    {10, 20},
                                     {30, 40},   {800, 400}, {800, 400}};
    // A copy, because the level's own list is cleared before loading.
    const auto saved = level.GetInterfacePositions();
    EXPECT_FALSE(Application::LoadInterfaceData()) << "no file yet";
    ASSERT_TRUE(Application::SaveInterfaceData());
    // The file is a leading 1, the count 7, then x and y for each position: 2 + 14 = 16 integers,
    // 64 bytes.
    EXPECT_EQ(ReadDiskFile("data/interface.dat"),
              Ints({1, 7, 900, 500, 800, 400, 0, 0, 10, 20, 30, 40, 800, 400, 800, 400}));

    // Emptied so that the comparison below can succeed only through what the load read.
    level.GetInterfacePositions().clear();
    ASSERT_TRUE(Application::LoadInterfaceData());
    EXPECT_EQ(level.GetInterfacePositions(), saved);
    // A successful load keeps the file; only one that cannot be loaded is deleted.
    EXPECT_NE(ReadDiskFile("data/interface.dat"), "<missing>");
}

TEST_F(ApplicationFilesTest, AFailedInterfaceWriteKeepsTheOldFile)
{
    CLevel level;
    level.GetInterfacePositions() = {{1, 2}};
    ASSERT_TRUE(Application::SaveInterfaceData());
    const std::string before = ReadDiskFile("data/interface.dat");
    // The new content cannot be written beside the old file.
    ASSERT_EQ(mkdir((m_saveFolder + "/interface.dat.new").c_str(), 0700), 0);
    // Two positions against the one on disk, so the size alone tells which set a later load
    // brought back.
    level.GetInterfacePositions() = {{3, 4}, {5, 6}};
    // The save goes through "interface.dat.new", and a directory of that name cannot be opened for
    // writing. It fails before the old file is touched.
    EXPECT_FALSE(Application::SaveInterfaceData());
    EXPECT_EQ(ReadDiskFile("data/interface.dat"), before);
    ASSERT_TRUE(Application::LoadInterfaceData());
    EXPECT_EQ(level.GetInterfacePositions().size(), 1u);
}

TEST_F(ApplicationFilesTest, AnInterfaceFileTheLevelCannotLoadIsDeleted)
{
    CLevel level;
    // Three kinds of damage: a first number other than 1, a count of 9 with a single pair behind
    // it, and a file too short for even one integer.
    for (const std::string& bytes : {Ints({2, 1, 3, 4}), Ints({1, 9, 3, 4}), std::string("\x01", 1)})
    {
        WriteFile("data/interface.dat", bytes);
        EXPECT_FALSE(Application::LoadInterfaceData());
        EXPECT_EQ(ReadDiskFile("data/interface.dat"), "<missing>");
    }
    // The last load in the loop has already deleted the file, so there is nothing left to delete.
    EXPECT_FALSE(Application::DeleteInterfaceSave());
}

// A level with a player, as a level that saves a checkpoint has.
class PlayerLevel : public CLevel
{
public:
    // Saving a level's block needs m_player; a plain CLevel makes SaveCheckPoint fail.
    PlayerLevel() { m_player = new CGameObject(0); }
};

TEST_F(ApplicationFilesTest, TheCheckpointRoundTripsThroughSaveDat)
{
    {
        // This level ends with its braces, so the load further down goes into the new one and
        // cannot find the old time still in memory.
        PlayerLevel level;
        EXPECT_FALSE(m_app->Load()) << "no file yet";
        level.SetLevelTime(4321);
        ASSERT_TRUE(m_app->SaveCheckPoint());
        const std::string bytes = ReadDiskFile("data/save.dat");
        // Version 25 little-endian, then the level's time big-endian.
        ASSERT_GE(bytes.size(), 8u);
        // The two numbers have opposite byte orders: 25 is 0x19 and gives 19 00 00 00, while 4321
        // is 0x10E1 and gives 00 00 10 E1. The length is passed because the text contains zero
        // bytes.
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x19\x00\x00\x00\x00\x00\x10\xE1", 8));
    }
    PlayerLevel fresh;
    ASSERT_TRUE(m_app->Load());
    EXPECT_EQ(fresh.GetLevelTime(), 4321);
    EXPECT_TRUE(Application::DeleteSaveGame());
    // The second deletion finds no file and says so by returning false.
    EXPECT_FALSE(Application::DeleteSaveGame());
    EXPECT_FALSE(m_app->Load());
}

TEST_F(ApplicationFilesTest, ACheckpointThatCannotBeWrittenIsNotReportedAndKeepsTheOldFile)
{
    PlayerLevel level;
    level.SetLevelTime(10);
    ASSERT_TRUE(m_app->SaveCheckPoint());
    const std::string before = ReadDiskFile("data/save.dat");
    // A directory takes the name of the temporary file, so the new checkpoint cannot be written.
    ASSERT_EQ(mkdir((m_saveFolder + "/save.dat.new").c_str(), 0700), 0);
    // Another time than the saved 10, so that an overwritten file would differ from the copy.
    level.SetLevelTime(20);
    EXPECT_FALSE(m_app->SaveCheckPoint());
    EXPECT_EQ(ReadDiskFile("data/save.dat"), before);
}

// A wrong version deletes "save.dat"; a level block the level cannot read leaves it for a retry.
TEST_F(ApplicationFilesTest, OnlyAnotherVersionDeletesSaveDatOnLoad)
{
    std::string good;
    {
        PlayerLevel level;
        ASSERT_TRUE(m_app->SaveCheckPoint());
        good = ReadDiskFile("data/save.dat");
    }
    std::string otherVersion = good;
    // The version is stored lowest byte first, so changing byte 0 turns 25 into 24 and leaves the
    // rest intact.
    otherVersion[0] = 24;
    // The row whose file is kept must stay last: the check after the loop reads the file that row
    // leaves behind. Its 10 bytes are the 4 of the version and 6 of the level block, which hold
    // the time but break off after it.
    const struct
    {
        const char* what;
        std::string bytes;
        bool deleted;
    } cases[] = {
        {"version 24", otherVersion, true},
        {"no whole version", good.substr(0, 3), true},
        {"empty", std::string(), true},
        {"damaged level block", good.substr(0, 10), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayerLevel level;
        // A marker: a failed load must leave the level's time alone, even when the time itself
        // could still be read from the cut block.
        level.SetLevelTime(77);
        WriteFile("data/save.dat", c.bytes);
        EXPECT_FALSE(m_app->LoadCheckPoint());
        EXPECT_EQ(ReadDiskFile("data/save.dat"), c.deleted ? std::string("<missing>") : c.bytes);
        EXPECT_EQ(level.GetLevelTime(), 77);
    }
    // The kept file still counts as a checkpoint: its version is right.
    EXPECT_TRUE(m_app->ExistsCheckPointSave());
}

TEST_F(ApplicationFilesTest, WithoutALevelTheCheckpointIsTheVersionAlone)
{
    // Twice: the reused stream starts empty each time.
    for (int i = 0; i < 2; ++i)
    {
        // The argument has no bearing on the file's name: the data still goes to "save.dat".
        ASSERT_TRUE(m_app->Save("ignored"));
        EXPECT_EQ(ReadDiskFile("data/save.dat"), std::string("\x19\x00\x00\x00", 4));
    }
    EXPECT_TRUE(m_app->ExistsCheckPointSave());
    EXPECT_TRUE(m_app->Load()) << "the right version and no level to read it";
}

TEST_F(ApplicationFilesTest, AFailedLevelSaveKeepsTheOldCheckpoint)
{
    {
        // The level with a player must be gone before the one without is built, so that the second
        // save meets the playerless one.
        PlayerLevel level;
        level.SetLevelTime(55);
        ASSERT_TRUE(m_app->SaveCheckPoint());
    }
    const std::string before = ReadDiskFile("data/save.dat");
    // A level without a player cannot save its block.
    CLevel playerless;
    // The level block fails, and the file from the first save must survive byte for byte.
    EXPECT_FALSE(m_app->SaveCheckPoint());
    EXPECT_EQ(ReadDiskFile("data/save.dat"), before);
}

// What each test and load makes of the save folder's "save.dat".
TEST_F(ApplicationFilesTest, OnlyVersion25CheckpointsSurviveTestsAndLoads)
{
    struct SCase
    {
        const char* what;
        bool present;
        std::string bytes;
        bool valid;
    };
    // The big-endian row holds the right number in the wrong byte order; read lowest byte first it
    // is 0x19000000, not 25.
    const SCase cases[] = {
        {"missing", false, "", false},
        {"2 bytes", true, std::string("\x19\x00", 2), false},
        {"version 24", true, std::string("\x18\x00\x00\x00", 4), false},
        {"version 25 big-endian", true, std::string("\x00\x00\x00\x19", 4), false},
        {"version 25", true, std::string("\x19\x00\x00\x00", 4), true},
    };
    const std::string dataFolder = m_device->getFileSystem()->getWorkingDirectory();
    using Call = bool (*)(Application*);
    // The lambdas capture nothing, so they convert to plain function pointers and the three calls
    // can share one loop.
    const std::pair<const char*, Call> calls[] = {
        {"ExistsCheckPointSave", [](Application* app) { return app->ExistsCheckPointSave(); }},
        {"LoadCheckPoint", [](Application* app) { return app->LoadCheckPoint(); }},
        {"Load", [](Application* app) { return app->Load(); }},
    };
    for (const auto& call : calls)
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(call.first) + ": " + c.what);
            // The result is ignored because the file may well be absent, either deleted by the
            // case before or not written yet.
            std::remove((m_saveFolder + "/save.dat").c_str());
            if (c.present)
                WriteFile("data/save.dat", c.bytes);
            // No level exists in this test, so the right version alone is enough for both loads to
            // succeed.
            EXPECT_EQ(call.second(m_app), c.valid);
            // A wrong version is deleted by the first call that reads it; a good one stays.
            EXPECT_EQ(ReadDiskFile("data/save.dat"), c.valid ? c.bytes : std::string("<missing>"));
            // The working directory is the data folder again.
            EXPECT_EQ(m_device->getFileSystem()->getWorkingDirectory(), dataFolder);
            char cwd[4096];
            // The process's own directory is asked for as well, since the file system's record of
            // it could differ.
            ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
            EXPECT_EQ(std::string(cwd), m_dataFolder);
        }
}

TEST_F(ApplicationFilesTest, ASavedGameExistsWhileALevelIsInProgress)
{
    CGameProgress* progress = CGameProgress::Singleton;
    std::unique_ptr<CGameProgress> own;
    if (!progress)
    {
        own = std::make_unique<CGameProgress>();
        progress = own.get();
    }
    // -1 stands for no level in progress. Level 0 is a real level, so the test cannot simply be
    // for a non-zero value.
    progress->m_iCurrentLevel = -1;
    EXPECT_FALSE(m_app->ExistsSave());
    progress->m_iCurrentLevel = 0;
    EXPECT_TRUE(m_app->ExistsSave());
    progress->m_iCurrentLevel = 11;
    EXPECT_TRUE(m_app->ExistsSave());
}

TEST_F(ApplicationFilesTest, TheLastStartUpStageReadsTheItemCostsFromTheMainPack)
{
    // Item i costs 100 + i; the pack's other texts are empty.
    std::vector<std::string> texts(1033);
    // ITEM_COST_ID gives the text id that holds an item's cost, so item 25 gets the text "125" at
    // that id. The ids must stay below the size of `texts`.
    for (int item = 0; item < CUpgradesManager::ITEM_COUNT; ++item)
        texts[CUpgradesManager::ITEM_COST_ID[item]] = std::to_string(100 + item);
    CStringPackWriter writer;
    // Ids come from the order of adding, so the empty texts must be written too; leaving them out
    // would shift the costs to other ids.
    for (std::size_t id = 0; id < texts.size(); ++id)
        writer.add("STR_" + std::to_string(id), texts[id]);
    std::string error;
    ASSERT_TRUE(writer.writeFiles(m_dataFolder + "/MAIN", "_EN", error)) << error;

    // The services are global. They are replaced so that the strings are fetched from this
    // application, and put back right after the stage has run.
    const SUiShellServices saved = UI_GetShellServices();
    SUiShellServices services = saved;
    services.getCurrentStrings = []() { return Application::GetInstance()->GetCurrentStrings(); };
    UI_InstallShellServices(services);
    m_app->m_language = 0;
    m_app->InitFromLogo5();
    UI_InstallShellServices(saved);

    // A sample that includes item 0 and items further up the table; item 68 must cost 168.
    for (int item : {0, 25, 26, 30, 68})
        EXPECT_EQ(CUpgradesManager::GetItemCost(item), 100 + item) << item;
}

TEST_F(ApplicationFilesTest, TheDeviceLanguageChoosesTheLanguageOnce)
{
    struct SCase
    {
        int device;
        const char* code;
        int chosen;
    };
    // The device codes of Simplified and Traditional Chinese and Russian are empty, so those are
    // never chosen from the device; an unknown index leaves English by default (-1).
    const SCase cases[] = {{0, "en", 0},   {1, "fr", 1}, {2, "de", 2}, {3, "it", 3}, {4, "es", 4},
                           {5, "ja", 5},   {6, "ko", 6}, {7, "zh", 7}, {8, "", -1},  {9, "", -1},
                           {10, "pt", 10}, {11, "", -1}, {12, "", -1}, {-1, "", -1}};
    // The device language is a global of the platform layer, so it is restored at the end.
    const int saved = mCurrentLanguage;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.device);
        mCurrentLanguage = c.device;
        // Filled beforehand, so that an empty result proves the call wrote to the buffer and did
        // not merely leave it alone.
        char code[8] = "xx";
        Application::GetDeviceLanguage(code);
        EXPECT_STREQ(code, c.code);
        // -1 marks the language as not chosen yet, the condition under which the device's language
        // is taken.
        m_app->m_language = -1;
        m_app->ChooseLanguageFromDevice();
        EXPECT_EQ(m_app->m_language, c.chosen);
        // A language chosen before (from the settings) is kept.
        m_app->m_language = 3;
        m_app->ChooseLanguageFromDevice();
        EXPECT_EQ(m_app->m_language, 3);
    }
    mCurrentLanguage = saved;
}

TEST(ApplicationIdentity, ShortNamesAndVersion)
{
    // The position in the list is the language number. Numbers outside 0 to 11 fall back to "EN",
    // as the two checks after the loop show.
    const char* const names[] = {"EN", "FR", "DE", "IT", "SP", "JP", "KR", "CN", "SC", "TW", "BR", "RU"};
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(Application::GetLanguageShortName(i), names[i]) << i;
    EXPECT_STREQ(Application::GetLanguageShortName(-1), "EN");
    EXPECT_STREQ(Application::GetLanguageShortName(12), "EN");
    char version[16] = {};
    Application::GetVersion(version, true);
    EXPECT_STREQ(version, "1.0.4");
}

TEST(ApplicationLevelIndex, FileNamesAreLookedUpExactlyInTheTables)
{
    EXPECT_EQ(Application::GetLevelIndexSP("fpp_mission_01.lvc"), 0);
    EXPECT_EQ(Application::GetLevelIndexSP("final_battle.lvc"), 11);
    // Shares its beginning with the name above but has an index of its own, so a match on the
    // prefix would give the wrong level.
    EXPECT_EQ(Application::GetLevelIndexSP("final_battle_intro.lvc"), 9);
    // The comparison is case-sensitive. -1 is the answer for a name that is not in the table, and
    // also for an empty or null one.
    EXPECT_EQ(Application::GetLevelIndexSP("FINAL_BATTLE.lvc"), -1);
    EXPECT_EQ(Application::GetLevelIndexSP("MP_playground.lvc"), -1);
    EXPECT_EQ(Application::GetLevelIndexSP(""), -1);
    EXPECT_EQ(Application::GetLevelIndexSP(nullptr), -1);
    EXPECT_EQ(Application::GetLevelIndexMP("MP_PoliceStation.lvc"), 3);
    // The two tables are separate: a single-player file is unknown to the multiplayer lookup, just
    // as a multiplayer file is to the other.
    EXPECT_EQ(Application::GetLevelIndexMP("pu_mission.lvc"), -1);
}

} // namespace
