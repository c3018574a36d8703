// Enemy spawn points on a small written level: one zone, spawn points and pools of up to three
// soldier templates, run frame by frame at 100 ms per frame.

#include "engine/core/matrix4.h"
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "game/actors/ActorComponents.h"
#include "game/combat/CEnemySpawnPointComponent.h"
#include "game/combat/CombatComponents.h"
#include "game/fx/FxComponents.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelComponents.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentEnemySpawnPoint.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoldierAI.h"
#include "tools/TempFolder.h"
#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/SpawnLevel.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/services/CNullSoldierAI.h"
#include "tests/support/services/NullHealthAndMatch.h"

namespace
{

using testsupport::EnemySpawnPointRecord;
using vitrel::core::vector3d;

constexpr int kFrameMs = 100;
constexpr int kA = lvc::kSpawnSoldierTemplates[0];
constexpr int kB = lvc::kSpawnSoldierTemplates[1];
constexpr int kC = lvc::kSpawnSoldierTemplates[2];
constexpr int kPointId = 50;

int FrameTime()
{
    return kFrameMs;
}
int English()
{
    return ELANG_EN;
}

/// What makes an object the local player.
struct PlayerMark : IComponent
{
    explicit PlayerMark(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 33; }
    void Update(int) override {}
};

/// The soldier side a spawn point talks to: records what it was told.
struct SoldierProbe : IComponent, CNullSoldierAI
{
    explicit SoldierProbe(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 45; }
    void Update(int) override {}
    int GetTeam() const override { return 1; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool) override {}
    bool IsAffected() const override { return false; }
    void SetScriptMarker(int value) override { marker = value; }
    void StarRunningToWaypoint(int id) override { waypoints.push_back(id); }
    void SetForceCover(bool force) override { forceCover.push_back(force); }

