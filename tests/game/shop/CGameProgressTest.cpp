/*
 * Checks how the saved progress record is written, read back and refused, against a real file in
 * the test's save folder. Most tests fill a record with known values, serialize or save it, patch
 * single bytes at fixed offsets, write the result to progress.dat and load it again. The offsets
 * follow the stored order: version, level, zone group, level flags, achievements, counters,
 * economy, sync tag, user id, weapon states. A field added or resized in that order therefore
 * shifts the literal offsets after it. Other tests cover merging with online values, carrying
 * weapons to the next level, and a save interrupted by a kill.
 */
#include "game/shop/CGameProgress.h"

#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletsManager.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"

#include "SaveFolderFixture.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/wait.h>

namespace
{

class CGameProgressTest : public SaveFolderFixture
{
protected:
    // A record with a distinct value in every field, level 11's starting weapons among them.
    static void Fill(CGameProgress& p, int money)
    {
        // Level 11 is the last valid index of the 12-entry tables, so a loader that rejects one
        // level too many would show up here.
        p.m_iCurrentLevel = 11;
        p.m_iZoneGroup = 3;
        // Even levels get 1 and odd levels 0, so neighbouring flags differ and a read shifted by
        // one byte is noticed. Level 10 ends up unlocked and level 11 locked.
        for (int i = 0; i < CGameProgress::LEVEL_COUNT; ++i)
            p.m_levelUnlocked[i] = i % 2 == 0 ? 1 : 0;
        CTrophyManager* t = p.GetTrophyManager();
        // The first and last of the 38 achievements are set, which pins both ends of their block.
        // Fill clears no other achievement, so a record passed in with more of them set keeps
        // those.
        t->m_unlocked[0] = 1;
        t->m_unlocked[37] = 1;
        t->m_iType6Kills = 7;
        // Four different bytes make the stored byte order visible: big-endian puts 0x01 first.
        t->m_iHeadshotKills = 0x01020304;
        t->m_iWinStreak = 4;
        CUpgradesManager* u = p.GetUpgradesManager();
        u->m_iMoney = money;
        // Bits 31, 11 and 0 are set. The top bit makes the value negative as a signed int, so it
        // must survive the trip through a 4-byte field unchanged.
        u->m_uWonLevels = 0x80000801u;
        // The stocks start at 10, 50 and 100 for the three groups, so a value read from the wrong
        // group or slot cannot match the expected one.
        for (int type = 0; type < 3; ++type)
            u->GetArmorManager()->SetArmorCount(type, 10 + type);
        for (int e = 0; e < 4; ++e)
            u->GetBulletsManager()->SetExplosiveBulletCount(e, 50 + e);
        for (int c = 0; c < 10; ++c)
            u->GetBulletsManager()->SetRegularBullets(c, 100 + c);
        // The index into the bought flags is the item number less 24, so slots 0 and 44 are the
        // two ends of a 45-byte block.
        u->m_bought[0] = 1;  // item 24
        u->m_bought[44] = 1; // item 68
        // The tag fills all 16 bytes and has no terminator, so it has to be compared by length and
        // not as a C string.
        std::memcpy(p.m_syncTag, "0123456789abcdef", 16);
        p.SetUid("user-42");
        // Level 0 is skipped because the file holds weapon states for levels 1 to 11 only.
        for (int level = 1; level < CGameProgress::LEVEL_COUNT; ++level)
        {
            // The lists hold 0, 1 or 2 ids, so empty lists are covered too. Level 4, for example,
            // gets one id, 9004, and ammo 400 to 409, while level 3 gets no ids.
            p.m_levelWeapons[level].m_weaponIds.assign(static_cast<std::size_t>(level % 3), 9000 + level);
            for (int c = 0; c < 10; ++c)
                p.m_levelWeapons[level].m_ammo[c] = level * 100 + c;
        }
        p.m_levelWeapons[11].m_weaponIds = {9121, 5025, 9151};
    }
};

// With no file, Load returns false and the defaults stand: level -1 stands for no saved game, and
// only the first level is open.
TEST_F(CGameProgressTest, AFreshInstallHasNoProgress)
{
    CGameProgress p;
    EXPECT_FALSE(p.Load());
    EXPECT_EQ(p.m_iCurrentLevel, -1);
    EXPECT_EQ(p.m_levelUnlocked[0], 1);
    for (int i = 1; i < 12; ++i)
        EXPECT_EQ(p.m_levelUnlocked[i], 0);
    EXPECT_EQ(p.GetUpgradesManager()->GetMoney(), 0);
}

TEST_F(CGameProgressTest, EveryFieldLandsAtItsOffsetAndRoundTrips)
{
    // The bytes outlive the inner scope but the saving object does not, so the later load can draw
    // only on the file.
    std::vector<unsigned char> bytes;
    {
        CGameProgress p;
        Fill(p, 1234);
        ASSERT_TRUE(p.Save());
        bytes = ReadSave("progress.dat");
    }
    // level 1..11 weapon states: 4 + 4n + 40 bytes each, n = level % 3 except level 11 with 3.
    std::size_t weapons = 0;
    // The id counts of levels 1 to 11 add up to 13, which gives 11 * 44 + 13 * 4 = 536 bytes of
    // weapon states and a file of 851 bytes.
    for (int level = 1; level <= 11; ++level)
        weapons += 44 + 4 * (level == 11 ? 3 : level % 3);
    ASSERT_EQ(bytes.size(), 315 + weapons);
    EXPECT_EQ(GetBE(bytes, 0), 17);
    EXPECT_EQ(GetBE(bytes, 4), 11);
    EXPECT_EQ(GetBE(bytes, 8), 3);
    EXPECT_EQ(GetBE(bytes, 12), 12);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[17], 0);
    EXPECT_EQ(bytes[28], 1); // achievement 0
    EXPECT_EQ(bytes[29], 0);
    EXPECT_EQ(bytes[65], 1); // achievement 37
    EXPECT_EQ(GetBE(bytes, 66), 7);
    EXPECT_EQ(GetBE(bytes, 70), 0x01020304);
    EXPECT_EQ(bytes[70], 0x01); // big-endian
    EXPECT_EQ(GetBE(bytes, 74), 4);
    EXPECT_EQ(GetBE(bytes, 78), 1234);
    EXPECT_EQ(GetBE(bytes, 82), static_cast<int>(0x80000801u));
    // The armour and ammunition stocks, bytes 86 to 153, are little-endian, unlike the integers
    // before and after them. A test that patches these bytes has to use the matching order.
    EXPECT_EQ(GetLE(bytes, 86), 10);
    EXPECT_EQ(GetLE(bytes, 94), 12);
    EXPECT_EQ(bytes[86], 10); // little-endian
    EXPECT_EQ(GetLE(bytes, 98), 50);
    EXPECT_EQ(GetLE(bytes, 110), 53);
    EXPECT_EQ(GetLE(bytes, 114), 100);
    EXPECT_EQ(GetLE(bytes, 150), 109);
    EXPECT_EQ(bytes[154], 1);
    EXPECT_EQ(bytes[155], 0);
    EXPECT_EQ(bytes[198], 1);
    EXPECT_EQ(std::string(bytes.begin() + 199, bytes.begin() + 215), "0123456789abcdef");
    // Building the string stops at the first zero byte, so this also shows that the unused part of
    // the 100-byte id field is zero right after the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[215])), "user-42");
    EXPECT_EQ(bytes[314], 0);
    EXPECT_EQ(GetBE(bytes, 315), 1); // level 1: one weapon
    EXPECT_EQ(GetBE(bytes, 319), 9001);
    EXPECT_EQ(GetBE(bytes, 323), 100);
    // Level 11 comes last and takes 4 + 3 * 4 + 40 = 56 bytes, so its start is found by counting
    // back from the end. Its ammo begins 16 bytes in, after the count and three ids.
    const std::size_t level11 = bytes.size() - (44 + 12);
    EXPECT_EQ(GetBE(bytes, level11), 3);
    EXPECT_EQ(GetBE(bytes, level11 + 4), 9121);
    EXPECT_EQ(GetBE(bytes, level11 + 16), 1100);
    EXPECT_EQ(GetBE(bytes, bytes.size() - 4), 1109);

