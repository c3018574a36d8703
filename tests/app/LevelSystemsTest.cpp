#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_Loading.h"
#include "app/HealthServices.h"
#include "app/LevelSystems.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "game/combat/CAIController.h"
#include "game/combat/CAIGroup.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/PickupManager.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelLoadingServices.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/TrackingLog.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHealthServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/ShopShellServices.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "tools/strpack/CStringPackWriter.h"

#include "../engine/io/DiskFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

/// The application's side of the level installed over an application on a null-driver device
/// whose data folder is temporary.
class LevelSystemsTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        m_savedHooks = vitrel::getDeviceHooks();
        m_savedShell = LEVEL_GetShellServices();
        m_savedLevelSystems = ILevelSystems::Get();
        vitrel::video::installDeviceHooks();
        vitrel::collada::installDeviceHooks();
        m_device =
            vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->getFileSystem()->changeWorkingDirectoryTo(m_dataFolder.c_str()));
        m_app = Application::GetInstance();
        m_app->Init(m_device);
        g_app = m_app;
        APP_InstallLevelSystems();
    }
    void TearDown() override
    {
        // The loading states the cases start hide the Flash UI and move it between its in-game
        // and idle states; it is left idle and shown, as the cases after find it.
        if (m_app)
            m_app->ClearStateStack();
        FlashManager::GetInstance()->SetInternalState(2);
        FlashManager::GetInstance()->SetVisible(true);
        CLevel::SetLevelStringLookup(nullptr);
        ILevelSystems::Set(m_savedLevelSystems);
        LEVEL_InstallShellServices(m_savedShell);
        g_app = nullptr;
        Application::SelfDestroy();
        if (m_device)
            m_device->drop();
        vitrel::getDeviceHooks() = m_savedHooks;
        DiskFixture::TearDown();
    }

    vitrel::SDeviceHooks m_savedHooks;
    SLevelShellServices m_savedShell;
    ILevelSystems* m_savedLevelSystems = nullptr;
    vitrel::IDevice* m_device = nullptr;
    Application* m_app = nullptr;
};

TEST_F(LevelSystemsTest, LevelMessagesComeFromTheLevelsPackAndTheGamesPackStaysCurrent)
{
    CStringPackWriter writer;
    writer.add("STR_GO", "Go", "vo_go");
    writer.add("STR_OBJECTIVE", "Reach the roof");
    std::string error;
    ASSERT_TRUE(writer.writeFiles(m_dataFolder + "/LEVEL01", "_EN", error)) << error;
    m_app->m_language = 0;
    m_app->SetCurrentStrings(m_app->GetLevelStrings());
    ASSERT_TRUE(m_app->LoadStrings("LEVEL01"));
    m_app->SetCurrentStrings(m_app->GetMainStrings());

    CLevel level;
    // The objective is the level pack's entry; the main pack is current again afterwards.
    level.ShowMessageEx("STR_OBJECTIVE", 1000, false, true);
    EXPECT_EQ(level.GetObjectiveMessageId(), 1);
    EXPECT_EQ(level.GetTextHintTimer(), 1000);
    EXPECT_EQ(m_app->GetCurrentStrings(), m_app->GetMainStrings());

    level.ShowMessage("STR_GO", 500, {}, false);
    EXPECT_EQ(std::string(level.GetSpokenMessageLabel().c_str()), "vo_go");
    EXPECT_EQ(level.GetDialogTimer(), 500);

    // A name the level's pack lacks clears the objective, and still leaves the main pack current.
    level.ShowMessageEx("STR_MISSING", 1000, false, false);
    EXPECT_EQ(level.GetObjectiveMessageId(), -1);
    EXPECT_EQ(m_app->GetCurrentStrings(), m_app->GetMainStrings());
}

