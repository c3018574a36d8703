// The level area of the demo data set, read back by the game's own readers: the archives mounted
// by the game's file system, the level files loaded record by record into zones, portals, spawn
// points, waypoints and objects with the level's object templates.
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SAnimation.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/CCustomFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "game/combat/CNavMesh.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CTriggerComponent.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelComponents.h"
#include "game/level/LevelInfo.h"
#include "game/objects/CComponentTrigger.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GameText.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/tools/demodata/TempFolder.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/level/DemoLevelLayout.h"
#include "tools/demodata/level/MultiplayerLevel.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/qvapack/CQvaPacker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using demodata_test::TempFolder;
using vitrel::test::LogCapture;
namespace dd = demodata;

int English()
{
    return ELANG_EN;
}

/// Writes the level area into a folder, mounts its archives as the game does, and adds an object
/// library of the level's own templates and, for the actors area's templates it places, stand-ins
/// whose level record is the placement only (as the real ones are).
class DemoLevelDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.path().empty());
        ASSERT_TRUE(dd::WriteLevel(m_folder.path()));
        testsupport::GolLibraryWriter library;
        for (const testsupport::GolTemplate& entry : dd::LevelTemplates())
            library.Add(entry);
        testsupport::GolComponent placement;
        placement.type = 0;
        placement.fixed = false;
        placement.record = lvc::HeadBytes(lvc::Head());
        for (std::int32_t id : {dd::kSoldierATemplate, dd::kSoldierBTemplate, dd::kCivilianTemplate,
                                dd::kPistolAmmoTemplate, dd::kRifleAmmoTemplate, dd::kRiflePickupTemplate})
            library.Add(testsupport::GolTemplate{id, "stand_in", {}, {placement}});
        const std::vector<std::uint8_t> gol = library.Write();
        CQvaPacker entities;
        entities.addFile("gol.bin", std::string(gol.begin(), gol.end()));
        std::string error;
        ASSERT_TRUE(entities.writeFile(m_folder.file("entities.qva"), error)) << error;

        // The file system's working folder is the process's: it is put back before the temporary
        // folder goes, so that the tests after this one still have a working directory.
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousDirectory = cwd;
        m_fileSystem.reset(new CCustomFileSystem());
        ASSERT_TRUE(m_fileSystem->changeWorkingDirectoryTo(m_folder.path().c_str()));
        for (const char* archive :
             {dd::kLevelsArchive, dd::kMissionLocationArchive, dd::kMenuLocationArchive, "entities.qva"})
            ASSERT_TRUE(m_fileSystem->addCustomPakArchive(archive, true, true)) << archive;
        m_objects = std::make_unique<CGameObjectManager>(m_fileSystem.get());
        SetGameLanguageSource(&English);
        LEVEL_RegisterComponents();
    }
    void TearDown() override
    {
        SetGameLanguageSource(nullptr);
        if (!m_previousDirectory.empty())
        {
            EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
        }
    }

    /// Loads `file` as the loading state does; the number of records, or -1.
    int Load(CLevel& level, const char* file)
    {
        level.SetLoadingSources(m_fileSystem.get(), m_objects.get());
        const int records = level.InitLoading(file);
        for (int steps = 0; steps < 1000 && level.LoadStep() != 0; ++steps)
        {
        }
        for (CZone* zone : level.GetZonesManager()->GetZones())
            zone->UpdateAddRemoveLists();
        return records;
    }

    /// The messages logged at `least` or above. The null driver's passes bind no uniforms, so it
    /// reports the colour parameter of every effect it finalizes as unused: those lines are the
    /// driver's, not the data's, and are left out.
    static std::vector<std::string> Problems(const LogCapture& log,
                                             vitrel::ELOG_LEVEL least = vitrel::ELL_WARNING)
    {
        std::vector<std::string> problems;
        for (const LogCapture::SEntry& entry : log.entries)
            if (entry.level >= least &&
                entry.text.find("unused parameter: DiffuseColor") == std::string::npos)
                problems.push_back(entry.text);
        return problems;
    }

    /// The problems a level load logged, less the skipped pool entries of the pooled bullet,
    /// effect and dropped-weapon templates: this fixture's library holds the level's own objects
    /// only, and those templates live in the actors' library.
    static std::vector<std::string> ProblemsBesidesActorPools(const LogCapture& log)
    {
        const std::string droppedWeapon =
            "level pools: no library object " + std::to_string(dd::kMatchPrimaryPickupTemplate) + ";";
        std::vector<std::string> problems = Problems(log);
        problems.erase(std::remove_if(problems.begin(), problems.end(),
                                      [&](const std::string& p) {
                                          return p.rfind("level pools: no library object 9", 0) == 0 ||
                                                 p.rfind(droppedWeapon, 0) == 0;
                                      }),
                       problems.end());
        return problems;
    }

    TempFolder m_folder;
    std::string m_previousDirectory;
    boost::intrusive_ptr<CCustomFileSystem> m_fileSystem;
    std::unique_ptr<CGameObjectManager> m_objects;
};

