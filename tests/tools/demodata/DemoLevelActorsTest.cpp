// The demo level loaded by the game's loading state from the demo set's archives, mounted as the
// start-up mounts them: the player, the soldiers and the civilian are made from the object
// library with their scenes, animations, automata and weapons, and nothing of the actors' files
// logs an error on the way.
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_Loading.h"
#include "app/LevelSystems.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/CCustomFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CCivilianAIComponent.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "game/script/StateAutomat.h"
#include "game/ui/menus/FlashManager.h"
#include "tests/engine/io/DiskFixture.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/actors/ActorIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/// An application on a null-driver device whose data folder holds the actors' and the level's
/// archives, mounted by the start-up's own steps.
class DemoLevelActorsTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        ASSERT_TRUE(demodata::WriteActors(m_dataFolder));
        ASSERT_TRUE(demodata::WriteLevel(m_dataFolder));
        m_savedHooks = vitrel::getDeviceHooks();
        m_savedShell = LEVEL_GetShellServices();
        vitrel::video::installDeviceHooks();
        vitrel::collada::installDeviceHooks();
        // The game's file system mounts its archives.
        vitrel::getDeviceHooks().createFileSystem = []() -> vitrel::io::IFileSystem*
        {
            vitrel::io::IFileSystem* fileSystem = new CCustomFileSystem();
            fileSystem->grab();
            return fileSystem;
        };
        m_device = vitrel::createDevice(vitrel::video::EDT_NULL, {1024, 600});
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->getFileSystem()->changeWorkingDirectoryTo(m_dataFolder.c_str()));
        m_savedDevice = g_device;
        g_device = m_device;
        m_app = Application::GetInstance();
        m_app->Init(m_device);
        g_app = m_app;
        APP_InstallLevelSystems();
        m_savedW = s_windowWidth;
        m_savedH = s_windowHeight;
        s_windowWidth = g_ScreenW = 1024;
        s_windowHeight = g_ScreenH = 600;
        m_app->m_frameMs = 33;
        // The level steps by the application's frame time, as the shell installs it.
        SLevelShellServices shell = LEVEL_GetShellServices();
        shell.getFrameTime = []() { return g_app ? g_app->m_frameMs : 0; };
        LEVEL_InstallShellServices(shell);
        // As the shell does at start-up: the automata are read through the game's file system.
        StateAutomat::SetFileSystem(m_device->getFileSystem().get());
        m_app->InitFromLogo2();
        m_app->InitFromLogo3();
        m_app->InitFromLogo4();
        m_app->InitFromLogo5();
    }

    void TearDown() override
    {
        if (m_app)
            m_app->ClearStateStack();
        StateAutomat::SetFileSystem(nullptr);
        FlashManager::GetInstance()->SetInternalState(2);
        FlashManager::GetInstance()->SetVisible(true);
        CLevel::SetLevelStringLookup(nullptr);
        ILevelSystems::Set(nullptr);
        LEVEL_InstallShellServices(m_savedShell);
        s_windowWidth = m_savedW;
        s_windowHeight = m_savedH;
        g_app = nullptr;
        Application::SelfDestroy();
        g_device = m_savedDevice;
        if (m_device)
            m_device->drop();
        vitrel::getDeviceHooks() = m_savedHooks;
        g_reGetState = false;
        DiskFixture::TearDown();
    }

    /// One frame of the game: the level's step, the global events flushed (the application does
    /// that as one of its updatables), then the level's picture, which moves the animations on.
    static void Frame(CLevel& level)
    {
        level.Update();
        if (GlobalEventManager::Singleton != nullptr)
            GlobalEventManager::Singleton->update(33.0f);
        level.Render();
    }

    /// Loads the demo level through the loading state; null when it did not load.
    CLevel* LoadLevel()
    {
        auto* loading = new GS_Loading();
        loading->m_levelFile = demodata::kMissionLevelFile;
        m_app->PushState(loading);
        for (int frame = 0; frame < 200 && !loading->m_bLoaded; ++frame)
            loading->Update();
        return loading->m_bLoaded ? CLevel::GetLevel() : nullptr;
    }

    /// Puts the player in the yard, between the soldiers, and keeps the yard active (no picture
    /// is drawn here to find the zones in view).
    static CZone* ToTheYard(CLevel& level)
    {
        CZonesManager* zones = level.GetZonesManager();
        CZone* yard = zones != nullptr ? zones->FindZone(demodata::kRoomBZone) : nullptr;
        CGameObject* player = level.GetPlayer();
        if (yard == nullptr || player == nullptr)
            return nullptr;
        player->SetPosition(vitrel::core::vector3df(1400.0f, 500.0f, 0.0f));
        player->ResetOldPosition();
        player->ChangeZone(yard);
        zones->TeleportInZone(yard);
        yard->RegisterActive();
        return yard;
    }

    /// The objects of template `id` in the level's zones.
    static std::vector<CGameObject*> ObjectsOf(CLevel& level, int id)
    {
        std::vector<CGameObject*> found;
        if (!level.GetZonesManager())
            return found;
        for (CZone* zone : level.GetZonesManager()->GetZones())
            for (CGameObject* object : zone->GetObjects())
                if (object != nullptr && object->GetTemplateId() == id)
                    found.push_back(object);
        return found;
    }

    vitrel::SDeviceHooks m_savedHooks;
    SLevelShellServices m_savedShell;
    vitrel::IDevice* m_device = nullptr;
    vitrel::IDevice* m_savedDevice = nullptr;
    Application* m_app = nullptr;
    int m_savedW = 0;
    int m_savedH = 0;
};

