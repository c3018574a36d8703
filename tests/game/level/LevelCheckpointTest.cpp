/*
 * Saves a level's checkpoint block, checks its bytes and loads it back, whole, cut or damaged; a
 * last test covers the mission tables. The fixture writes a small object library for the pools and
 * installs a recorder in place of the parts saved outside the level. A helper saves a fully
 * populated level and returns the bytes that most tests start from. The recorder writes a
 * different tag for each part, so a reader that has lost its place fails at the next tag. The
 * recorder's hook and the hide flag are static, so they are reset around each test.
 */
#include "engine/io/CMemoryStream.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/ILevelCheckpoint.h"
#include "game/level/LevelInfo.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/IComponent.h"
#include "tools/gol/GolWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;

namespace
{
// Library template, pool entry and pooled object must share this id, or the pool could not supply
// the object a block asks for.
constexpr int kPickup = 610;

// A component whose enabled flag is the state the checkpoint carries for it.
class FlagComponent : public IComponent
{
public:
    explicit FlagComponent(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 90; }
    void Update(int) override {}
};

CGameObject* MakeObject(short templateId, bool componentEnabled)
{
    auto* object = new CGameObject(templateId);
    auto* component = new FlagComponent(object);
    component->Enable(componentEnabled);
    object->AddComponent(component);
    return object;
}

bool ComponentEnabled(CGameObject* object)
{
    // Relies on the flag component being the object's first.
    return object->GetComponents().at(0)->IsEnabled();
}

// Reaches the level's saved fields.
class TestLevel : public CLevel
{
public:
    using CLevel::m_currentZoneGroup;
    using CLevel::m_fogColor;
    using CLevel::m_fogFar;
    using CLevel::m_fogNear;
    using CLevel::m_objectiveMessageId;
    using CLevel::m_player;
};

// The blocks of the libraries above the level: each writes a tagged int and records the calls.
class RecordingCheckpoint : public ILevelCheckpoint
{
public:
    void SaveBulletTime(CMemoryStream* s) override { Put(s, "bulletTime", 11); }
    bool LoadBulletTime(CMemoryStream* s) override { return Take(s, "bulletTime", 11); }
    void SaveWeapons(CWeaponManager*, CMemoryStream* s) override { Put(s, "weapons", 22); }
    bool LoadWeapons(CWeaponManager*, CMemoryStream* s) override { return Take(s, "weapons", 22); }
    void SaveSounds(CMemoryStream* s) override { Put(s, "sounds", 33); }
    bool LoadSounds(CMemoryStream* s) override { return Take(s, "sounds", 33); }
    void SaveTrophies(CMemoryStream* s) override { Put(s, "trophies", 44); }
    bool LoadTrophies(CMemoryStream* s) override { return Take(s, "trophies", 44); }
    // This call and the notice write nothing to the stream; they are recorded so a test can check
    // that they follow the saved parts.
    void StoreZoneGroup(int group) override { calls.push_back("zoneGroup " + std::to_string(group)); }
    void ShowCheckpointNotice() override { calls.push_back("notice"); }