    CGameProgress loaded;
    ASSERT_TRUE(loaded.Load());
    CGameProgress expected;
    Fill(expected, 1234);
    // Serializing the loaded record again and comparing all bytes catches a lost stored field that
    // the single checks below do not name.
    EXPECT_EQ(loaded.Serialize(), bytes);
    EXPECT_EQ(loaded.m_iCurrentLevel, 11);
    EXPECT_EQ(loaded.m_iZoneGroup, 3);
    EXPECT_EQ(0, std::memcmp(loaded.m_levelUnlocked, expected.m_levelUnlocked, 12));
    EXPECT_TRUE(loaded.GetTrophyManager()->IsTrophyUnlocked(37));
    EXPECT_EQ(loaded.GetTrophyManager()->m_iHeadshotKills, 0x01020304);
    EXPECT_EQ(loaded.GetUpgradesManager()->m_uWonLevels, 0x80000801u);
    EXPECT_EQ(loaded.GetUpgradesManager()->GetArmorManager()->GetArmorCount(2), 12);
    EXPECT_EQ(loaded.GetUpgradesManager()->GetBulletsManager()->GetExplosiveBulletCountInternal(3), 53);
    EXPECT_EQ(loaded.GetUpgradesManager()->GetBulletsManager()->GetPremiumAmmoCount(9), 109);
    EXPECT_TRUE(loaded.GetUpgradesManager()->HasBoughtItem(68));
    EXPECT_FALSE(loaded.GetUpgradesManager()->HasBoughtItem(25));
    EXPECT_EQ(0, std::memcmp(loaded.m_syncTag, "0123456789abcdef", 16));
    EXPECT_STREQ(loaded.GetUid(), "user-42");
    for (int level = 0; level < 12; ++level)
        EXPECT_TRUE(loaded.m_levelWeapons[level] == expected.m_levelWeapons[level]) << "level " << level;
}