/// Whether a log line is about the actors' files or the components made from their templates.
bool NamesAnActorsFile(const std::string& line)
{
    for (const char* part : {"gol.bin",
                             ".graphml",
                             demodata::kSoldierAMesh,
                             demodata::kSoldierBMesh,
                             demodata::kCivilianMesh,
                             demodata::kPlayerMesh,
                             demodata::kPistolMesh,
                             demodata::kRifleMesh,
                             demodata::kSoldierWeaponMesh,
                             demodata::kAmmoBoxMesh,
                             demodata::kRiflePickupMesh,
                             demodata::kMaterialSets,
                             "CSoldierAIComponent",
                             "CCivilianAIComponent",
                             "PlayerComponent",
                             "player control",
                             "CWeapon",
                             "NPCAnimation",
                             "Body animation",
                             "Animation set",
                             "Animator set",
                             "CAnimationComponent",
                             "CHealthComponent",
                             "Object material set",
                             "CTargetable",
                             "CMotionComponent",
                             "CAwareness",
                             "StateAutomat",
                             "CPickable",
                             "CBullet"})
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

TEST_F(DemoLevelActorsTest, TheLevelMakesThePlayerAndTheCharactersFromTheLibrary)
{
    vitrel::test::LogCapture log;
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    for (int frame = 0; frame < 30; ++frame)
        Frame(*level);

    CGameObject* player = level->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_NE(dynamic_cast<PlayerComponent*>(player->GetComponent(PlayerComponent::kType)), nullptr);
    ASSERT_NE(player->GetSceneNode(), nullptr);
    // The arsenal holds the level's starting weapons, the pistol in hand.
    CWeaponManager* arsenal = level->GetWeaponManager();
    ASSERT_NE(arsenal, nullptr);
    EXPECT_EQ(arsenal->GetCurrentWeaponID(), demodata::kPistolTemplate);
    EXPECT_NE(arsenal->GetWeaponObjectFromID(demodata::kRifleTemplate), nullptr);

    for (int id : {demodata::kSoldierATemplate, demodata::kSoldierBTemplate})
    {
        SCOPED_TRACE(id);
        const std::vector<CGameObject*> soldiers = ObjectsOf(*level, id);
        ASSERT_EQ(soldiers.size(), 1u);
        auto* brain =
            dynamic_cast<CSoldierAIComponent*>(soldiers[0]->GetComponent(CSoldierAIComponent::kType));
        ASSERT_NE(brain, nullptr);
        EXPECT_NE(brain->weapon, nullptr);
        EXPECT_NE(soldiers[0]->GetSceneNode(), nullptr);
        EXPECT_NE(soldiers[0]->GetComponent(NPCAnimationComponent::kType), nullptr);
    }
    const std::vector<CGameObject*> civilians = ObjectsOf(*level, demodata::kCivilianTemplate);
    ASSERT_EQ(civilians.size(), 1u);
    EXPECT_NE(civilians[0]->GetComponent(CCivilianAIComponent::kType), nullptr);

    for (const vitrel::test::LogCapture::SEntry& entry : log.entries)
        if (entry.level >= vitrel::ELL_WARNING)
            EXPECT_FALSE(NamesAnActorsFile(entry.text)) << entry.text;
}

TEST_F(DemoLevelActorsTest, SoldiersFireOneRoundASecondAtThePlayerInSight)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(ToTheYard(*level), nullptr);
    auto* health = dynamic_cast<CHealthComponent*>(level->GetPlayer()->m_healthComponent);
    ASSERT_NE(health, nullptr);
    const float before = health->GetHealth();
    // 300 frames of 33 ms: 9.9 s. A soldier fires on seeing the player, then once the second
    // after each round has passed, which the 33 ms steps make every 32nd frame (1056 ms): 10
    // rounds when it sees the player at once, 9 when it takes up to 12 frames to.
    for (int frame = 0; frame < 300; ++frame)
        Frame(*level);
    // Some of the rounds hit: the player's hit bodies stand where the player does.
    EXPECT_LT(health->GetHealth(), before);
    for (int id : {demodata::kSoldierATemplate, demodata::kSoldierBTemplate})
        for (CGameObject* soldier : ObjectsOf(*level, id))
        {
            SCOPED_TRACE(id);
            auto* brain =
                dynamic_cast<CSoldierAIComponent*>(soldier->GetComponent(CSoldierAIComponent::kType));
            ASSERT_NE(brain, nullptr);
            ASSERT_NE(brain->GetAutomat(), nullptr);
            EXPECT_GT(brain->GetAutomat()->GetStateId(brain->GetAutomat()->GetCurrentState()), 0);
            ASSERT_NE(brain->weapon, nullptr);
            const int fired = 12 - brain->weapon->clipAmmo;
            EXPECT_GE(fired, 9);
            EXPECT_LE(fired, 10);
        }
}