    std::vector<std::string> calls;

private:
    // Each part takes four bytes. Put and Take are called with the same tag for a part, so a
    // shifted stream shows up as a wrong tag.
    void Put(CMemoryStream* s, const char* name, int tag)
    {
        calls.push_back(std::string("save ") + name);
        s->WriteInt(tag);
    }
    bool Take(CMemoryStream* s, const char* name, int tag)
    {
        calls.push_back(std::string("load ") + name);
        // A wrong tag and a stream that has run out both give false, which the level must turn
        // into a failed load.
        return s->ReadInt() == tag && !s->HasError();
    }
};

class LevelCheckpointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GolTemplate pickup;
        pickup.id = kPickup;
        pickup.name = "pickup";
        pickup.components = {GolComponent{48, true, {}}};
        GolLibraryWriter writer;
        writer.Add(pickup);
        m_library = writer.Write();
        // The stream reads from m_library, a member, so the bytes stay in place for as long as the
        // test runs.
        CMemoryStream stream(m_library.data(), static_cast<unsigned>(m_library.size()), false);
        ASSERT_TRUE(m_manager.Load(&stream));
        ILevelCheckpoint::Set(&m_parts);
        CLevel::s_bHideInterface = false;
    }
    void TearDown() override
    {
        ILevelCheckpoint::Set(nullptr);
        CLevel::s_bHideInterface = false;
    }

    // A level with a player and a pool of pick-ups, as a checkpointed level has.
    void Prepare(TestLevel& level, bool playerComponentEnabled)
    {
        level.m_player = MakeObject(0, playerComponentEnabled);
        // The manager supplies the pooled objects, so it has to be set before InitPools.
        level.SetPoolObjectManager(&m_manager);
        CContainerPool entry;
        entry.m_templateId = kPickup;
        // Two objects wait in the free list from the start; the huge-count test relies on that
        // number.
        entry.m_initialCount = 2;
        entry.m_limit = 4;
        level.Load(std::vector<CContainerPool>{entry});
        level.InitPools();
    }

    // The block of a level saved at 1234 ms with everything set; one pooled object.
    std::vector<unsigned char> SavedBlock()
    {
        TestLevel level;
        Prepare(level, false);
        level.SetLevelTime(1234);
        CLevel::s_bHideInterface = true;
        level.m_fogColor = vitrel::video::SColor(10, 20, 30, 40); // red, green, blue, alpha
        level.m_fogNear = 5.5f;
        level.m_fogFar = 99.25f;
        level.m_objectiveMessageId = 577;
        level.m_currentZoneGroup = 2;
        level.SetMaxSpawnedEnemies(7);
        // Taking an object from the pool does not make Save write it; it must also be in the
        // persisted list filled below. The load test shows this by saving again with one object in
        // use and an empty list, which gives a count of 0.
        CGameObject* pooled = level.GetElementById(kPickup, false, false);
        pooled->AddComponent(new FlagComponent(pooled));
        pooled->GetComponents().back()->Enable(false);
        level.GetPersistedPooledObjects().push_back(pooled);
        CMemoryStream stream(256);
        EXPECT_TRUE(level.Save(&stream));
        EXPECT_FALSE(stream.HasError());
        // The flag was raised for the save only. With it lowered again, a later load has to raise
        // it itself for the check to pass.
        CLevel::s_bHideInterface = false;
        // Copied out because the stream's buffer ends with this function.
        return std::vector<unsigned char>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    }

    std::vector<std::uint8_t> m_library;
    CGameObjectManager m_manager{nullptr};
    RecordingCheckpoint m_parts;
};