    int marker = 0;
    std::vector<int> waypoints;
    std::vector<bool> forceCover;
};

/// Counts the resets of the awareness slot.
struct AwarenessProbe : IComponent
{
    explicit AwarenessProbe(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 21; }
    void Update(int) override {}
    void ResetComponent() override { ++resets; }
    int resets = 0;
};

SoldierProbe* Soldier(CGameObject* object)
{
    return dynamic_cast<SoldierProbe*>(object->GetComponent(45));
}

class EnemySpawnPointTest : public ::testing::Test
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        SetGameLanguageSource(&English);
        m_savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell = m_savedShell;
        shell.getFrameTime = &FrameTime;
        LEVEL_InstallShellServices(shell);
        ACTORS_RegisterComponents();
        LEVEL_RegisterComponents();
        FX_RegisterComponents();
        COMBAT_RegisterComponents();
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
    }

    void TearDown() override
    {
        m_level.reset();
        m_events.ClearEventsFromQueue();
        LEVEL_InstallShellServices(m_savedShell);
        SetGameLanguageSource(nullptr);
        std::remove(m_path.c_str());
        rmdir(m_folder);
    }

    /// One spawn point `kPointId` at the origin, facing +y, with `record`.
    static lvc::SpawnLevelSetup OnePoint(const EnemySpawnPointRecord& record)
    {
        lvc::SpawnLevelSetup setup;
        lvc::SpawnPointPlacement point;
        point.id = kPointId;
        point.record = record;
        setup.spawnPoints.push_back(point);
        return setup;
    }

    /// Loads the level, gives every pooled soldier its probes, makes the zone active and puts the
    /// player at `player` (far away by default).
    void Load(const lvc::SpawnLevelSetup& setup, const vector3d<float>& player = {0.0f, 5000.0f, 0.0f})
    {
        m_level.reset();
        m_path = std::string(m_folder) + "/spawn.lvc";
        ASSERT_TRUE(lvc::WriteFile(m_path, lvc::SpawnLevel(setup).Write()));
        m_level = std::make_unique<CLevel>();
        const std::vector<std::uint8_t> library = lvc::SpawnLibrary(setup);
        CMemoryStream libraryStream(static_cast<int>(library.size()) + 1);
        libraryStream.WriteData(library.data(), static_cast<int>(library.size()));
        libraryStream.SetPos(0);
        CGameObjectManager* objects = m_level->GetGameObjectManager();
        ASSERT_TRUE(objects->Load(&libraryStream));
        m_level->SetLoadingSources(m_fileSystem.get(), objects);
        ASSERT_GE(m_level->InitLoading("spawn.lvc"), 0);
        for (int step = 0; step < 100 && m_level->LoadStep() != 0; ++step)
        {
        }
        m_level->SetMaxSpawnedEnemies(15);
        for (CPool* pool : m_level->GetPools())
            for (CGameObject* soldier : pool->GetFreeList())
            {
                soldier->AddComponent(new SoldierProbe(soldier));
                soldier->AddComponent(new AwarenessProbe(soldier));
            }
        m_level->GetZonesManager()->Init();
        m_zone = m_level->GetZonesManager()->FindZone(lvc::kSpawnZone);
        ASSERT_NE(m_zone, nullptr);
        m_zone->RegisterActive();
        m_zone->UpdateAddRemoveLists();

        auto* object = new CGameObject(13580);
        object->AddComponent(new PlayerMark(object));
        object->SetPosition(player);
        object->SetZone(m_zone);
        m_level->SetPlayer(object);

        m_point = m_zone->FindObject(kPointId);
        ASSERT_NE(m_point, nullptr);
        m_spawn = dynamic_cast<CEnemySpawnPointComponent*>(m_point->GetComponent(59));
        ASSERT_NE(m_spawn, nullptr);
    }

    void Frame()
    {
        m_level->Update();
        m_events.UpdateEvents(kFrameMs);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    int Tracked() const { return static_cast<int>(m_spawn->GetSpawnedEnemies().size()); }
    CGameObject* Enemy(int index) const
    {
        auto it = m_spawn->GetSpawnedEnemies().begin();
        std::advance(it, index);
        return *it;
    }
    std::size_t FreeIn(int templateId) const
    {
        CPool* pool = m_level->FindPool(templateId);
        return pool ? pool->GetFreeList().size() : 0;
    }

    GlobalEventManager m_events;
    std::unique_ptr<CLevel> m_level;
    CZone* m_zone = nullptr;
    CGameObject* m_point = nullptr;
    CEnemySpawnPointComponent* m_spawn = nullptr;

private:
    testsupport::TempPattern m_folder{"spawn-test-"};
    std::string m_path;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    SLevelShellServices m_savedShell;
};

EnemySpawnPointRecord Record(int maxSpawn, int maxAlive, int delay, std::vector<int> templates = {kA})
{
    EnemySpawnPointRecord record;
    record.maxSpawnCount = maxSpawn;
    record.maxAliveCount = maxAlive;
    record.spawnDelay = delay;
    record.enemyTemplateIds = std::move(templates);
    return record;
}