TEST_F(DemoLevelDataTest, ArchivesServeTheLevelFilesAndTheirScenes)
{
    const char* const files[] = {dd::kMissionLevelFile, dd::kSecondLevelFile, dd::kMenuLevelFile,
                                 dd::kRoomAScene,       dd::kRoomBScene,      dd::kSkyScene,
                                 dd::kDoorScene,        dd::kBarrelScene,     dd::kMenuRoomScene,
                                 dd::kMenuSkyScene};
    for (const char* file : files)
        EXPECT_TRUE(m_fileSystem->existFile(file)) << file;
    // The library reads every template the level area offers.
    LogCapture log;
    EXPECT_TRUE(m_objects->Load());
    EXPECT_EQ(Problems(log), std::vector<std::string>());
    for (std::int32_t id :
         {dd::kDoorTemplate, dd::kCollisionTemplate, dd::kSceneryTemplate, dd::kBarrelTemplate,
          dd::kTriggerTemplate, dd::kObjectiveTemplate, dd::kLightTemplate})
        EXPECT_EQ(m_objects->GetTemplates().count(id), 1u) << id;
}

/// The union of the boxes of `node`'s tree, in world space.
void AddBoxes(vitrel::scene::ISceneNode* node, vitrel::core::aabbox3d<float>& box, bool& any)
{
    node->updateAbsolutePosition(false);
    const vitrel::core::aabbox3d<float> own = node->getTransformedBoundingBox();
    if (!own.isEmpty())
    {
        if (any)
            box.addInternalBox(own);
        else
            box = own;
        any = true;
    }
    for (auto it = node->getChildren().begin(); it != node->getChildren().end(); ++it)
        AddBoxes(const_cast<vitrel::scene::ISceneNode*>(&*it), box, any);
}