TEST_F(LevelCheckpointTest, SavesTheLevelFieldsFirstInTheirByteOrder)
{
    // Integers and floats are stored high byte first: 1234 is 00 00 04 D2, 5.5f is 40 B0 00 00 and
    // 577 is 00 00 02 41. The level's fields and the bullet time tag take 29 bytes, and the zones
    // block adds three two-byte counts, making 35.
    const std::vector<unsigned char> block = SavedBlock();
    // 1234 ms, hide flag, fog alpha-red-green-blue, 5.5f, 99.25f, 577, 40971, bullet time's 11.
    const unsigned char expected[] = {0x00, 0x00, 0x04, 0xD2, 0x01, 40, 10, 20, 30, 0x40, 0xB0, 0x00, 0x00,
                                      0x42, 0xC6, 0x80, 0x00, 0x00, 0x00, 0x02, 0x41, 0x00, 0x00, 0xA0, 0x0B,
                                      0x00, 0x00, 0x00, 0x0B,
                                      // the zones block: no zones, portals or global objects
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Stops the test before the range below could run past the end of a short block.
    ASSERT_GE(block.size(), sizeof expected);
    EXPECT_EQ(std::vector<unsigned char>(block.begin(), block.begin() + sizeof expected),
              std::vector<unsigned char>(std::begin(expected), std::end(expected)));
    // After the pooled object: the maximum of spawned enemies, then the achievements' block.
    const unsigned char tail[] = {0, 0, 0, 7, 0, 0, 0, 44};
    EXPECT_EQ(std::vector<unsigned char>(block.end() - 8, block.end()),
              std::vector<unsigned char>(std::begin(tail), std::end(tail)));
    // The order matters, since loading has to ask for the parts in the same sequence. The zone
    // group and the notice come last, once the parts are written.
    EXPECT_EQ(m_parts.calls, (std::vector<std::string>{"save bulletTime", "save weapons", "save sounds",
                                                       "save trophies", "zoneGroup 2", "notice"}));
}

TEST_F(LevelCheckpointTest, LoadsIntoAFreshLevelAndKeepsARunningLevelsTime)
{
    const std::vector<unsigned char> block = SavedBlock();
    for (int runningTime : {0, 500})
    {
        SCOPED_TRACE(runningTime);
        m_parts.calls.clear();
        TestLevel level;
        // The player's component starts enabled while the block holds it as disabled, so the later
        // check proves that the state was restored.
        Prepare(level, true);
        level.SetLevelTime(runningTime);
        CMemoryStream stream(block.data(), static_cast<unsigned>(block.size()), false);
        ASSERT_TRUE(level.Load(&stream));
        EXPECT_EQ(stream.GetPos(), stream.GetSize());

        // At 0 the level has not run yet and takes the saved 1234; at 500 it keeps its own time.
        EXPECT_EQ(level.GetLevelTime(), runningTime == 0 ? 1234 : runningTime);
        EXPECT_TRUE(CLevel::s_bHideInterface);
        EXPECT_EQ(level.m_fogColor.color, vitrel::video::SColor(10, 20, 30, 40).color);
        EXPECT_EQ(level.m_fogNear, 5.5f);
        EXPECT_EQ(level.m_fogFar, 99.25f);
        EXPECT_EQ(level.GetObjectiveMessageId(), 577);
        EXPECT_EQ(level.GetMaxSpawnedEnemies(), 7);
        EXPECT_FALSE(ComponentEnabled(level.m_player));
        // The pooled object comes out of the pool, enabled, with its own state; the list of
        // persisted objects is emptied and not filled again, so the next checkpoint holds none.
        EXPECT_TRUE(level.GetPersistedPooledObjects().empty());
        ASSERT_EQ(level.FindPool(kPickup)->GetUsedList().size(), 1u);
        CGameObject* pooled = level.FindPool(kPickup)->GetUsedList().front();
        EXPECT_EQ(pooled->GetTemplateId(), kPickup);
        EXPECT_TRUE(pooled->IsEnabled());
        EXPECT_EQ(m_parts.calls, (std::vector<std::string>{"load bulletTime", "load weapons", "load sounds",
                                                           "load trophies"}));
        // Saving straight away shows the effect of the emptied list: the block ends with a count
        // of 0, then the maximum 7 and the tag 44.
        CMemoryStream again(256);
        ASSERT_TRUE(level.Save(&again));
        const unsigned char* end = again.GetBuffer() + again.GetSize();
        const unsigned char tail[] = {0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 44};
        EXPECT_EQ(std::memcmp(end - sizeof tail, tail, sizeof tail), 0);
        // Loading raised the flag, so it is lowered again for the second pass.
        CLevel::s_bHideInterface = false;
    }
}

TEST_F(LevelCheckpointTest, WithoutPooledObjectsTheMaximumFollowsTheCount)
{
    TestLevel level;
    Prepare(level, true);
    level.SetMaxSpawnedEnemies(15);
    CMemoryStream stream(64);
    ASSERT_TRUE(level.Save(&stream));
    const unsigned char* end = stream.GetBuffer() + stream.GetSize();
    // With a pooled count of 0 no entries follow it, so the last twelve bytes are the count, the
    // maximum 15 and the tag 44.
    const unsigned char tail[] = {0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 44};
    EXPECT_EQ(std::memcmp(end - sizeof tail, tail, sizeof tail), 0);
}

TEST_F(LevelCheckpointTest, ACutOrDamagedBlockFailsTheLoad)
{
    // The cuts below fall at chosen places: 3 is inside the level time, 20 inside the message id,
    // 29 just after the bullet time tag and 40 beyond the zones block. The last two break off
    // inside the spawn maximum and inside the final tag.
    const std::vector<unsigned char> block = SavedBlock();
    // Every cut leaves something unread.
    for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{20}, std::size_t{29},
                             std::size_t{40}, block.size() - 5, block.size() - 1})
    {
        SCOPED_TRACE(size);
        TestLevel level;
        Prepare(level, true);
        CMemoryStream stream(block.data(), static_cast<unsigned>(size), false);
        EXPECT_FALSE(level.Load(&stream));
    }
    // Damaged values: the bullet time's tag, a zones count, a huge pooled count.
    struct Case
    {
        const char* what;
        std::size_t offset;
        unsigned char value;
    };
    // Offset 28 is the low byte of the bullet time tag, which turns 11 into 12. Offset 30 is the
    // low byte of the first zones count, which then claims one zone in a level that has none.
    const Case cases[] = {{"bullet time", 28, 0x0C}, {"zones count", 30, 0x01}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> damaged = block;
        damaged[c.offset] = c.value;
        TestLevel level;
        Prepare(level, true);
        CMemoryStream stream(damaged.data(), static_cast<unsigned>(damaged.size()), false);
        EXPECT_FALSE(level.Load(&stream));
    }
}

