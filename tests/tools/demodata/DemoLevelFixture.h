#pragma once

// The demo level loaded by the game's loading state from the demo set's archives, on a null-driver
// device (or an OpenGL ES 2 one, for tests that look at pixels), with the archives mounted as the
// start-up mounts them.
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_Loading.h"
#include "app/LevelSystems.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/CCustomFileSystem.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CNullDriver.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/GlobalEventManager.h"
#include "game/script/StateAutomat.h"
#include "game/ui/menus/FlashManager.h"
#include "tests/engine/io/DiskFixture.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/level/DemoLevelLayout.h"
#include "tools/demodata/sound/EffectsLibrary.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <gtest/gtest.h>

#include <vector>

/// An application on a null-driver device whose data folder holds the actors', the level's and
/// the effects' archives, mounted by the start-up's own steps.
class DemoLevelFixture : public DiskFixture
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        ASSERT_TRUE(demodata::WriteActors(m_dataFolder));
        ASSERT_TRUE(demodata::WriteLevel(m_dataFolder));
        // The effects library and its textures, which the level's effect objects are built from.
        ASSERT_TRUE(demodata::WriteEffects(m_dataFolder));
        // A device that draws needs the effect databases and the shader files they name, which
        // the start-up mounts after the string packs.
        if (m_driverType != vitrel::video::EDT_NULL)
        {
            ASSERT_TRUE(demodata::WriteMenus(m_dataFolder));
        }
        // The game's generator is seeded from the clock at start-up: a fixed seed makes every
        // roll of a case (damage, spread, death camera) the same in every run and every order.
        m_savedSeed = g_nRandomSeed;
        g_nRandomSeed = kSeed;
        m_savedHooks = vitrel::getDeviceHooks();
        m_savedShell = LEVEL_GetShellServices();
        m_savedLevelSystems = ILevelSystems::Get();
        vitrel::video::installDeviceHooks();
        // The game's scene manager, which effect objects hang their particle systems under.
        vitrel::scene::installDeviceHooks();
        vitrel::collada::installDeviceHooks();
        // The game's file system mounts its archives.
        vitrel::getDeviceHooks().createFileSystem = []() -> vitrel::io::IFileSystem*
        {
            vitrel::io::IFileSystem* fileSystem = new CCustomFileSystem();
            fileSystem->grab();
            return fileSystem;
        };
        m_device = vitrel::createDevice(m_driverType, {1024, 600});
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
        ILevelSystems::Set(m_savedLevelSystems);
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
        g_nRandomSeed = m_savedSeed;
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

    /// The device's driver; a fixture that draws sets the OpenGL ES 2 one before `SetUp`.
    vitrel::video::E_DRIVER_TYPE m_driverType = vitrel::video::EDT_NULL;
    vitrel::SDeviceHooks m_savedHooks;
    SLevelShellServices m_savedShell;
    ILevelSystems* m_savedLevelSystems = nullptr;
    vitrel::IDevice* m_device = nullptr;
    vitrel::IDevice* m_savedDevice = nullptr;
    Application* m_app = nullptr;
    /// The seed every case starts from.
    static constexpr std::uint32_t kSeed = 20111;
    std::uint32_t m_savedSeed = 0;
    int m_savedW = 0;
    int m_savedH = 0;
};