TEST_F(DemoLevelDataTest, SceneFilesBuildScenesWhereThePlanPutsThem)
{
    vitrel::SDeviceHooks saved = vitrel::getDeviceHooks();
    vitrel::video::installDeviceHooks();
    vitrel::IDevice* device = vitrel::createDevice(vitrel::video::EDT_NULL, {1024, 600});
    ASSERT_NE(device, nullptr);
    auto* fileSystem = dynamic_cast<CCustomFileSystem*>(device->getFileSystem().get());
    ASSERT_NE(fileSystem, nullptr);
    ASSERT_TRUE(fileSystem->changeWorkingDirectoryTo(m_folder.path().c_str()));
    for (const char* archive : {dd::kLevelsArchive, dd::kMissionLocationArchive, dd::kMenuLocationArchive})
        ASSERT_TRUE(fileSystem->addCustomPakArchive(archive, true, true));
    auto* cache = new vitrel::collada::CResFileManager(device);

    // Z is up; the rooms stand on the floor at z = 0, the props on their own origin.
    struct Case
    {
        const char* file;
        vitrel::core::aabbox3d<float> box;
    };
    const float s = dd::kRoomSize;
    const Case cases[] = {
        {dd::kRoomAScene, {0, 0, 0, s, s, dd::kWallHeight}},
        // The yard's face of the shared wall, and the doorway's sides, stand off x = s.
        {dd::kRoomBScene, {s - dd::kSharedWallHalfThickness, 0, 0, 2 * s, s, dd::kWallHeight}},
        {dd::kDoorScene, {-5, -100, 0, 5, 100, dd::kDoorwayHeight}},
        {dd::kBarrelScene, {-25, -25, 0, 25, 25, 90}},
        {dd::kSkyScene, {-300, -300, -300, 300, 300, 300}},
        {dd::kMenuRoomScene, {-500, -500, 0, 500, 500, dd::kWallHeight}},
        {dd::kMenuSkyScene, {-300, -300, -300, 300, 300, 300}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        LogCapture log;
        vitrel::collada::CRootSceneNode* root =
            vitrel::collada::CColladaDatabase::constructScene(device->getVideoDriver(), c.file, nullptr);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Problems(log), std::vector<std::string>());
        vitrel::core::aabbox3d<float> box;
        bool any = false;
        AddBoxes(root, box, any);
        EXPECT_TRUE(any);
        EXPECT_EQ(box.MinEdge, c.box.MinEdge);
        EXPECT_EQ(box.MaxEdge, c.box.MaxEdge);
        root->drop();
    }

    // The door swings by the clips its records name: open, then close, one after the other.
    {
        vitrel::collada::CColladaDatabase door(dd::kDoorScene,
                                               &vitrel::collada::CColladaDatabase::DefaultFactory);
        ASSERT_NE(door.getRoot(), nullptr);
        struct Clip
        {
            const char* name;
            std::int32_t start, end;
        };
        for (const Clip& clip : {Clip{dd::kDoorOpenClip, 0, dd::kDoorClipMs},
                                 Clip{dd::kDoorCloseClip, dd::kDoorClipMs + 1, 2 * dd::kDoorClipMs + 1}})
        {
            const vitrel::collada::SAnimationClip* found = door.getAnimationClip(clip.name);
            ASSERT_NE(found, nullptr) << clip.name;
            EXPECT_EQ(found->Start, clip.start) << clip.name;
            EXPECT_EQ(found->End, clip.end) << clip.name;
        }
    }

    cache->drop();
    device->drop();
    vitrel::getDeviceHooks() = saved;
}

// The campaign goes on: the level table's first two files are the demo set's two levels, and
// the second loads as the first does, under its own name, with the yard's soldiers and its exit.
TEST_F(DemoLevelDataTest, SecondLevelIsTheCampaignsNextFileAndLoadsWithoutComplaint)
{
    EXPECT_STREQ(GetLevelInfoSP(0)->fileName, dd::kMissionLevelFile);
    EXPECT_STREQ(GetLevelInfoSP(1)->fileName, dd::kSecondLevelFile);
    EXPECT_STREQ(dd::kSecondLevelFile, "pu_mission.lvc");

    LogCapture log;
    CLevel level;
    EXPECT_GT(Load(level, dd::kSecondLevelFile), 0);
    EXPECT_EQ(ProblemsBesidesActorPools(log), std::vector<std::string>());
    const CComponentLevelProperties* properties = level.GetLevelProperties();
    ASSERT_NE(properties, nullptr);
    CZonesManager* zones = level.GetZonesManager();
    ASSERT_EQ(zones->GetZones().size(), 2u);
    CZone* yard = zones->FindZone(dd::kRoomBZone);
    ASSERT_NE(yard, nullptr);
    for (std::int32_t id : {dd::kSoldierAId, dd::kSoldierBId, dd::kExitTriggerId})
        EXPECT_NE(yard->FindObject(id), nullptr) << id;
}