TEST_F(EnemySpawnPointTest, SpawnsAfterItsDelayAtItsPlaceAndCountsAgainstTheLevel)
{
    lvc::SpawnLevelSetup setup = OnePoint(Record(2, 1, 300));
    setup.spawnPoints[0].position[0] = 120.0f;
    setup.spawnPoints[0].position[1] = -40.0f;
    setup.spawnPoints[0].position[2] = 8.0f;
    setup.spawnPoints[0].yaw = 30.0f;
    setup.soldierPools[0] = 2;
    Load(setup);

    Frames(2);
    EXPECT_EQ(Tracked(), 0);
    EXPECT_EQ(m_spawn->GetSpawnTimer(), 200);
    Frame(); // 300 ms: the delay is reached
    ASSERT_EQ(Tracked(), 1);
    EXPECT_EQ(m_spawn->GetSpawnTimer(), 0);
    EXPECT_EQ(m_spawn->GetSpawnedCount(), 1);
    EXPECT_EQ(m_level->GetSpawnedEnemies(), 1);
    CGameObject* enemy = Enemy(0);
    EXPECT_EQ(enemy->GetTemplateId(), kA);
    EXPECT_EQ(enemy->GetPosition(), vector3d<float>(120.0f, -40.0f, 8.0f));
    EXPECT_EQ(enemy->GetPreviousPosition(), enemy->GetPosition());
    EXPECT_FLOAT_EQ(enemy->GetRotation().Z, 30.0f);
    EXPECT_EQ(enemy->GetZone(), m_zone);
    EXPECT_TRUE(enemy->IsEnabled());
    // No waypoints: the soldier is left to its own AI.
    EXPECT_EQ(Soldier(enemy)->marker, 0);
    EXPECT_TRUE(Soldier(enemy)->waypoints.empty());
    EXPECT_TRUE(Soldier(enemy)->forceCover.empty());

    // One alive at most: the timer stands still while the enemy lives.
    Frames(5);
    EXPECT_EQ(m_spawn->GetSpawnTimer(), 0);
    EXPECT_EQ(Tracked(), 1);
    EXPECT_FALSE(m_spawn->AllEnemiesAreSpawned());
    EXPECT_FALSE(m_spawn->AllSpawnedEnemiesAreDead());

    // Dead but still enabled: tracked, and counted for the "all dead" query; the slot is free.
    enemy->SetHealth(0.0f);
    Frames(2);
    EXPECT_EQ(Tracked(), 1);
    EXPECT_EQ(m_spawn->GetSpawnTimer(), 200);
    Frame();
    ASSERT_EQ(Tracked(), 2);
    EXPECT_EQ(m_spawn->GetSpawnedCount(), 2);
    EXPECT_TRUE(m_spawn->AllEnemiesAreSpawned());
    EXPECT_FALSE(m_spawn->AllSpawnedEnemiesAreDead());
    Enemy(1)->SetHealth(0.0f);
    EXPECT_TRUE(m_spawn->AllSpawnedEnemiesAreDead());

    // The limit of two is reached: the timer runs on free slots but nothing more spawns.
    Frames(10);
    EXPECT_EQ(Tracked(), 2);
    EXPECT_EQ(m_spawn->GetSpawnTimer(), 1000);

    // A disabled enemy is forgotten and goes back to its pool; the live count stays.
    const std::size_t freeBefore = FreeIn(kA);
    enemy->Enable(false);
    Frame();
    EXPECT_EQ(Tracked(), 1);
    EXPECT_EQ(FreeIn(kA), freeBefore + 1);
    EXPECT_EQ(enemy->GetZone(), nullptr);
    EXPECT_EQ(m_level->GetSpawnedEnemies(), 2);
}

TEST_F(EnemySpawnPointTest, WithoutASpawnLimitItNeverStops)
{
    lvc::SpawnLevelSetup setup = OnePoint(Record(0, 3, 100));
    setup.soldierPools[0] = 3;
    Load(setup);
    EXPECT_TRUE(m_spawn->AllEnemiesAreSpawned());
    EXPECT_TRUE(m_spawn->AllSpawnedEnemiesAreDead()) << "nothing tracked";
    Frame();
    ASSERT_EQ(Tracked(), 1);
    EXPECT_FALSE(m_spawn->AllSpawnedEnemiesAreDead()) << "reports on the tracked enemy only";
    Frames(2);
    EXPECT_EQ(Tracked(), 3);
    // Kill and take away all three: three more come from the pool again.
    for (CGameObject* enemy : m_spawn->GetSpawnedEnemies())
    {
        enemy->SetHealth(0.0f);
        enemy->Enable(false);
    }
    Frames(3);
    EXPECT_EQ(Tracked(), 3);
    EXPECT_EQ(m_spawn->GetSpawnedCount(), 6);
}

TEST_F(EnemySpawnPointTest, TheLevelBudgetBlocksSpawningWhileTheTimerRuns)
{
    Load(OnePoint(Record(5, 2, 200)));
    m_level->SetSpawnedEnemies(15);
    Frames(4);
    EXPECT_EQ(Tracked(), 0);
    EXPECT_EQ(m_spawn->GetSpawnTimer(), 400);
    m_level->SetSpawnedEnemies(14);
    Frame();
    EXPECT_EQ(Tracked(), 1);
    EXPECT_EQ(m_level->GetSpawnedEnemies(), 15);
}

