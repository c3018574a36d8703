#include "game/shop/MpProfile.h"

#include "SaveFolderFixture.h"

#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace
{

/// Each file synced to the disk by this process, with its size at the time.
std::vector<std::pair<std::string, long>> g_synced;

} // namespace

// Stands in for the system's fsync in this test program to see what reaches the disk.
extern "C" int fsync(int fd)
{
    char link[64];
    char target[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    struct stat info;
    const long size = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long>(info.st_size) : -1;
    g_synced.emplace_back(std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0), size);
    using Sync = int (*)(int);
    static Sync real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    return real ? real(fd) : 0;
}

namespace
{

class MpProfileTest : public SaveFolderFixture
{
};

std::vector<unsigned char> ProfileFile(int version, const char* nickname, std::vector<int> ints)
{
    std::vector<unsigned char> b;
    PutLE(b, version);
    char name[20] = {};
    std::strncpy(name, nickname, 20);
    b.insert(b.end(), name, name + 20);
    for (int v : ints)
        PutLE(b, v);
    return b;
}

TEST_F(MpProfileTest, FirstStartCreatesTheDefaultProfile)
{
    MpProfile profile;
    EXPECT_TRUE(profile.LoadProfile());
    EXPECT_EQ(ReadSave("mpprofile.sav"), ProfileFile(16, "", {5026, 9053, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(Exists("mpprofile.sav.new"));
}

TEST_F(MpProfileTest, AnOutdatedProfileKeepsItsCountersAndLosesNicknameAndWeapons)
{
    WriteSave("mpprofile.sav", ProfileFile(15, "Ace", {9151, 9121, 7, 1500, 40, 30, 20, 10, 3, 5}));
    MpProfile profile;
    EXPECT_TRUE(profile.LoadProfile());
    EXPECT_EQ(ReadSave("mpprofile.sav"), ProfileFile(16, "", {5026, 9053, 7, 1500, 40, 30, 20, 10, 3, 5}));
    EXPECT_STREQ(profile.m_nickname, "");
    EXPECT_EQ(profile.m_iExperience, 1500);
    EXPECT_EQ(profile.m_iHeadshots, 5);
}

TEST_F(MpProfileTest, ACurrentProfileLoadsEveryFieldAndAFullNicknameStaysWhole)
{
    const char* nickname = "ABCDEFGHIJKLMNOPQRST"; // all 20 bytes, no terminator in the file
    const std::vector<unsigned char> file =
        ProfileFile(16, nickname, {9151, 9121, 7, 1500, 40, 30, 20, 10, 3, 5});
    WriteSave("mpprofile.sav", file);
    MpProfile profile;
    std::memset(profile.m_nickname, 'x', 20); // a stale text must not survive in the tail
    ASSERT_TRUE(profile.LoadProfile());
    EXPECT_STREQ(profile.m_nickname, nickname);
    EXPECT_EQ(profile.m_iPrimaryWeapon, 9151);
    EXPECT_EQ(profile.m_iSecondaryWeapon, 9121);
    EXPECT_EQ(profile.m_iSkill, 7);
    EXPECT_EQ(profile.m_iExperience, 1500);
    EXPECT_EQ(profile.m_iKills, 40);
    EXPECT_EQ(profile.m_iDeaths, 30);
    EXPECT_EQ(profile.m_iMatchesPlayed, 20);
    EXPECT_EQ(profile.m_iMatchesWon, 10);
    EXPECT_EQ(profile.m_iWonGameTypes, 3);
    EXPECT_EQ(profile.m_iHeadshots, 5);
    EXPECT_EQ(ReadSave("mpprofile.sav"), file); // not rewritten
    ASSERT_TRUE(profile.SaveProfile(false));
    EXPECT_EQ(ReadSave("mpprofile.sav"), file);
}

TEST_F(MpProfileTest, AShortFileIsReadAsFarAsItGoes)
{
    std::vector<unsigned char> file = ProfileFile(16, "Bo", {9151, 9121, 7});
    file.resize(file.size() - 2); // the skill is cut
    WriteSave("mpprofile.sav", file);
    MpProfile profile;
    profile.m_iSkill = 4;
    profile.m_iKills = 12;
    ASSERT_TRUE(profile.LoadProfile());
    EXPECT_STREQ(profile.m_nickname, "Bo");
    EXPECT_EQ(profile.m_iSecondaryWeapon, 9121);
    EXPECT_EQ(profile.m_iSkill, 4);
    EXPECT_EQ(profile.m_iKills, 12);
}

TEST_F(MpProfileTest, MergeRaisesOnlineValuesBelowTheProfile)
{
    MpProfile profile;
    profile.m_iExperience = 1500;
    profile.m_iMatchesPlayed = 10;
    profile.m_iKills = 5;
    profile.m_iDeaths = 5;
    profile.m_iMatchesWon = 2;
    profile.m_iHeadshots = 1;
    profile.m_iWonGameTypes = 1;
    struct Case
    {
        int experience, wonTypes;
        bool raised;
        int expectedExperience, expectedWonTypes;
    };
    // The other online values are already at or above the profile's.
    const Case cases[] = {
        {1000, 1, true, 1500, 1},
        {2000, 1, false, 2000, 1},
        {2000, 0, true, 2000, 1},
        {2000, 2, false, 2000, 2}, // a numeric maximum, not a union of bits
    };
    for (const Case& c : cases)
    {
        int experience = c.experience, matches = 10, kills = 6, deaths = 5, wins = 2, headshots = 1,
            wonTypes = c.wonTypes;
        EXPECT_EQ(profile.SyncProfile(true, experience, matches, kills, deaths, wins, headshots, wonTypes),
                  c.raised);
        EXPECT_EQ(experience, c.expectedExperience);
        EXPECT_EQ(wonTypes, c.expectedWonTypes);
        EXPECT_EQ(kills, 6);
        EXPECT_EQ(profile.m_iExperience, 1500);
    }
    EXPECT_FALSE(Exists("mpprofile.sav"));
}

TEST_F(MpProfileTest, WithoutMergeTheProfileTakesTheOnlineValuesAndSaves)
{
    MpProfile profile;
    profile.m_iExperience = 1500;
    profile.m_iPrimaryWeapon = 9151;
    int experience = 900, matches = 8, kills = 7, deaths = 6, wins = 5, headshots = 4, wonTypes = 2;
    EXPECT_FALSE(profile.SyncProfile(false, experience, matches, kills, deaths, wins, headshots, wonTypes));
    EXPECT_EQ(ReadSave("mpprofile.sav"), ProfileFile(16, "", {9151, 0, 0, 900, 7, 6, 8, 5, 2, 4}));
}

TEST_F(MpProfileTest, SaveFailsWithoutASaveFolderAndSaysSo)
{
    ASSERT_EQ(rmdir(m_saveFolder.c_str()), 0);
    MpProfile profile;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(profile.SaveProfile(false));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("MpProfile::SaveProfile(), Error creating file"),
              std::string::npos);
}

// The file layer reports no error on close: a profile cut short on the disk (the file-size limit of
// a child process stops it after 40 bytes) must still be refused and the old profile kept.
TEST_F(MpProfileTest, ACutWriteKeepsTheOldProfile)
{
    MpProfile profile;
    profile.SetNickname("Keeper");
    profile.m_iExperience = 700;
    ASSERT_TRUE(profile.SaveProfile(false));
    const std::vector<unsigned char> before = ReadSave("mpprofile.sav");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {40, 40};
        setrlimit(RLIMIT_FSIZE, &limit);
        profile.m_iExperience = 900;
        _exit(profile.SaveProfile(false) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was reported as a success";
    EXPECT_EQ(ReadSave("mpprofile.sav"), before);
    EXPECT_FALSE(Exists("mpprofile.sav.new"));
}

// A power cut right after the save must not leave an empty profile: the new bytes are synced to the
// disk before the new file takes the profile's name.
TEST_F(MpProfileTest, TheSavedProfileIsSyncedBeforeItReplacesTheOldOne)
{
    MpProfile profile;
    profile.m_iKills = 3;
    g_synced.clear();
    ASSERT_TRUE(profile.SaveProfile(false));
    const std::string temporary = m_saveFolder + "/mpprofile.sav.new";
    bool synced = false;
    for (const auto& entry : g_synced)
        synced = synced || (entry.first == temporary && entry.second == 64);
    EXPECT_TRUE(synced) << g_synced.size() << " files synced";
    EXPECT_EQ(ReadSave("mpprofile.sav").size(), 64u);
    EXPECT_FALSE(Exists("mpprofile.sav.new"));
}

} // namespace