TEST_F(DemoLevelActorsTest, PistolRoundsAtASoldiersChestKillHim)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    CZone* yard = ToTheYard(*level);
    ASSERT_NE(yard, nullptr);
    CGameObject* player = level->GetPlayer();
    const std::vector<CGameObject*> soldiers = ObjectsOf(*level, demodata::kSoldierATemplate);
    ASSERT_EQ(soldiers.size(), 1u);
    CGameObject* soldier = soldiers[0];
    auto* health = dynamic_cast<CHealthComponent*>(soldier->m_healthComponent);
    ASSERT_NE(health, nullptr);
    CWeaponComponent* pistol = level->GetWeaponManager()->GetCurrentWeaponComponent();
    ASSERT_NE(pistol, nullptr);
    Frame(*level);
    const float before = health->GetHealth();
    // Rounds from the player's eyes at the soldier's chest, a few frames apart.
    int rounds = 0;
    for (; rounds < 12 && !soldier->IsDead(); ++rounds)
    {
        pistol->wielder = player;
        const vitrel::core::vector3df eye =
            player->GetPosition() + vitrel::core::vector3df(0.0f, 0.0f, 160.0f);
        const vitrel::core::vector3df chest =
            soldier->GetPosition() + vitrel::core::vector3df(0.0f, 0.0f, 125.0f);
        pistol->Shoot(vitrel::core::line3df(eye, eye + (chest - eye) * 3.0f), yard);
        for (int frame = 0; frame < 5; ++frame)
            Frame(*level);
    }
    // 100 health, 25 to 35 a round at the chest: the third or the fourth round kills. A round that
    // strays (one in ten, by up to 1 degree) still meets the chest at this distance.
    EXPECT_TRUE(soldier->IsDead());
    EXPECT_LE(health->GetHealth(), 0.0f);
    EXPECT_GE(rounds, 3);
    EXPECT_LE(rounds, 4);
}

} // namespace