TEST_F(EnemySpawnPointTest, ThePlayerMustNotBeStrictlyNearerThanTheMinimum)
{
    // The player 500 units away in 3D: (300, 0, 400).
    struct Case
    {
        int minPlayerDistance;
        bool spawns;
    };
    for (const Case& c : {Case{500, true}, Case{501, false}, Case{0, true}})
    {
        SCOPED_TRACE(c.minPlayerDistance);
        EnemySpawnPointRecord record = Record(1, 1, 0);
        record.minPlayerDistance = c.minPlayerDistance;
        Load(OnePoint(record), vector3d<float>(300.0f, 0.0f, 400.0f));
        Frame();
        EXPECT_EQ(Tracked(), c.spawns ? 1 : 0);
        m_level.reset();
        m_events.ClearEventsFromQueue();
    }
}

TEST_F(EnemySpawnPointTest, AnInactiveZoneOrADisabledPointSpawnsNothing)
{
    Load(OnePoint(Record(1, 1, 0)));
    m_point->Enable(false);
    m_spawn->Update(kFrameMs);
    EXPECT_EQ(Tracked(), 0);
    m_point->Enable(true);
    m_zone->UnregisterActive();
    m_spawn->Update(kFrameMs);
    EXPECT_EQ(Tracked(), 0);
    EXPECT_EQ(m_spawn->GetSpawnTimer(), 0);
    m_zone->RegisterActive();
    m_spawn->Update(kFrameMs);
    EXPECT_EQ(Tracked(), 1);
}

TEST_F(EnemySpawnPointTest, TheFirstTemplateThatYieldsMovesToTheBack)
{
    lvc::SpawnLevelSetup setup = OnePoint(Record(0, 3, 0, {kA, kB, kC}));
    Load(setup);
    const std::vector<int> before = m_spawn->GetEnemyTemplateIds();
    ASSERT_EQ(before.size(), 3u);
    // The first template's only soldier is taken elsewhere: its pool is exhausted.
    ASSERT_NE(m_level->GetElementById(before[0], true, true), nullptr);
    Frame();
    ASSERT_EQ(Tracked(), 1);
    EXPECT_EQ(Enemy(0)->GetTemplateId(), before[1]);
    EXPECT_EQ(m_spawn->GetEnemyTemplateIds(), (std::vector<int>{before[0], before[2], before[1]}));
    Frame();
    EXPECT_EQ(Enemy(1)->GetTemplateId(), before[2]);
    EXPECT_EQ(m_spawn->GetEnemyTemplateIds(), (std::vector<int>{before[0], before[1], before[2]}));
    // Every pool exhausted: nothing spawns and the timer is left as it is.
    const int timer = m_spawn->GetSpawnTimer();
    Frame();
    EXPECT_EQ(Tracked(), 2);
    EXPECT_EQ(m_spawn->GetSpawnTimer(), timer + kFrameMs);
}

TEST_F(EnemySpawnPointTest, InitShufflesBothListsWithTheCRandomGenerator)
{
    EnemySpawnPointRecord record = Record(0, 3, 0, {kA, kB, kC});
    record.waypointIds = {11, 12, 13};
    Load(OnePoint(record));
    // Each Init shuffles the own lists as they stand. glibc after srand(3): rand() & 0x7FFF gives
    // 20026, 16593, 21720, 31016. Templates [x y z]: i = 1 swaps with 20026 % 2 = 0 (y x z),
    // i = 2 with 16593 % 3 = 0 (z x y). Waypoints [p q r]: i = 1 swaps with 21720 % 2 = 0
    // (q p r), i = 2 stays (31016 % 3 = 2).
    const std::vector<int> templates = m_spawn->GetEnemyTemplateIds();
    const std::vector<int> waypoints = m_spawn->GetWaypointIds();
    ASSERT_EQ(templates.size(), 3u);
    ASSERT_EQ(waypoints.size(), 3u);
    std::srand(3);
    m_spawn->ResetComponent();
    EXPECT_EQ(m_spawn->GetEnemyTemplateIds(), (std::vector<int>{templates[2], templates[0], templates[1]}));
    EXPECT_EQ(m_spawn->GetWaypointIds(), (std::vector<int>{waypoints[1], waypoints[0], waypoints[2]}));
    // The record's lists stay in file order.
    EXPECT_EQ(m_spawn->GetRecord()->m_enemyTemplateIds, (std::vector<int>{kA, kB, kC}));
}