TEST_F(CGameProgressTest, ALongerFlagListIsReadThrough)
{
    CGameProgress p;
    Fill(p, 77);
    std::vector<unsigned char> bytes = p.Serialize();
    // Byte 15 is the low byte of the big-endian flag count, so the count goes from 12 to 14. The
    // two extra flags are inserted at byte 28, right behind the 12 real ones.
    bytes[15] = 14;
    bytes.insert(bytes.begin() + 28, {1, 1});
    WriteSave("progress.dat", bytes);
    // The reset clears the filled values, so the checks below can only pass on what was read from
    // the file.
    p.Reset();
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(p.m_levelUnlocked[10], 1);
    EXPECT_EQ(p.m_levelUnlocked[11], 0);
    EXPECT_TRUE(p.GetTrophyManager()->IsTrophyUnlocked(0));
    // Money shows that the extra flags were consumed. Were they left unread, the later fields
    // would be read two bytes early and money would come out as 0x00040000 instead of 77.
    EXPECT_EQ(p.GetUpgradesManager()->GetMoney(), 77);
}

TEST_F(CGameProgressTest, AnOlderVersionIsDeletedAndTheRecordReset)
{
    CGameProgress p;
    Fill(p, 500);
    std::vector<unsigned char> bytes = p.Serialize();
    // Byte 3 is the low byte of the big-endian version, so this turns 17 into 16 and leaves the
    // rest of the record valid.
    bytes[3] = 16;
    WriteSave("progress.dat", bytes);
    EXPECT_FALSE(p.Load());
    EXPECT_FALSE(Exists("progress.dat"));
    EXPECT_EQ(p.m_iCurrentLevel, -1);
    EXPECT_EQ(p.GetUpgradesManager()->GetMoney(), 0);
}

