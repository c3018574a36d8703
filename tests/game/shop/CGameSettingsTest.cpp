/*
 * Checks how CGameSettings stores the player's settings in "settings.dat" and reads them back. The
 * expected bytes of an untouched file are built by hand in DefaultFile; the loading tests damage
 * or change a copy of them, put it in the save folder and look at what Load accepts. Saving is
 * checked against the stored bytes, including a write that is cut short in a child process.
 * Language and collision debug live outside the settings object behind SHOP_ functions, so a test
 * that depends on them sets them itself instead of relying on a new object.
 */
#include "game/shop/CGameSettings.h"

#include "SaveFolderFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace
{

// Bit patterns rather than float literals, so the expected bytes are fixed without a conversion
// here. 0.8 has no exact binary form; this is the float nearest to it.
const unsigned int kFloat08 = 0x3F4CCCCD; // 0.8f
const unsigned int kFloat1 = 0x3F800000;  // 1.0f

// "settings.dat" of a fresh install, built field by field from the file layout.
std::vector<unsigned char> DefaultFile()
{
    std::vector<unsigned char> b;
    // The file version, lowest byte first: 51 is stored as 51, 0, 0, 0. Load refuses a file with
    // another number here.
    PutLE(b, 51);
    PutLE(b, 0);                  // orientation
    b.insert(b.end(), {1, 0, 0}); // auto-rotate, god mode, infinite ammunition
    PutLE(b, 4);                  // reserved int
    b.push_back(1);               // reserved byte
    // The count is zero, so nothing follows it. With n list bits, n bytes would stand between this
    // int and the volumes, one byte for each bit, and the fields behind them would move up by n.
    PutLE(b, 0);                  // no list bits
    PutFloatLE(b, kFloat08);      // effects
    PutFloatLE(b, kFloat08);      // voice
    PutFloatLE(b, kFloat08);      // music
    PutFloatLE(b, kFloat1);       // master
    b.insert(b.end(), {1, 0, 1}); // auto-level, reserved, aim assist
    for (int i = 0; i < 3; ++i)
        PutLE(b, 0);
    b.insert(b.end(), {0, 0});    // left-handed, invert
    PutFloatLE(b, kFloat1);       // sensitivity
    PutLE(b, 0);                  // difficulty
    b.push_back(0);               // hardcore unlocked
    PutLE(b, -1);                 // language not chosen
    b.insert(b.end(), {1, 0, 0}); // reserved, review ignored, review given
    PutLE(b, 0);
    PutLE(b, 0);
    b.insert(b.end(), {0, 0, 1, 0}); // reserved, gyroscope, kill camera, collision debug
    // The two rows of seven ints take 56 bytes and bring the file from 81 to 137 bytes.
    for (int v : {-1, -1, -1, -1, 12, 0, 0})
        PutLE(b, v);
    for (int v : {1, 20, 1, 50, 12, 0, 1})
        PutLE(b, v);
    return b;
}

// Offsets in a file without list bits.
const std::size_t kOrientationAt = 4;
// 4 for the version, 4 for the orientation, 3 flags, 4 and 1 reserved make 16. The offsets after
// this one hold only while the count is zero.
const std::size_t kCountAt = 16;
const std::size_t kSfxAt = 20;
const std::size_t kMasterAt = 32;
// The master volume ends at 36. Three flags, three ints and two more flags follow, 3 + 12 + 2 = 17
// bytes, which gives 53.
const std::size_t kSensitivityAt = 53;
const std::size_t kDifficultyAt = 57;
const std::size_t kLanguageAt = 62;

// Overwrites four bytes in place, lowest first, and never changes the size, so the other offsets
// stay valid. Negative ints are passed as their two's complement pattern, for example 0xFFFFFFFE
// for -2. A patch that runs past the end makes at() throw instead of writing outside the vector.
void SetLE(std::vector<unsigned char>& b, std::size_t at, unsigned int v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}

unsigned int FloatBits(float f)
{
    unsigned int bits;
    // Copying the bytes keeps the exact representation, also for NaN and infinity, which a numeric
    // cast to unsigned int could not carry.
    std::memcpy(&bits, &f, 4);
    return bits;
}

class CGameSettingsTest : public SaveFolderFixture
{
};

TEST_F(CGameSettingsTest, DefaultsSaveAsTheFreshInstallFile)
{
    CGameSettings settings;
    EXPECT_FALSE(settings.Load()); // no file: the defaults stay
    ASSERT_TRUE(settings.Save());
    const std::vector<unsigned char> bytes = ReadSave("settings.dat");
    // This has to be an ASSERT: the next check reads up to begin() + 4, which would lie past the
    // end of a shorter vector.
    ASSERT_EQ(bytes.size(), 137u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
              (std::vector<unsigned char>{51, 0, 0, 0}));
    EXPECT_EQ(bytes, DefaultFile());
    EXPECT_FALSE(Exists("settings.dat.new"));
}

TEST_F(CGameSettingsTest, EverySavedFieldRoundTripsWithListBits)
{
    {
        CGameSettings s;
        // The bool members all get the opposite of their fresh install value, so one that is not
        // stored or not read back shows up after the load.
        s.m_iOrientation = 2;
        s.m_bAutoRotate = false;
        s.m_bGodMode = true;
        s.m_bInfiniteAmmo = true;
        s.m_Flags = {true, false, true};
        s.m_fSfxVolume = 0.25f;
        s.m_fVoiceVolume = 0.5f;
        s.m_fMusicVolume = 0.0f;
        s.m_fMasterVolume = 0.75f;
        s.m_bAutoLevel = false;
        s.m_bAimAssist = false;
        s.m_bLeftHanded = true;
        s.m_bInvertLook = true;
        // 0.05 has no exact binary form, but the file keeps all 32 bits of a float, so the exact
        // comparison after the load still holds.
        s.m_fSensitivity = 0.05f;
        s.m_iDifficulty = 3;
        s.m_bHardcoreUnlocked = true;
        s.m_bReviewIgnored = true;
        s.m_bReviewGiven = true;
        s.m_iCompletedLevels = 7;
        s.m_iCompletedMatches = 9;
        s.m_bGyroscope = true;
        s.m_bKillCam = false;
        s.m_iOnlineMap = 3;
        s.m_iOnlineFriendsOnly = 1;
        s.m_iCreateMap = 2;
        s.m_iCreateAimAssist = 0;
        // Language and collision debug are not members of s but are part of the file, so they must
        // be set before Save.
        SHOP_SetLanguage(11);
        SHOP_SetDebugCollision(true);
        ASSERT_TRUE(s.Save());
    }
    const std::vector<unsigned char> bytes = ReadSave("settings.dat");
    ASSERT_EQ(bytes.size(), 140u);
    EXPECT_EQ(GetLE(bytes, kCountAt), 3);
    EXPECT_EQ((std::vector<unsigned char>(bytes.begin() + 20, bytes.begin() + 23)),
              (std::vector<unsigned char>{1, 0, 1}));
    // The three list bits push the language from 62 to 65.
    EXPECT_EQ(GetLE(bytes, kLanguageAt + 3), 11);

    // Both values outlive the saved object. Without this change the checks at the end would pass
    // even if Load ignored the two fields.
    SHOP_SetLanguage(-1);
    SHOP_SetDebugCollision(false);
    CGameSettings s;
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s.m_iOrientation, 2);
    EXPECT_FALSE(s.m_bAutoRotate);
    EXPECT_TRUE(s.m_bGodMode);
    EXPECT_TRUE(s.m_bInfiniteAmmo);
    EXPECT_EQ(s.m_Flags, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(s.m_fSfxVolume, 0.25f);
    EXPECT_EQ(s.m_fVoiceVolume, 0.5f);
    EXPECT_EQ(s.m_fMusicVolume, 0.0f);
    EXPECT_EQ(s.m_fMasterVolume, 0.75f);
    EXPECT_FALSE(s.m_bAutoLevel);
    EXPECT_FALSE(s.m_bAimAssist);
    EXPECT_TRUE(s.m_bLeftHanded);
    EXPECT_TRUE(s.m_bInvertLook);
    EXPECT_EQ(s.m_fSensitivity, 0.05f);
    EXPECT_EQ(s.m_iDifficulty, 3);
    EXPECT_TRUE(s.m_bHardcoreUnlocked);
    EXPECT_TRUE(s.m_bReviewIgnored);
    EXPECT_TRUE(s.m_bReviewGiven);
    EXPECT_EQ(s.m_iCompletedLevels, 7);
    EXPECT_EQ(s.m_iCompletedMatches, 9);
    EXPECT_TRUE(s.m_bGyroscope);
    EXPECT_FALSE(s.m_bKillCam);
    EXPECT_EQ(s.m_iOnlineMap, 3);
    EXPECT_EQ(s.m_iOnlineFriendsOnly, 1);
    EXPECT_EQ(s.m_iCreateMap, 2);
    EXPECT_EQ(s.m_iCreateAimAssist, 0);
    EXPECT_EQ(SHOP_GetLanguage(), 11);
    EXPECT_TRUE(SHOP_GetDebugCollision());
    // Writing the loaded object out again must give the same bytes, which also covers the ints of
    // the file that no check above names.
    EXPECT_EQ(s.Serialize(), bytes);
}

TEST_F(CGameSettingsTest, AnotherVersionIsDeletedAndTheDefaultsStay)
{
    std::vector<unsigned char> file = DefaultFile();
    file[0] = 50;
    // A difficulty of 2 is planted behind the old version number. If Load took values from such a
    // file, it would show up below in place of the default 0.
    SetLE(file, kDifficultyAt, 2);
    WriteSave("settings.dat", file);
    CGameSettings s;
    EXPECT_FALSE(s.Load());
    EXPECT_FALSE(Exists("settings.dat"));
    EXPECT_EQ(s.m_iDifficulty, 0);
}

// The callbacks below capture nothing, so they report through variables at file scope.
int s_orientationApplied;
int s_leftHandedUpdates;

TEST_F(CGameSettingsTest, LoadAppliesTheOrientationThroughTheShell)
{
    // A value that differs from the stored orientation, so the 2 checked below can only come from
    // the callback.
    s_orientationApplied = -1;
    s_leftHandedUpdates = 0;
    SShopShellServices services;
    services.fileSystem = m_fileSystem.get();
    services.setOrientation = [](int o) { s_orientationApplied = o; };
    services.updateLeftHanded = [] { ++s_leftHandedUpdates; };
    SHOP_InstallShellServices(services);
    std::vector<unsigned char> file = DefaultFile();
    SetLE(file, kOrientationAt, 2);
    WriteSave("settings.dat", file);
    CGameSettings s;
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s_orientationApplied, 2);
    EXPECT_EQ(s_leftHandedUpdates, 1);
}