TEST_F(EnemySpawnPointTest, SpawnedSoldiersRunToTheWaypointsInTurn)
{
    struct Case
    {
        std::vector<int> waypoints;
        bool forceCover;
        /// Positions in the own list of the waypoints the three soldiers are sent to.
        std::vector<int> sentTo;
    };
    // A list of two turns after each spawn; a single waypoint stays where it is.
    const Case cases[] = {
        {{11, 12}, true, {0, 1, 0}},
        {{21}, false, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        EnemySpawnPointRecord record = Record(3, 3, 0, {kA, kB, kC});
        record.waypointIds = c.waypoints;
        record.forceCover = c.forceCover;
        Load(OnePoint(record));
        // glibc after srand(1): rand() & 0x7FFF gives 17767, 9158, 6249; no swap in either list
        // (17767 % 2 = 1, 9158 % 3 = 2, 6249 % 2 = 1), so the own lists keep their order.
        const std::vector<int> start = m_spawn->GetWaypointIds();
        std::srand(1);
        m_spawn->ResetComponent();
        ASSERT_EQ(m_spawn->GetWaypointIds(), start);
        Frames(3);
        ASSERT_EQ(Tracked(), 3);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            SoldierProbe* soldier = Soldier(Enemy(i));
            EXPECT_EQ(soldier->marker, 1);
            EXPECT_EQ(soldier->waypoints, std::vector<int>{start[c.sentTo[i]]});
            EXPECT_EQ(soldier->forceCover, std::vector<bool>{c.forceCover});
        }
        m_level.reset();
        m_events.ClearEventsFromQueue();
    }
}

TEST_F(EnemySpawnPointTest, DespawningAndZoneUnloadsReleaseTrackedEnemies)
{
    lvc::SpawnLevelSetup setup = OnePoint(Record(0, 3, 0, {kA, kB, kC}));
    Load(setup);
    Frames(3);
    ASSERT_EQ(Tracked(), 3);
    ASSERT_EQ(m_level->GetSpawnedEnemies(), 3);

    // A zone about to delete an object: its entry goes, one live enemy fewer.
    CGameObject* unloaded = Enemy(1);
    m_events.raiseAsync(EvGenericParam(CEnemySpawnPointComponent::kObjectDeletedEvent, unloaded));
    EXPECT_EQ(Tracked(), 2);
    EXPECT_EQ(m_level->GetSpawnedEnemies(), 2);

    std::vector<CGameObject*> left(m_spawn->GetSpawnedEnemies().begin(), m_spawn->GetSpawnedEnemies().end());
    std::vector<int> resets;
    for (CGameObject* enemy : left)
        resets.push_back(dynamic_cast<AwarenessProbe*>(enemy->GetComponent(21))->resets);
    m_spawn->DespawnEnemies();
    EXPECT_EQ(Tracked(), 0);
    EXPECT_EQ(m_level->GetSpawnedEnemies(), 0);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        CGameObject* enemy = left[i];
        EXPECT_FALSE(enemy->IsEnabled());
        EXPECT_FALSE(enemy->IsValid());
        EXPECT_EQ(enemy->GetZone(), nullptr);
        EXPECT_EQ(dynamic_cast<AwarenessProbe*>(enemy->GetComponent(21))->resets, resets[i] + 1);
    }
    EXPECT_TRUE(unloaded->IsValid()) << "an unloaded enemy is its zone's business";
}