// Cut or impossible records are refused whole: the record is reset, nothing reads past the data.
TEST_F(CGameProgressTest, MalformedRecordsResetTheProgress)
{
    CGameProgress p;
    Fill(p, 900);
    const std::vector<unsigned char> good = p.Serialize();
    // Both helpers return a function that the case table keeps and runs later, so the inner
    // lambdas capture their arguments by value. References to the parameters would dangle by then.
    auto cut = [](std::size_t n) { return [n](std::vector<unsigned char>& b) { b.resize(n); }; };
    auto setBE = [](std::size_t at, int v)
    {
        return [at, v](std::vector<unsigned char>& b)
        {
            for (int i = 0; i < 4; ++i)
                b[at + i] = static_cast<unsigned char>(static_cast<unsigned int>(v) >> (24 - 8 * i));
        };
    };
    struct Case
    {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> corrupt;
    };
    // The cuts fall on the borders between blocks and also inside fields. Byte 330, for instance,
    // lies in the ammo of level 1, whose state covers bytes 315 to 362. The count 0x40000000 times
    // 4 bytes is 2^32, which wraps to 0 in 32 bits, so a size check done in that width would let
    // it through.
    const Case cases[] = {
        {"empty", cut(0)},
        {"cut in the version", cut(2)},
        {"version only", cut(4)},
        {"cut after the level", cut(8)},
        {"cut after the zone group", cut(12)},
        {"cut after the flag count", cut(16)},
        {"cut before the achievements", cut(28)},
        {"cut before the counters", cut(66)},
        {"cut before the economy", cut(78)},
        {"cut before the sync tag", cut(199)},
        {"cut before the user id", cut(215)},
        {"cut before the weapons", cut(315)},
        {"cut inside a weapon state", cut(330)},
        {"last byte missing", cut(good.size() - 1)},
        {"huge flag count", setBE(12, 0x7FFFFFFF)},
        {"negative weapon count", setBE(315, -1)},
        {"huge weapon count", setBE(315, 0x40000000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = good;
        c.corrupt(bytes);
        WriteSave("progress.dat", bytes);
        // The preceding case left the record reset. Without filling it again, a Load that failed
        // but cleared nothing would still pass the checks below.
        Fill(p, 900);
        EXPECT_FALSE(p.Load());
        EXPECT_EQ(p.m_iCurrentLevel, -1);
        EXPECT_EQ(p.GetUpgradesManager()->GetMoney(), 0);
        EXPECT_FALSE(p.GetTrophyManager()->IsTrophyUnlocked(0));
        EXPECT_TRUE(p.m_levelWeapons[11].m_weaponIds.empty());
        EXPECT_EQ(p.m_syncTag[0], 0);
    }
}

// A level or flag count outside what the game writes touches only what it says: the rest of the
// record loads as stored.
TEST_F(CGameProgressTest, AnOddLevelOrFlagCountKeepsTheRestOfTheRecord)
{
    CGameProgress p;
    Fill(p, 900);
    const std::vector<unsigned char> good = p.Serialize();
    auto setBE = [](std::vector<unsigned char>& b, std::size_t at, int v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(static_cast<unsigned int>(v) >> (24 - 8 * i));
    };
    struct Case
    {
        const char* name;
        int level;    // written at byte 4
        bool noFlags; // flag count -1 at byte 12 and the 12 flag bytes left out
        int levelAfter;
    };
    const Case cases[] = {
        {"level 12 would read past the tables at Continue: no saved game", 12, false, -1},
        {"level -2: no saved game", -2, false, -2},
        {"a negative flag count reads no flags", 5, true, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = good;
        setBE(bytes, 4, c.level);
        if (c.noFlags)
        {
            setBE(bytes, 12, -1);
            // A count of -1 has no flag bytes behind it, so the 12 stored ones are removed. Left
            // in place, they would be taken for achievements and everything after them would
            // shift.
            bytes.erase(bytes.begin() + 16, bytes.begin() + 28);
        }
        WriteSave("progress.dat", bytes);
        CGameProgress loaded;
        // This marks level 1 before loading. Stored flags overwrite it with 0, since Fill leaves
        // odd levels locked, while a record without flags leaves the 1 standing.
        loaded.m_levelUnlocked[1] = 1;
        EXPECT_TRUE(loaded.Load());
        EXPECT_EQ(loaded.m_iCurrentLevel, c.levelAfter);
        EXPECT_EQ(loaded.m_iZoneGroup, 3);
        EXPECT_EQ(loaded.m_levelUnlocked[0], 1);
        // Fill marks every even level; without flags level 1 keeps what it had.
        EXPECT_EQ(loaded.m_levelUnlocked[1], c.noFlags ? 1 : 0);
        EXPECT_EQ(loaded.GetUpgradesManager()->GetMoney(), 900);
        EXPECT_TRUE(loaded.GetTrophyManager()->IsTrophyUnlocked(37));
        EXPECT_EQ(loaded.m_levelWeapons[11].m_weaponIds, (std::vector<int>{9121, 5025, 9151}));
    }
}

TEST_F(CGameProgressTest, TheUserIdKeepsAtMostItsHundredCharacters)
{
    CGameProgress p;
    p.SetUid(std::string(150, 'u').c_str());
    EXPECT_EQ(std::string(p.GetUid()), std::string(100, 'u'));
    // Neither a terminator nor padding is written, so a shorter id leaves the tail of the longer
    // one in place: 3 new characters and 97 old ones. An id replaced on the same object is clean
    // only if the field was cleared first.
    p.SetUid("abc"); // only the characters are copied
    EXPECT_EQ(std::string(p.GetUid()), "abc" + std::string(97, 'u'));
}

// The online values: v16 bits 16..23 carry achievements 30..37, v17 achievements 0..29.
TEST_F(CGameProgressTest, ReconciliationMergesFirstThenFollowsANewTagAndResetsTheLoadout)
{
    // The profile is not passed to SyncValues, yet the sync resets its weapons and skill and
    // writes mpprofile.sav. The values set here differ from the expected defaults, so the reset
    // can be seen.
    MpProfile profile;
    profile.m_iPrimaryWeapon = 9151;
    profile.m_iSecondaryWeapon = 9121;
    profile.m_iSkill = 5;
    CGameProgress p;
    CTrophyManager* t = p.GetTrophyManager();
    t->m_unlocked[5] = 1;
    t->m_unlocked[31] = 1;
    // Slot 0 stays unused so that the index matches the number of the online value. SyncValues
    // changes the values in place, which is why they are checked again after the call.
    int v[18] = {};
    auto sync = [&](const char* tag)
    {
        return p.SyncValues(tag, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                            v[13], v[14], v[15], v[16], v[17]);
    };

    // Never reconciled: a merge in both directions.
    v[16] = 0x7 | (1 << 23); // other bits of v16 belong to the economy and stay
    v[17] = 1 << 2;
    EXPECT_TRUE(sync("tag-A"));
    EXPECT_TRUE(t->IsTrophyUnlocked(2));
    EXPECT_TRUE(t->IsTrophyUnlocked(37));
    EXPECT_TRUE(t->IsTrophyUnlocked(5));
    EXPECT_EQ(v[17], (1 << 2) | (1 << 5));
    EXPECT_EQ(v[16], 0x7 | (1 << 23) | (1 << 17));
    EXPECT_EQ(0, std::strncmp(p.m_syncTag, "tag-A", 16));
    EXPECT_EQ(profile.m_iPrimaryWeapon, 5026);
    EXPECT_EQ(profile.m_iSecondaryWeapon, 9053);
    EXPECT_EQ(profile.m_iSkill, 0);
    ASSERT_TRUE(Exists("mpprofile.sav"));
    EXPECT_EQ(GetLE(ReadSave("mpprofile.sav"), 24), 5026);

    // The same tag again: local achievements are pushed into the online values.
    v[16] = 0;
    v[17] = 0;
    EXPECT_TRUE(sync("tag-A"));
    EXPECT_EQ(v[17], (1 << 2) | (1 << 5));
    EXPECT_EQ(v[16], (1 << 23) | (1 << 17));

    // A different tag: the online copy replaces the flags, locking what it lacks.
    v[16] = 0;
    v[17] = 1 << 29;
    // The result is false when the online copy wins, and the online values stay as they were.
    // Nothing local is merged in, so achievements 2 and 37 are lost here.
    EXPECT_FALSE(sync("tag-B"));
    EXPECT_TRUE(t->IsTrophyUnlocked(29));
    EXPECT_FALSE(t->IsTrophyUnlocked(2));
    EXPECT_FALSE(t->IsTrophyUnlocked(37));
    EXPECT_EQ(v[17], 1 << 29);
    EXPECT_EQ(0, std::strncmp(p.m_syncTag, "tag-B", 16));
}

// A save loop killed at random moments leaves a file that loads as one of the two records it
// alternates between, never a mixture.
TEST_F(CGameProgressTest, ASaveKilledMidwayLeavesTheOldOrTheNewRecord)
{
    CGameProgress p;
    Fill(p, 1111);
    const std::vector<unsigned char> first = p.Serialize();
    Fill(p, 2222);
    // The 300 ids replace the 2 that Fill gives level 5, making this record 298 * 4 = 1192 bytes
    // longer. A short record written over a long one, or a partial write, would match neither
    // expected image.
    p.m_levelWeapons[5].m_weaponIds.assign(300, 9105); // a longer record
    const std::vector<unsigned char> second = p.Serialize();
    // A complete record has to be on disk before the first round, since a kill may land before the
    // child has finished replacing it.
    ASSERT_TRUE(p.Save());

    for (int round = 0; round < 12; ++round)
    {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child saves until it is killed and sends one byte after each save. It must not
        // return into the test framework, hence the endless loop and _exit. Its changes to p stay
        // in its own copy of the memory.
        if (child == 0)
        {
            close(pipeEnds[0]);
            for (int i = 0;; ++i)
            {
                // Fill also gives level 5 its short list back, so the even passes write the first
                // record exactly and the odd ones the second.
                Fill(p, i % 2 ? 2222 : 1111);
                if (i % 2)
                    p.m_levelWeapons[5].m_weaponIds.assign(300, 9105);
                p.Save();
                const char tick = 1;
                if (write(pipeEnds[1], &tick, 1) != 1)
                    _exit(2);
            }
        }
        // With the parent's copy of the write end closed, the read below returns 0 if the child
        // dies early, where it would otherwise block forever.
        close(pipeEnds[1]);
        // Let a few saves complete, then kill the child wherever it is.
        char tick;
        // The rounds wait for 1 to 4 completed saves, and the child keeps saving meanwhile, so the
        // kill lands at varying points of a save.
        for (int i = 0; i < 1 + round % 4; ++i)
            ASSERT_EQ(read(pipeEnds[0], &tick, 1), 1);
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child to end ensures that nothing is still writing when the file is
        // read.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(pipeEnds[0]);

        const std::vector<unsigned char> onDisk = ReadSave("progress.dat");
        EXPECT_TRUE(onDisk == first || onDisk == second)
            << "round " << round << ": " << onDisk.size() << " bytes";
        CGameProgress loaded;
        EXPECT_TRUE(loaded.Load());
        const int money = loaded.GetUpgradesManager()->GetMoney();
        EXPECT_TRUE(money == 1111 || money == 2222);
    }
}

TEST_F(CGameProgressTest, TheLevelAfterTheFourthStartsWithItsStartLessTheShotsFired)
{
    CGameProgress progress;
    progress.m_levelWeapons[3].m_weaponIds = {9053, 9090};
    progress.m_levelWeapons[3].m_ammo[1] = 5;
    progress.m_levelWeapons[3].m_ammo[5] = 60;
    // The shots are counted through the trophy manager, and the update takes them off ammo
    // category 1: 5 - 7 would be -2 and is raised to 0. Category 5 keeps its 60.
    for (int shot = 0; shot < 7; ++shot)
        progress.GetTrophyManager()->OnFire();

    // Levels count from 0, so 3 is the fourth level and its state is carried into entry 4.
    progress.m_iCurrentLevel = 3;
    progress.UpdateNextLevelStartingWeapons();
    EXPECT_EQ(progress.m_levelWeapons[4].m_weaponIds, std::vector<int>({9053, 9090}));
    EXPECT_EQ(progress.m_levelWeapons[4].m_ammo[1], 0) << "5 less 7 shots, raised to 0";
    EXPECT_EQ(progress.m_levelWeapons[4].m_ammo[5], 60);

    // After the last level (and without a level for the others) nothing changes.
    const CWeaponManager::WeaponsState before = progress.m_levelWeapons[11];
    // Entry 11 is the last of the table, so there is no entry 12 to write to and the call has to
    // leave the weapon states alone.
    progress.m_iCurrentLevel = 11;
    progress.UpdateNextLevelStartingWeapons();
    EXPECT_TRUE(progress.m_levelWeapons[11] == before);
}

TEST_F(CGameProgressTest, NegativeMoneyCountsAndStocksLoadAsStored)
{
    CGameProgress p;
    Fill(p, 900);
    std::vector<unsigned char> bytes = p.Serialize();
    auto putBE = [&](std::size_t at, int v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<unsigned char>(static_cast<unsigned int>(v) >> (24 - 8 * i));
    };
    auto putLE = [&](std::size_t at, int v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<unsigned char>(static_cast<unsigned int>(v) >> (8 * i));
    };
    // Money is stored big-endian and the stocks little-endian, hence two helpers. Each stock
    // offset is the start of its block plus 4 bytes per slot, so premium category 9 sits at 114 +
    // 36 = 150.
    putBE(78, -250);           // money
    putLE(86 + 4, -3);         // armour type 1
    putLE(98 + 3 * 4, -1);     // explosive category 3
    putLE(114 + 9 * 4, -7000); // premium category 9
    WriteSave("progress.dat", bytes);

    // Filling with money 0 and the normal stocks replaces nothing in the file, but it makes the
    // negative values below differ from what memory held before the load.
    Fill(p, 0);
    ASSERT_TRUE(p.Load()) << "the rest of the record is sound";
    const CUpgradesManager* u = p.GetUpgradesManager();
    EXPECT_EQ(u->GetMoney(), -250);
    EXPECT_EQ(u->GetArmorManager()->GetArmorCount(1), -3);
    EXPECT_EQ(u->GetBulletsManager()->GetExplosiveBulletCountInternal(3), -1);
    EXPECT_EQ(u->GetBulletsManager()->GetPremiumAmmoCount(9), -7000);
    // Nothing is affordable with less than nothing.
    EXPECT_FALSE(u->CanAffordItem(0));
    // The amounts next to them are read as they stand too.
    EXPECT_EQ(u->GetArmorManager()->GetArmorCount(0), 10);
    EXPECT_EQ(u->GetArmorManager()->GetArmorCount(2), 12);
    EXPECT_EQ(u->GetBulletsManager()->GetExplosiveBulletCountInternal(2), 52);
    EXPECT_EQ(u->GetBulletsManager()->GetPremiumAmmoCount(8), 108);
    EXPECT_EQ(u->m_uWonLevels, 0x80000801u);
    EXPECT_EQ(p.m_iCurrentLevel, 11);
}

} // namespace