TEST_F(DemoLevelDataTest, MultiplayerMapIsTheCreateScreensFirstMapWithSixSpawnPointsATeam)
{
    // The create screen offers the table's second row first; its string pack is the second
    // campaign level's, and the loading state asks for "loadingMP02.tga".
    ASSERT_NE(GetLevelInfoMP(1), nullptr);
    EXPECT_STREQ(GetLevelInfoMP(1)->fileName, dd::kMultiplayerLevelFile);
    EXPECT_STREQ(GetLevelInfoMP(1)->stringPack, GetLevelInfoSP(1)->stringPack);
    EXPECT_STREQ(dd::kMultiplayerLoadingPicture, "loadingMP02.pvr");

    LogCapture log;
    CLevel level;
    EXPECT_GT(Load(level, dd::kMultiplayerLevelFile), 0);
    EXPECT_EQ(ProblemsBesidesActorPools(log), std::vector<std::string>());
    CZonesManager* zones = level.GetZonesManager();
    ASSERT_EQ(zones->GetZones().size(), 2u);
    // Team 1 (the cops) starts in room A facing the open doorway, team 2 in the yard facing back;
    // every point stands inside its room, clear of the walls.
    struct Case
    {
        std::int32_t zone;
        bool cops;
        std::int32_t firstId;
        float minX, maxX;
    };
    const Case cases[] = {{dd::kRoomAZone, true, dd::kFirstCopsSpawnPoint, 100.0f, 900.0f},
                          {dd::kRoomBZone, false, dd::kFirstGangSpawnPoint, 1100.0f, 1900.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zone);
        CZone* zone = zones->FindZone(c.zone);
        ASSERT_NE(zone, nullptr);
        ASSERT_EQ(zone->GetSpawnPoints().size(), 6u);
        std::set<std::int32_t> ids;
        for (CSpawnPointObject* point : zone->GetSpawnPoints())
        {
            ids.insert(point->GetId());
            EXPECT_EQ(point->IsForCops(), c.cops) << point->GetId();
            const auto at = point->GetPosition();
            EXPECT_GE(at.X, c.minX);
            EXPECT_LE(at.X, c.maxX);
            EXPECT_GE(at.Y, 100.0f);
            EXPECT_LE(at.Y, 900.0f);
        }
        EXPECT_EQ(ids, (std::set<std::int32_t>{c.firstId, c.firstId + 1, c.firstId + 2, c.firstId + 3,
                                               c.firstId + 4, c.firstId + 5}));
    }
    // The doorway is open: a portal joins the rooms and no door stands in it.
    EXPECT_EQ(level.FindObjectInRooms(dd::kDoorId), nullptr);
}