TEST_F(LevelSystemsTest, TheNextLevelIsUnlockedAndMadeCurrentAndQuittingResetsTheFrontEnd)
{
    CGameProgress progress;
    CGameSettings settings;
    progress.m_iZoneGroup = 2;
    progress.m_iCurrentLevel = 3;
    progress.m_levelUnlocked[4] = 0;

    CArmorManager* armour = progress.GetUpgradesManager()->GetArmorManager();
    armour->SetArmorCount(0, 1);
    armour->SetArmorCount(1, 1);

    LEVEL_StartSinglePlayerLevel(4, "us_level_005.lvc");
    // The level starts in the best armour owned, which the player's health then spends.
    EXPECT_EQ(armour->GetActiveArmorType(), 1);
    IHealthServices* const savedHealth = IHealthServices::Get();
    APP_InstallHealthServices();
    IHealthServices* health = IHealthServices::Get();
    EXPECT_TRUE(health->IsArmorActive());
    health->DecreaseArmor(30.0f);
    EXPECT_FALSE(health->IsArmorActive());
    EXPECT_EQ(armour->GetArmorCount(1), 0);
    EXPECT_EQ(armour->GetArmorCount(0), 1);
    IHealthServices::Set(savedHealth);
    EXPECT_EQ(progress.m_iCurrentLevel, 4);
    EXPECT_EQ(progress.m_levelUnlocked[4], 1);
    EXPECT_EQ(progress.m_iZoneGroup, 0);
    EXPECT_EQ(LEVEL_GetProgressZoneGroup(), 0);
    // The states are cleared and the loading state of the new level goes on.
    ASSERT_NE(m_app->CurrentState(), nullptr);
    EXPECT_EQ(m_app->GetStateCount(), 1);
    ASSERT_TRUE(m_app->CurrentState()->isKindOf(Application::KIND_LOADING));
    EXPECT_EQ(static_cast<GS_Loading*>(m_app->CurrentState())->m_levelFile, "us_level_005.lvc");

    settings.m_iFrontEndStep = 2;
    LEVEL_QuitToMainMenu(false);
    EXPECT_EQ(settings.m_iFrontEndStep, 2);
    LEVEL_QuitToMainMenu(true);
    EXPECT_EQ(settings.m_iFrontEndStep, 0);

    // The ambience keeps still while the summary screen or the loading screen is up.
    EXPECT_FALSE(LEVEL_IsSummaryOrLoading());
    settings.m_bLoadingShown = true;
    EXPECT_TRUE(LEVEL_IsSummaryOrLoading());
}

// A won level pays its first-win reward before the achievements' end-of-level checks (whose usage
// event carries the level's money), and only once; the player's kills pay through the health
// services.
TEST_F(LevelSystemsTest, AWonLevelPaysOnceBeforeItsEventAndKillsPayTheirCoins)
{
    TrackingLog log;
    log.Init();
    CGameProgress progress;
    progress.m_iCurrentLevel = 2;
    // The achievements a won level could unlock are unlocked already, so only the reward pays.
    CTrophyManager* achievements = progress.GetTrophyManager();
    achievements->m_unlocked[8] = 1;
    achievements->m_unlocked[10] = 1;
    CUpgradesManager* economy = progress.GetUpgradesManager();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        achievements->OnSpLevelStart();
        LEVEL_OnLevelWon(false);
        EXPECT_EQ(economy->GetMoney(), 20);
        EXPECT_EQ(economy->m_uWonLevels, 1u << 2);
        ASSERT_EQ(log.GetCount(), round + 1);
        const int* won = log.GetEntry(round);
        EXPECT_EQ(won[0], 1949);
        EXPECT_EQ(won[1 + 1], 1961 + 2) << "the level index, stored as its name id";
        EXPECT_EQ(won[11 + 1], round == 0 ? 20 : 0) << "the money earned in the level";
    }

    IHealthServices* const savedHealth = IHealthServices::Get();
    APP_InstallHealthServices();
    IHealthServices::Get()->GiveRewardKill(true, false);
    IHealthServices::Get()->GiveRewardKill(false, false);
    IHealthServices::Set(savedHealth);
    EXPECT_EQ(economy->GetMoney(), 20 + 3 + 1);
}