TEST_F(EnemySpawnPointTest, CameraHalfPlaneIsBlindToDistanceAndCountsTheSideLine)
{
    struct Case
    {
        float yaw;
        vector3d<float> camera;
        float x;
        float y;
        bool looking;
    };
    // Yaw 0 faces +y; the side line runs through the camera along x.
    const Case cases[] = {
        {0.0f, {0.0f, 0.0f, 50.0f}, 0.0f, 10.0f, true},
        {0.0f, {0.0f, 0.0f, 50.0f}, 0.0f, -10.0f, false},
        {0.0f, {0.0f, 0.0f, 50.0f}, 0.0f, 90000.0f, true}, // far ahead
        {0.0f, {0.0f, 0.0f, 50.0f}, 0.0f, 0.0f, true},     // on the side line: exactly 0
        {0.0f, {0.0f, 0.0f, 50.0f}, 5000.0f, -0.5f, false},
        {90.0f, {100.0f, 0.0f, 0.0f}, 90.0f, 5.0f, true}, // facing -x
        {90.0f, {100.0f, 0.0f, 0.0f}, 110.0f, 5.0f, false},
        {-90.0f, {0.0f, 0.0f, 0.0f}, 1.0f, -500.0f, true}, // facing +x
        {180.0f, {0.0f, 0.0f, 0.0f}, 3.0f, -1.0f, true},   // facing -y
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " at " << c.x << ", " << c.y);
        vitrel::core::CMatrix4<float> m;
        m.setRotationDegrees(vector3d<float>(0.0f, 0.0f, c.yaw));
        m.setTranslation(c.camera);
        EXPECT_EQ(CEnemySpawnPointComponent::IsInFrontOfCamera(m, c.x, c.y), c.looking);
    }
    // A camera looking straight down (gimbal lock): the heading comes from the second axis.
    vitrel::core::CMatrix4<float> down;
    down.setRotationDegrees(vector3d<float>(0.0f, 90.0f, 0.0f));
    EXPECT_TRUE(CEnemySpawnPointComponent::IsInFrontOfCamera(down, 0.0f, 1.0f));
    EXPECT_FALSE(CEnemySpawnPointComponent::IsInFrontOfCamera(down, 0.0f, -1.0f));
}