TEST_F(DemoLevelDataTest, MissionLevelLoadsItsRoomsDoorAndObjectsWithoutComplaint)
{
    LogCapture log;
    CLevel level;
    EXPECT_GT(Load(level, dd::kMissionLevelFile), 0);
    EXPECT_EQ(ProblemsBesidesActorPools(log), std::vector<std::string>());

    const CComponentLevelProperties* properties = level.GetLevelProperties();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->m_startingWeapons, (std::vector<int>{dd::kPistolTemplate, dd::kRifleTemplate}));
    ASSERT_NE(properties->GetStartingAmmunition(), nullptr);
    const auto& ammo = properties->GetStartingAmmunition()->m_categories;
    ASSERT_EQ(ammo.size(), 2u);
    EXPECT_EQ(ammo[0].m_category, dd::kPistolBulletCategory);
    EXPECT_EQ(ammo[0].m_amount, 36);
    EXPECT_EQ(ammo[1].m_category, dd::kRifleBulletCategory);
    EXPECT_EQ(ammo[1].m_amount, 60);
    ASSERT_EQ(level.GetSkyBoxes().size(), 1u);
    EXPECT_EQ(level.GetSkyBoxes()[0].first, dd::kSkyBoxId);

    CZonesManager* zones = level.GetZonesManager();
    ASSERT_EQ(zones->GetZones().size(), 2u);
    CZone* roomA = zones->FindZone(dd::kRoomAZone);
    CZone* roomB = zones->FindZone(dd::kRoomBZone);
    ASSERT_TRUE(roomA && roomB);
    ASSERT_EQ(zones->GetPortals().size(), 1u);
    const CZonePortal* portal = zones->GetPortals()[0];
    EXPECT_EQ(portal->GetId(), dd::kDoorPortal);
    EXPECT_EQ(portal->GetZoneId1(), dd::kRoomAZone);
    EXPECT_EQ(portal->GetZoneId2(), dd::kRoomBZone);

    // The door stands in the portal, so both zones share it. Its panel carries its own collision,
    // which follows the panel's node as it swings.
    ASSERT_EQ(zones->GetGlobalObjects().size(), 1u);
    CGameObject* door = zones->GetGlobalObjects()[0];
    EXPECT_EQ(door->GetId(), dd::kDoorId);
    EXPECT_EQ(CZonesManager::DoorPortalId(door, m_objects.get()), dd::kDoorPortal);
    ASSERT_NE(door->GetComponent(43), nullptr);
    auto* panel = dynamic_cast<CCollisionComponent*>(door->GetComponent(14));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsStatic());
    EXPECT_EQ(panel->GetWorldTriangles().size(), 12u);

    // Which objects each room holds.
    struct Placed
    {
        CZone* zone;
        std::int32_t id;
        std::int32_t templateId;
    };
    const Placed placed[] = {
        {roomA, dd::kRoomASceneryId, dd::kSceneryTemplate},
        {roomA, dd::kRoomACollisionId, dd::kCollisionTemplate},
        {roomA, dd::kPistolAmmoId, dd::kPistolAmmoTemplate},
        {roomA, dd::kBarrelId, dd::kBarrelTemplate},
        {roomA, dd::kRoomALightId, dd::kLightTemplate},
        {roomA, dd::kHintTriggerId, dd::kTriggerTemplate},
        {roomB, dd::kRoomBSceneryId, dd::kSceneryTemplate},
        {roomB, dd::kRoomBCollisionId, dd::kCollisionTemplate},
        {roomB, dd::kSoldierAId, dd::kSoldierATemplate},
        {roomB, dd::kSoldierBId, dd::kSoldierBTemplate},
        {roomB, dd::kCivilianId, dd::kCivilianTemplate},
        {roomB, dd::kRiflePickupId, dd::kRiflePickupTemplate},
        {roomB, dd::kRifleAmmoId, dd::kRifleAmmoTemplate},
        {roomB, dd::kRoomBLightId, dd::kLightTemplate},
        {roomB, dd::kObjectiveId, dd::kObjectiveTemplate},
        {roomB, dd::kExitTriggerId, dd::kTriggerTemplate},
    };
    for (const Placed& p : placed)
    {
        CGameObject* object = p.zone->FindObject(p.id);
        ASSERT_NE(object, nullptr) << p.id;
        EXPECT_EQ(object->GetTemplateId(), p.templateId) << p.id;
    }
    // Soldiers stand in the yard, east of the door.
    EXPECT_GT(roomB->FindObject(dd::kSoldierAId)->GetPosition().X, dd::kRoomSize);

    // The triggers carry the handlers of the committed Lua inputs, named by their own ids.
    for (std::int32_t id : {dd::kHintTriggerId, dd::kExitTriggerId})
    {
        CGameObject* object = (id == dd::kHintTriggerId ? roomA : roomB)->FindObject(id);
        auto* trigger = dynamic_cast<CTriggerComponent*>(object->GetComponent(CTriggerComponent::Id));
        ASSERT_TRUE(trigger && trigger->GetRecord()) << id;
        const std::string handler = "function Obj" + std::to_string(id) + "_OnEnter()";
        EXPECT_NE(std::string(trigger->GetRecord()->m_script.c_str()).find(handler), std::string::npos) << id;
        EXPECT_EQ(object->GetPosition(), trigger->GetRecord()->m_position);
    }
    const std::string exitScript =
        dynamic_cast<CTriggerComponent*>(
            roomB->FindObject(dd::kExitTriggerId)->GetComponent(CTriggerComponent::Id))
            ->GetRecord()
            ->m_script.c_str();
    EXPECT_NE(exitScript.find("EndLevel(true)"), std::string::npos);

    // The start and the checkpoint lie in room A, facing the door; the patrol in the yard closes
    // its loop.
    ASSERT_EQ(roomA->GetSpawnPoints().size(), 2u);
    EXPECT_EQ(level.GetLevelStartSpawnPointId(), dd::kStartSpawnPoint);
    // The start's script holds the music handlers of both spawn points.
    const std::string startScript = roomA->GetSpawnPoints()[0]->GetRecord().m_script;
    for (const char* handler : {"function Obj100_OnEnter()", "function Obj101_OnEnter()"})
        EXPECT_NE(startScript.find(handler), std::string::npos) << handler;
    for (CSpawnPointObject* point : roomA->GetSpawnPoints())
    {
        point->Init(roomA);
        EXPECT_NEAR(point->GetFront().X, 1.0f, 1e-5f);
        EXPECT_NEAR(point->GetFront().Y, 0.0f, 1e-5f);
    }
    ASSERT_EQ(roomB->GetWayPoints().size(), 4u);
    // Each room walks on a mesh of 10 × 10 cells of two triangles.
    for (CZone* zone : {roomA, roomB})
    {
        ASSERT_NE(zone->GetNavMesh(), nullptr);
        EXPECT_EQ(zone->GetNavMesh()->GetTriangleCount(), 200);
    }
}