// Files that must not be trusted: a wrong size for the bit count leaves every setting as it was;
// a single value out of range takes its default and the rest still loads.
TEST_F(CGameSettingsTest, CorruptFilesKeepDefaultsOrFallBackPerValue)
{
    // NaN makes every ordered comparison false, so a plain test for "too small or too large" would
    // let it pass as a valid value.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> corrupt;
        // False means that the file is refused as a whole, true that it loads and only the damaged
        // value falls back.
        bool loads;
    };
    // Without list bits the file has 137 bytes, so a count of 5 would need 142. With 0x7FFFFFFF,
    // adding the count to a size in a 32-bit int would overflow. The single values lie just
    // outside their ranges: the round trip stores difficulty 3, so 4 is tried, and -1 stands for a
    // language not chosen, so -2 is tried.
    const Case cases[] = {
        {"empty", [](std::vector<unsigned char>& b) { b.clear(); }, false},
        {"version only", [](std::vector<unsigned char>& b) { b.resize(4); }, false},
        {"cut in the count", [](std::vector<unsigned char>& b) { b.resize(18); }, false},
        {"cut after the count", [](std::vector<unsigned char>& b) { b.resize(20); }, false},
        {"one byte short", [](std::vector<unsigned char>& b) { b.pop_back(); }, false},
        {"count beyond the file", [](std::vector<unsigned char>& b) { SetLE(b, kCountAt, 5); }, false},
        {"huge count", [](std::vector<unsigned char>& b) { SetLE(b, kCountAt, 0x7FFFFFFF); }, false},
        {"language 99", [](std::vector<unsigned char>& b) { SetLE(b, kLanguageAt, 99); }, true},
        {"language -2", [](std::vector<unsigned char>& b) { SetLE(b, kLanguageAt, 0xFFFFFFFE); }, true},
        {"difficulty 4", [](std::vector<unsigned char>& b) { SetLE(b, kDifficultyAt, 4); }, true},
        {"difficulty -1", [](std::vector<unsigned char>& b) { SetLE(b, kDifficultyAt, 0xFFFFFFFF); }, true},
        {"NaN volume", [nan](std::vector<unsigned char>& b) { SetLE(b, kSfxAt, FloatBits(nan)); }, true},
        {"infinite volume", [inf](std::vector<unsigned char>& b) { SetLE(b, kMasterAt, FloatBits(inf)); },
         true},
        {"NaN sensitivity",
         [nan](std::vector<unsigned char>& b) { SetLE(b, kSensitivityAt, FloatBits(nan)); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> file = DefaultFile();
        // God mode on shows whether the rest of the file was read.
        file[9] = 1; // god mode
        c.corrupt(file);
        WriteSave("settings.dat", file);
        // The language is shared by the whole process, so it is put back before each case.
        SHOP_SetLanguage(-1);
        CGameSettings s;
        EXPECT_EQ(s.Load(), c.loads);
        EXPECT_EQ(s.m_bGodMode, c.loads);
        // From here on the expected values are the same for refused and accepted files, because
        // DefaultFile holds the same numbers as a new object.
        EXPECT_EQ(s.m_iOrientation, 0);
        EXPECT_EQ(s.m_iDifficulty, 0);
        EXPECT_EQ(SHOP_GetLanguage(), -1);
        EXPECT_EQ(s.m_fSfxVolume, 0.8f);
        EXPECT_EQ(s.m_fMasterVolume, 1.0f);
        EXPECT_EQ(s.m_fSensitivity, 1.0f);
        EXPECT_TRUE(s.m_Flags.empty());
        EXPECT_TRUE(Exists("settings.dat")); // only an outdated file is removed
    }
}

// Values the screens never write, a negative bit count and bytes after the last field load as
// they stand: the rest of the file is read.
TEST_F(CGameSettingsTest, UnusualButReadableValuesLoadAsStored)
{
    struct Case
    {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> change;
        int orientation;
        float sfx;
        float master;
        float sensitivity;
    };
    // A volume of 1.2 or -0.1 is finite and is kept, unlike NaN or infinity in the test above. A
    // count of -1 is taken as no list bits, so the volumes are still read from offset 20.
    const Case cases[] = {
        {"one byte extra", [](std::vector<unsigned char>& b) { b.push_back(0); }, 0, 0.8f, 1.0f, 1.0f},
        {"count -1 and no bits", [](std::vector<unsigned char>& b) { SetLE(b, kCountAt, 0xFFFFFFFF); }, 0,
         0.8f, 1.0f, 1.0f},
        {"orientation 7", [](std::vector<unsigned char>& b) { SetLE(b, kOrientationAt, 7); }, 7, 0.8f, 1.0f,
         1.0f},
        {"orientation 1", [](std::vector<unsigned char>& b) { SetLE(b, kOrientationAt, 1); }, 1, 0.8f, 1.0f,
         1.0f},
        {"volume 1.2", [](std::vector<unsigned char>& b) { SetLE(b, kSfxAt, FloatBits(1.2f)); }, 0, 1.2f,
         1.0f, 1.0f},
        {"negative volume", [](std::vector<unsigned char>& b) { SetLE(b, kMasterAt, FloatBits(-0.1f)); }, 0,
         0.8f, -0.1f, 1.0f},
        {"zero sensitivity", [](std::vector<unsigned char>& b) { SetLE(b, kSensitivityAt, 0); }, 0, 0.8f,
         1.0f, 0.0f},
        {"sensitivity 2", [](std::vector<unsigned char>& b) { SetLE(b, kSensitivityAt, FloatBits(2.0f)); }, 0,
         0.8f, 1.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> file = DefaultFile();
        file[9] = 1; // god mode: shows that the rest of the file was read
        c.change(file);
        WriteSave("settings.dat", file);
        CGameSettings s;
        EXPECT_TRUE(s.Load());
        EXPECT_TRUE(s.m_bGodMode);
        EXPECT_EQ(s.m_iOrientation, c.orientation);
        EXPECT_EQ(s.m_fSfxVolume, c.sfx);
        EXPECT_EQ(s.m_fMasterVolume, c.master);
        EXPECT_EQ(s.m_fSensitivity, c.sensitivity);
        EXPECT_TRUE(s.m_Flags.empty());
    }
}

// A write that fails partway (the file-size limit of a child process stops it after 100 bytes)
// reports failure and leaves the previous file whole.
TEST_F(CGameSettingsTest, AFailedWriteKeepsTheOldFile)
{
    {
        CGameSettings s;
        s.m_iDifficulty = 2;
        ASSERT_TRUE(s.Save());
    }
    const std::vector<unsigned char> before = ReadSave("settings.dat");
    ASSERT_EQ(before.size(), 137u);

    // The file-size limit applies to a whole process, so it is set in a child and the test process
    // goes on without it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with an error that Save can report.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        CGameSettings s;
        s.m_iDifficulty = 3;
        // 200 list bits make the file 137 + 200 = 337 bytes long, so the limit of 100 is hit in
        // the middle of the data.
        s.m_Flags.assign(200, true);
        // _exit leaves at once, without running the fixture's cleanup or the exit handlers
        // inherited from the parent. Code 0 stands for the failure that Save is expected to
        // report, 1 for a reported success.
        _exit(s.Save() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this must hold before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was reported as a success";
    // The child tried to store difficulty 3 and a long list, so equal bytes mean that the earlier
    // file was left alone.
    EXPECT_EQ(ReadSave("settings.dat"), before);
    EXPECT_FALSE(Exists("settings.dat.new"));
}

TEST_F(CGameSettingsTest, SaveFailsWithoutASaveFolder)
{
    // rmdir removes only an empty directory, so nothing may be saved in this test before this
    // point.
    ASSERT_EQ(rmdir(m_saveFolder.c_str()), 0);
    CGameSettings s;
    EXPECT_FALSE(s.Save());
}

} // namespace