// The level's win path: winning "final_battle.lvc" sets the settings' final-level flag (which
// opens the hardcore difficulty) and saves it; any other won level leaves it off.
TEST_F(LevelSystemsTest, WinningTheFinalBattleSavesTheFinalLevelFlag)
{
    // The settings are read back through the game's file system, as the start-up gives it to them.
    SShopShellServices shop;
    shop.fileSystem = m_device->getFileSystem().get();
    SHOP_InstallShellServices(shop);
    for (const char* file : {"us_level_005.lvc", "final_battle.lvc"})
    {
        SCOPED_TRACE(file);
        const bool finalBattle = std::string(file) == "final_battle.lvc";
        {
            CGameProgress progress;
            CGameSettings settings;
            CLevel level;
            level.SetFileName(file);
            level.RequestEndLevel(true);
            level.ProecessEndLevelRequest();
            EXPECT_EQ(settings.m_bHardcoreUnlocked, finalBattle);
        }
        CGameSettings readBack;
        ASSERT_TRUE(readBack.Load());
        EXPECT_EQ(readBack.m_bHardcoreUnlocked, finalBattle);
        EXPECT_EQ(readBack.m_iCompletedLevels, 1);
    }
    SHOP_InstallShellServices(SShopShellServices());
}

// The level makes its pickup manager through the game's systems and has it updated each frame.
TEST_F(LevelSystemsTest, TheLevelsCameraFollowsThePlayerItIsGiven)
{
    CGameCamera camera;
    CGameObject player(1);
    player.SetPosition(vitrel::core::vector3d<float>(250, 500, 0));
    ILevelSystems::Get()->SetCameraTarget(&camera, &player, 180.0f, vitrel::core::vector3d<float>(0, 0, 1));
    EXPECT_EQ(camera.GetTarget(), &player);
}

TEST_F(LevelSystemsTest, TheLevelMakesItsPickupManagerAndUpdatesItEachFrame)
{
    CLevel level;
    PickupManager* pickups = level.GetPickupManager();
    ASSERT_NE(pickups, nullptr);
    CGameObject player(1);
    CGameObject near(700);
    CGameObject far(700);
    near.SetPosition(vitrel::core::vector3d<float>(10, 0, 0));
    far.SetPosition(vitrel::core::vector3d<float>(0, 20, 0));
    level.SetPlayer(&player);
    pickups->AddPickable(&far);
    pickups->AddPickable(&near);
    ILevelSystems::Get()->UpdatePickups(16);
    EXPECT_EQ(pickups->GetClosestPickable(), &near);
    pickups->RemovePickable(&near);
    pickups->RemovePickable(&far);
    level.SetPlayer(nullptr);
}

TEST_F(LevelSystemsTest, TheLevelOwnsItsAIControllerWhoseGroupsOutliveAReset)
{
    {
        CLevel level;
        CAIController* controller = CAIController::Singleton;
        ASSERT_NE(controller, nullptr);
        // Group records of the level file reach the controller through the loading services.
        ILevelLoadingServices* loading = ILevelLoadingServices::Get();
        ASSERT_NE(loading, nullptr);
        loading->CreateAIGroup(4);
        ILevelSystems::Get()->CreateAIGroup(4);
        CAIGroup* group = controller->GetGroupById(4);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(controller->GetGroups().size(), 2u);

        CGameObject soldier(1);
        soldier.SetGroup(group);
        group->AddMember(&soldier);
        controller->RegisterEnemy(&soldier);
        ILevelSystems::Get()->UpdateAI(16);
        ILevelSystems::Get()->ResetAI();
        EXPECT_EQ(controller->GetEnemyCount(), 0);
        EXPECT_EQ(controller->GetGroupById(4), group);
    }
    EXPECT_EQ(CAIController::Singleton, nullptr);
}

} // namespace