TEST_F(DemoLevelDataTest, RoomsCollisionFacesInwardAroundTheDoorway)
{
    CLevel level;
    ASSERT_GT(Load(level, dd::kMissionLevelFile), 0);
    ASSERT_EQ(CLevel::GetLevel(), &level);
    CZone* roomA = level.GetZonesManager()->FindZone(dd::kRoomAZone);
    CZone* roomB = level.GetZonesManager()->FindZone(dd::kRoomBZone);
    ASSERT_TRUE(roomA && roomB);
    for (CZone* zone : {roomA, roomB})
        for (CGameObject* object : zone->GetObjects())
            if (IComponent* collision = object->GetComponent(14))
                collision->Init();

    // Rays cast from inside a room, back faces culled: a wall or floor facing away would be missed.
    using vector3df = vitrel::core::vector3d<float>;
    struct Ray
    {
        const char* what;
        CZone* zone;
        vector3df start, end;
        bool hits;
        vector3df at;
    };
    const float s = dd::kRoomSize;
    const Ray rays[] = {
        {"floor under the start", roomA, {250, 500, 100}, {250, 500, -100}, true, {250, 500, 0}},
        // The door's panel shuts the doorway with a collision of its own (the door object's).
        {"doorway in room A's east wall", roomA, {500, 500, 100}, {1500, 500, 100}, false, {1500, 500, 100}},
        {"wall beside the doorway", roomA, {500, 200, 100}, {1500, 200, 100}, true, {s, 200, 100}},
        {"lintel over the doorway", roomA, {500, 500, 350}, {1500, 500, 350}, true, {s, 500, 350}},
        {"west wall of room A", roomA, {500, 800, 100}, {-500, 800, 100}, true, {0, 800, 100}},
        {"north wall of the yard", roomB, {1500, 500, 100}, {1500, 1500, 100}, true, {1500, s, 100}},
        {"east wall of the yard", roomB, {1500, 500, 100}, {2500, 500, 100}, true, {2 * s, 500, 100}},
        {"floor of the yard", roomB, {1850, 500, 100}, {1850, 500, -100}, true, {1850, 500, 0}},
        {"up into the open sky", roomA, {500, 500, 100}, {500, 500, 1000}, false, {500, 500, 1000}},
    };
    for (const Ray& ray : rays)
    {
        SCOPED_TRACE(ray.what);
        vector3df point;
        vitrel::core::triangle3d<float> triangle;
        ECollisionTypes type = ECT_NotSet;
        const bool hit = level.GetCollisionManager()->CollideRayWithZone(
            ray.start, ray.end, point, triangle, type, false, ray.zone->GetCollisionZoneIndex(), true);
        EXPECT_EQ(hit, ray.hits);
        EXPECT_NEAR(point.X, ray.at.X, 0.01f);
        EXPECT_NEAR(point.Y, ray.at.Y, 0.01f);
        EXPECT_NEAR(point.Z, ray.at.Z, 0.01f);
        if (ray.hits)
        {
            EXPECT_EQ(type, ECT_Rock);
        }
    }
}