TEST_F(LevelCheckpointTest, APooledEntryWithoutAPoolFailsTheLoad)
{
    const std::vector<unsigned char> block = SavedBlock();
    TestLevel level;
    level.m_player = MakeObject(0, true); // no pools at all
    CMemoryStream stream(block.data(), static_cast<unsigned>(block.size()), false);
    // The block names an object of a template that has no pool here, so the load must fail and
    // leave nothing in the persisted list.
    EXPECT_FALSE(level.Load(&stream));
    EXPECT_TRUE(level.GetPersistedPooledObjects().empty());
}

TEST_F(LevelCheckpointTest, AHugePooledCountFailsBeforeTakingAnything)
{
    std::vector<unsigned char> block;
    {
        TestLevel level;
        // Saved without pooled objects, so the count lies at a fixed distance from the end.
        Prepare(level, true);
        CMemoryStream out(64);
        ASSERT_TRUE(level.Save(&out));
        block.assign(out.GetBuffer(), out.GetBuffer() + out.GetSize());
    }
    // The count sits before the maximum (4 bytes) and the achievements (4 bytes).
    const std::size_t count = block.size() - 12;
    // Changes the high byte only, making the count 0x7F000000, over two billion entries.
    block[count] = 0x7F;
    TestLevel fresh;
    Prepare(fresh, true);
    CMemoryStream stream(block.data(), static_cast<unsigned>(block.size()), false);
    EXPECT_FALSE(fresh.Load(&stream));
    // Both objects are still free, so the count was rejected before any was taken from the pool.
    EXPECT_EQ(fresh.FindPool(kPickup)->GetFreeList().size(), 2u);
}

TEST_F(LevelCheckpointTest, NothingIsSavedWithoutAPlayer)
{
    // Prepare is skipped, so there is no player. Save must refuse before writing a byte or calling
    // a part.
    TestLevel level;
    CMemoryStream stream(64);
    EXPECT_FALSE(level.Save(&stream));
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_TRUE(m_parts.calls.empty());
}

// ---- information tables ----

TEST(LevelInfoTest, RowsAndBounds)
{
    // Index 11 is the last row, so 12 further down is the first index out of range.
    const SLevelInfo* last = GetLevelInfoSP(11);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->fileName, "final_battle.lvc");
    EXPECT_STREQ(last->stringPack, "MexicoJungle2");
    EXPECT_EQ(last->titleId, 18);
    EXPECT_EQ(last->situationId, 591);
    EXPECT_EQ(last->objectiveId, 594);
    EXPECT_STREQ(GetLevelInfoSP(9)->stringPack, GetLevelInfoSP(11)->stringPack);
    EXPECT_STREQ(GetLevelInfoSP(0)->fileName, "fpp_mission_01.lvc");
    EXPECT_EQ(GetLevelInfoSP(10)->objectiveId, 592);

    // The two multiplayer tables differ even at the same index: row 1 has title 39 in this one and
    // 21 in the other.
    EXPECT_STREQ(GetIGMLevelInfoMP(1)->fileName, "MP_03_pu_mission.lvc");
    EXPECT_EQ(GetIGMLevelInfoMP(1)->titleId, 39);
    EXPECT_EQ(GetLevelInfoMP(1)->titleId, 21);
    EXPECT_STREQ(GetLevelInfoMP(3)->fileName, "MP_PoliceStation.lvc");
    EXPECT_EQ(GetLevelInfoMP(2)->situationId, 731);

    for (int index : {-1, 12, 1000})
        EXPECT_EQ(GetLevelInfoSP(index), nullptr) << index;
    // Index 3 is still a valid multiplayer row above, so 4 is the first one past the end, and both
    // tables must reject it.
    for (int index : {-1, 4})
    {
        EXPECT_EQ(GetLevelInfoMP(index), nullptr) << index;
        EXPECT_EQ(GetIGMLevelInfoMP(index), nullptr) << index;
    }
}

} // namespace