TEST_F(EnemySpawnPointTest, CheckpointRoundTripSkipsAnEnemyThatCannotBeRestored)
{
    lvc::SpawnLevelSetup setup = OnePoint(Record(0, 2, 0, {kA, kB}));
    Load(setup);
    Frames(2);
    ASSERT_EQ(Tracked(), 2);
    Enemy(0)->SetPosition(vector3d<float>(10.0f, 20.0f, 0.0f));
    Enemy(1)->SetPosition(vector3d<float>(-30.0f, 40.0f, 5.0f));
    const int secondTemplate = Enemy(1)->GetTemplateId();

    CMemoryStream stream(64);
    m_spawn->SaveSave(&stream);
    stream.WriteInt(0x5A5A1234); // the next block of the checkpoint
    std::vector<unsigned char> bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    // timer, spawned count, tracked count (int16 each), enabled flag.
    ASSERT_GE(bytes.size(), 11u);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 2);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[5], 2);
    EXPECT_EQ(bytes[6], 1);
    EXPECT_EQ(bytes[10], lvc::kSpawnZone);

    // The first enemy's zone id becomes one that no zone has, or its template one without a pool.
    struct Case
    {
        const char* what;
        std::size_t at;
        std::vector<unsigned char> patch;
    };
    const Case cases[] = {{"unknown zone", 7, {0, 0, 0, 99}}, {"template without a pool", 11, {0, 1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> patched = bytes;
        std::copy(c.patch.begin(), c.patch.end(), patched.begin() + static_cast<std::ptrdiff_t>(c.at));
        CMemoryStream load(patched.data(), static_cast<unsigned>(patched.size()), false);
        m_spawn->SaveLoad(&load);
        ASSERT_EQ(Tracked(), 1);
        CGameObject* restored = Enemy(0);
        EXPECT_EQ(restored->GetTemplateId(), secondTemplate);
        EXPECT_EQ(restored->GetPosition(), vector3d<float>(-30.0f, 40.0f, 5.0f));
        EXPECT_EQ(restored->GetZone(), m_zone);
        EXPECT_EQ(m_spawn->GetSpawnedCount(), 2);
        EXPECT_EQ(m_level->GetSpawnedEnemies(), 1) << "all despawned, one restored";
        EXPECT_FALSE(load.HasError());
        EXPECT_EQ(load.ReadInt(), 0x5A5A1234) << "the stream stays in step";
    }

    // Unchanged bytes restore both.
    CMemoryStream again(stream.GetBuffer(), static_cast<unsigned>(stream.GetSize()), false);
    m_spawn->SaveLoad(&again);
    EXPECT_EQ(Tracked(), 2);
    EXPECT_EQ(m_level->GetSpawnedEnemies(), 2);
    EXPECT_EQ(again.ReadInt(), 0x5A5A1234);
}

// A soldier killed after the checkpoint lies dead, his collision switched off by his death; the
// retry hands the same pooled body back for the saved living soldier, who must collide again as a
// freshly spawned one does.
TEST_F(EnemySpawnPointTest, ASoldierKilledAfterTheCheckpointComesBackWithHisCollision)
{
    lvc::SpawnLevelSetup setup = OnePoint(Record(0, 1, 0, {kA}));
    setup.soldierPools[0] = 1;
    Load(setup);
    CPool* pool = m_level->FindPool(kA);
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->GetFreeList().size(), 1u);
    CGameObject* body = pool->GetFreeList().front();
    lvc::CollisionMesh mesh;
    mesh.isStatic = false;
    mesh.Floor(-10, -10, 10, 10, 0, 1);
    const testsupport::GolBytes bytes = lvc::CollisionRecordBytes(mesh);
    CMemoryStream record(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
    auto* collision = new CCollisionComponent(body);
    collision->Load(&record);
    body->AddComponent(collision);

    Frames(2);
    ASSERT_EQ(Tracked(), 1);
    ASSERT_EQ(Enemy(0), body);
    ASSERT_TRUE(collision->GetCollisionEnabledFlag()) << "spawned with his collision";
    CMemoryStream saved(64);
    m_spawn->SaveSave(&saved);

    CDamage shot;
    shot.m_amount = 1000.0f;
    body->ReceiveDamage(shot);
    ASSERT_TRUE(body->IsDead());
    ASSERT_FALSE(collision->GetCollisionEnabledFlag()) << "the dead body no longer collides";

    CMemoryStream load(saved.GetBuffer(), static_cast<unsigned>(saved.GetSize()), false);
    m_spawn->SaveLoad(&load);
    ASSERT_EQ(Tracked(), 1);
    EXPECT_EQ(Enemy(0), body) << "the one pooled body comes back";
    EXPECT_FALSE(body->IsDead());
    EXPECT_TRUE(collision->GetCollisionEnabledFlag());
}

TEST_F(EnemySpawnPointTest, CheckpointCountersSaturateAndDamagedBlocksStopSafely)
{
    // The player stands on the spawn point, so the timer runs past the int16 range.
    EnemySpawnPointRecord record = Record(0, 1, 100000);
    record.minPlayerDistance = 100;
    Load(OnePoint(record), vector3d<float>(0.0f, 0.0f, 0.0f));
    Frames(400);
    ASSERT_EQ(m_spawn->GetSpawnTimer(), 40000);
    CMemoryStream stream(16);
    m_spawn->SaveSave(&stream);
    ASSERT_EQ(stream.GetSize(), 7);
    EXPECT_EQ(stream.GetBuffer()[0], 0x7F);
    EXPECT_EQ(stream.GetBuffer()[1], 0xFF);
    stream.SetPos(0);
    m_spawn->SaveLoad(&stream);
    EXPECT_EQ(m_spawn->GetSpawnTimer(), 32767);

    // Every cut of a block with one enemy, and a count that claims more than the block holds.
    Load(OnePoint(Record(0, 1, 0)));
    Frame();
    ASSERT_EQ(Tracked(), 1);
    CMemoryStream full(64);
    m_spawn->SaveSave(&full);
    std::vector<unsigned char> bytes(full.GetBuffer(), full.GetBuffer() + full.GetSize());
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        CMemoryStream part(bytes.data(), static_cast<unsigned>(cut), false);
        m_spawn->SaveLoad(&part);
        EXPECT_LE(Tracked(), 1) << cut;
    }
    bytes[5] = 40;
    CMemoryStream claims(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    m_spawn->SaveLoad(&claims);
    EXPECT_EQ(Tracked(), 1);
    EXPECT_EQ(m_level->GetSpawnedEnemies(), 1);
}

} // namespace