TEST_F(DemoLevelDataTest, MissionLevelLoadsWithTheActorsAreasObjectLibrary)
{
    // The real library: this area's templates and the actors area's, in one "gol.bin". The
    // characters' scenes and clips are opened through the engine's resource cache, which reads the
    // device's file system: every archive is mounted there, as the start-up mounts them.
    TempFolder folder;
    ASSERT_TRUE(dd::WriteLevel(folder.path()));
    ASSERT_TRUE(dd::WriteActors(folder.path()));
    vitrel::SDeviceHooks saved = vitrel::getDeviceHooks();
    vitrel::video::installDeviceHooks();
    vitrel::IDevice* device = vitrel::createDevice(vitrel::video::EDT_NULL, {1024, 600});
    ASSERT_NE(device, nullptr);
    auto* fileSystem = dynamic_cast<CCustomFileSystem*>(device->getFileSystem().get());
    ASSERT_NE(fileSystem, nullptr);
    ASSERT_TRUE(fileSystem->changeWorkingDirectoryTo(folder.path().c_str()));
    for (const char* archive : {dd::kMissionLocationArchive, "weapons.qva", dd::kLevelsArchive, "actors.qva",
                                "entities.qva", "automat.qva"})
        ASSERT_TRUE(fileSystem->addCustomPakArchive(archive, true, true)) << archive;
    auto* cache = new vitrel::collada::CResFileManager(device);
    {
        LogCapture log;
        CGameObjectManager objects(fileSystem);
        CLevel level;
        level.SetLoadingSources(fileSystem, &objects);
        EXPECT_GT(level.InitLoading(dd::kMissionLevelFile), 0);
        for (int steps = 0; steps < 1000 && level.LoadStep() != 0; ++steps)
        {
        }
        EXPECT_EQ(Problems(log), std::vector<std::string>());
        std::size_t placed = 0;
        for (CZone* zone : level.GetZonesManager()->GetZones())
        {
            zone->UpdateAddRemoveLists();
            placed += zone->GetObjects().size();
        }
        // Room A: scenery, collision, ammunition, barrel, light, hint trigger; room B: scenery,
        // collision, two soldiers, civilian, rifle, ammunition, light, objective, exit trigger. The
        // door, with its panel's collision, is the zones manager's.
        EXPECT_EQ(placed, 16u);
        EXPECT_EQ(level.GetZonesManager()->GetGlobalObjects().size(), 1u);
    }
    cache->drop();
    device->drop();
    vitrel::getDeviceHooks() = saved;
}

TEST_F(DemoLevelDataTest, MenuLevelLoadsItsRoomSkyAndStart)
{
    LogCapture log;
    CLevel level(true);
    EXPECT_GT(Load(level, dd::kMenuLevelFile), 0);
    EXPECT_EQ(Problems(log), std::vector<std::string>());
    ASSERT_EQ(level.GetZonesManager()->GetZones().size(), 1u);
    CZone* zone = level.GetZonesManager()->GetZones()[0];
    ASSERT_NE(zone->FindObject(dd::kRoomASceneryId), nullptr);
    EXPECT_EQ(level.GetLevelStartSpawnPointId(), dd::kStartSpawnPoint);
    ASSERT_EQ(level.GetSkyBoxes().size(), 1u);
}

} // namespace
