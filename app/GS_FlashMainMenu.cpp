/*
 * Runs the front end: on creation it picks the menu screens to push from one-shot static flags,
 * the settings' front-end step and the multiplayer return code, then puts any pending message on
 * top. The background level is either loaded here in one go or handed over beforehand, and from
 * then on Update and Render drive it while the update flag is set. Release deletes that level only
 * while it is still the current one. The one-shot requests are cleared as they are used, so each
 * takes effect for a single creation.
 */
#include "app/GS_FlashMainMenu.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "engine/core/IDevice.h"
#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "extern/Zentra/src/Online/Login/ZentraLogin.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/CQVLive.h"
#include "game/mp/MpManager.h"
#include "game/mp/TrackingLog.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/CGameObject.h"
#include "game/shop/CGameSettings.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"

#include <memory>
#include <string>

bool GS_FlashMainMenu::s_showIntro = false;
bool GS_FlashMainMenu::s_showCredits = false;
bool GS_FlashMainMenu::s_isResumeFlashMenu = false;
bool GS_FlashMainMenu::s_levelUnreadable = false;

namespace
{

/// The lobby reports this reason when the account was logged in on another device.
constexpr int kReasonLoggedInElsewhere = 16464;
/// The main-menu confirmation kinds of a match abandoned for that reason and for any other.
constexpr int kConfirmLoggedInElsewhere = 23;
constexpr int kConfirmConnectionLost = 24;
/// The main-menu confirmation kind that reports a level the game could not load.
constexpr int kConfirmLevelUnreadable = 31;

/// The screens of one multiplayer return code and the connection it stands for.
struct SReturnScreens
{
    int connection;
    bool resetDetails;
    // Pushed in array order, so the last non-null name ends on top and the earlier ones are there
    // to go back to; null slots are skipped.
    const char* screens[4];
};

// Indexed by return code minus 1, so the order of the rows matters. Code 4, for example, picks row
// 3: connection 2, no reset, and JoinGameMenu on top of LocalGameMenu and MultiplayerMenu.
const SReturnScreens kReturnScreens[] = {
    {1, false, {"OnlineLogin", "OnlineGameMenu", "OnlineAdvancedMenu", nullptr}},
    {1, false, {"OnlineLogin", "OnlineGameMenu", "OnlineAdvancedMenu", "OnlineServerList"}},
    {2, true, {"MultiplayerMenu", "LocalGameMenu", "CreateGameMenu", nullptr}},
    {2, false, {"MultiplayerMenu", "LocalGameMenu", "JoinGameMenu", nullptr}},
    {3, true, {"MultiplayerMenu", "LocalGameMenu", "CreateGameMenu", nullptr}},
    {3, false, {"MultiplayerMenu", "LocalGameMenu", "JoinGameMenuBT", nullptr}},
};

void pushMenu(const char* name)
{
    FlashManager::GetInstance()->PushMenu(name, false);
}

/// "MainMenu" once there is single-player progress, else the first-start menu.
void pushMainOrFirstTime()
{
    pushMenu(Application::GetInstance()->ExistsSave() ? "MainMenu" : "MainMenuFirstTime");
}

void applySavedOrientation()
{
    Application* app = Application::GetInstance();
    app->SetOrientation(static_cast<vitrel::video::E_ORIENTATION>(app->GetOrientation()));
}

} // namespace

GS_FlashMainMenu::GS_FlashMainMenu(bool loadLevel) : m_bLoadLevel(loadLevel)
{
    s_isResumeFlashMenu = false;
}

// The driver is asked to drop unused resources only after the plain material is bound, because
// whatever is still bound counts as in use.
GS_FlashMainMenu::~GS_FlashMainMenu()
{
    if (vitrel::video::IVideoDriver* driver = g_device ? g_device->getVideoDriver() : nullptr)
    {
        // Leave the driver on the plain material so that nothing of the menu level stays bound.
        if (vitrel::video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager())
        {
            // 0xFFFF means that no renderer of built-in type 0 is registered yet, so one is
            // created to have a material to bind.
            std::uint16_t id = renderers->getBuiltInRendererId(0);
            if (id == 0xFFFF)
                id = renderers->createMaterialRenderer(0);
            boost::intrusive_ptr<vitrel::video::CMaterial> material =
                renderers->getMaterialInstance(id, false);
            if (material)
                driver->setMaterial(material, material->getTechnique(), nullptr);
        }
        driver->removeUnused();
    }
    m_debugText = static_cast<const char*>(nullptr);
}

bool GS_FlashMainMenu::isKindOf(int kind) const
{
    return kind == Application::KIND_MAIN_MENU;
}

int GS_FlashMainMenu::Create()
{
    FlashManager* flash = FlashManager::GetInstance();
    CGameSettings* settings = CGameSettings::Singleton;
    MpManager* mp = MpManager::Singleton;

    if (m_bLoadLevel)
    {
        applySavedOrientation();
        flash->SetInternalState(0);
    }

    // Missing settings count as step 0, the plain main-menu path.
    const int entry = settings ? settings->m_iFrontEndStep : 0;
    if (entry == 0 && TrackingLog::Singleton)
        TrackingLog::Singleton->SendData();
    // The branches exclude each other in this order: title screen, credits, then the front-end
    // step. Credits requested together with the title screen keep their flag and wait for the next
    // creation.
    if (s_showIntro)
    {
        // The logical size is -1 until the platform layer sets it; 1024 x 600 then stands in, so
        // that the black rectangle still has an area.
        const int width = g_ScreenW > 0 ? g_ScreenW : 1024;
        const int height = g_ScreenH > 0 ? g_ScreenH : 600;
        vitrel::video::IVideoDriver* driver = g_device ? g_device->getVideoDriver() : nullptr;
        if (driver)
            driver->beginScene2D();
        Application::DrawRectangle(vitrel::video::SColor(0, 0, 0, 255),
                                   vitrel::core::rect<int>(0, 0, width, height));
        if (driver)
            driver->endScene2D();
        s_showIntro = false;
        pushMenu("MainMenuFlashScreen");
        if (settings)
            settings->m_iFrontEndStep = 1;
        // A language of -1 means none is chosen yet; the selection menu goes on top of the title
        // screen so that it is answered first.
        if (Application::GetInstance()->m_language == -1)
            pushMenu("LanguageSelectMenu");
    }
    else if (s_showCredits)
    {
        s_showCredits = false;
        pushMenu("MainMenu");
        pushMenu("MainMenuCredits");
    }
    else if (entry == 0)
    {
        pushMainOrFirstTime();
        // A request to reopen the login takes the place of the return code, which is not looked at
        // in this pass.
        if (mp && mp->m_bReopenOnlineLogin)
        {
            mp->m_bReopenOnlineLogin = false;
            pushMenu("OnlineLogin");
        }
        else
            OpenMultiplayerScreens();
    }
    else if (entry == 2)
    {
        pushMainOrFirstTime();
        pushMenu("OptionsMenu");
        // Step 2 can only have been read from existing settings, so the pointer needs no test
        // here. Back at 0, the next creation opens the main menu without the options.
        settings->m_iFrontEndStep = 0;
    }

    // Runs after the screens are chosen, so the message lies on top of them. A disconnect is
    // reported in preference to an unreadable level, and at most one confirmation is pushed.
    if (mp && mp->m_disconnectReason != 0)
    {
        pushMenu("MainMenuConfirm");
        if (Menus::MainMenuConfirm* confirm = flash->ConfirmForActionMainMenu())
        {
            confirm->SetConfirmActionType(mp->m_disconnectReason == kReasonLoggedInElsewhere
                                              ? kConfirmLoggedInElsewhere
                                              : kConfirmConnectionLost);
            confirm->ShowConfirmText();
        }
        // Zero means no pending disconnect; without this reset the same message would come back
        // each time the menu is created.
        mp->m_disconnectReason = 0;
    }
    else if (s_levelUnreadable)
    {
        // The load was given up before play began: the player learns why the menu came back.
        pushMenu("MainMenuConfirm");
        if (Menus::MainMenuConfirm* confirm = flash->ConfirmForActionMainMenu())
        {
            confirm->SetConfirmActionType(kConfirmLevelUnreadable);
            confirm->ShowConfirmText();
        }
    }
    s_levelUnreadable = false;

    if (flash->AreAnimsEnabled())
        flash->EnableAnims(false);

    if (m_bLoadLevel)
        LoadLevelNow();

    StartUpdateAndRender();
    Application::GetInstance()->PlayTitleMusic();

    m_debugText = "txt_fps_mainmenu";
    m_debugText.SetVisible(CLevel::s_bDebugInfo);
    return 0;
}

// Codes 1 to 6 rebuild a stack of screens from the table, setting the connection first. Code 0
// leads back to the online room if the multiplayer manager is online; other codes leave just the
// main menu.
void GS_FlashMainMenu::OpenMultiplayerScreens()
{
    const int code = CGameSettings::Singleton ? CGameSettings::Singleton->m_iMenuReturnTarget : 0;
    MpManager* mp = MpManager::Singleton;
    if (code >= 1 && code <= 6)
    {
        const SReturnScreens& entry = kReturnScreens[code - 1];
        if (mp)
        {
            mp->m_transportKind = entry.connection;
            if (entry.resetDetails)
                mp->MP_ResetGameDetails();
        }
        for (const char* screen : entry.screens)
            if (screen)
                pushMenu(screen);
    }
    else if (code == 0 && mp && mp->IsOnline())
        ReturnToOnlineRoom();
}

// Goes as deep as the session allows: the login screen alone when logged out, the online game menu
// when the player did not stay in the room, and beyond that a path that differs for host and
// guest.
void GS_FlashMainMenu::ReturnToOnlineRoom()
{
    MpManager* mp = MpManager::Singleton;
    ZentraManager* online = ZentraManager::Singleton;
    const bool loggedIn =
        online && online->m_live && online->m_live->m_login && online->m_live->m_login->IsLoggedIn();
    if (loggedIn && mp)
        mp->m_bWasLoggedInOnline = true;
    pushMenu("OnlineLogin");
    if (!loggedIn)
        return;
    pushMenu("OnlineGameMenu");
    if (!mp || !mp->m_stillInRoom)
        return;
    // The manager pointer is not tested again: being logged in, checked above, already required it
    // to exist.
    CLobbySkin* lobby = online->m_lobby;
    const bool inRoom = lobby && lobby->GetOnlineState() == LOBBY_IN_ROOM;
    if (!mp->m_bHostedRoom)
    {
        pushMenu("OnlineAdvancedMenu");
        // A guest whose lobby is already in the room stays on the advanced menu; otherwise the
        // connect screen goes on top.
        if (!inRoom)
            pushMenu("OnlineConnectToServer");
        return;
    }
    if (inRoom)
    {
        // The host sets the same room up again for the next match, on another map.
        std::string roomText;
        std::unique_ptr<CLobbyParameterAndQuery> query;
        _ROOM_INFO* room = lobby->m_currentRoom;
        // On success this has supplied the room text and the query that are sent below. A missing
        // room or a failed preparation sends nothing and only logs a warning.
        if (room && mp->MP_PrepareNextRoomMatch(room->gameParam, roomText, query))
        {
            room->option1 = 1;
            room->playerLimit = static_cast<unsigned char>(mp->m_maxPlayers);
            lobby->SetOnlineState(LOBBY_SET_GAME_PARAM, LOBBY_IDLE);
            // Both arguments point into locals of this block; the query stays owned by the
            // unique_ptr and is freed when the block ends.
            lobby->IsHandleEventSetGameParam(&roomText[0], query.get());
        }
        else
        {
            vitrel::os::Printer::logf(
                vitrel::ELL_WARNING,
                "GS_FlashMainMenu: the online room has no usable game text to set up again");
        }
    }
    pushMenu("OnlineConnectToServer");
}

void GS_FlashMainMenu::LoadLevelNow()
{
    // The pointer is compared with the current level before deletion, because a level that is no
    // longer current has already been deleted elsewhere.
    if (m_level && CLevel::GetLevel() == m_level)
        delete m_level;
    m_level = StartBackgroundLevel();
    if (!m_level)
        return;
    // LoadStep returns non-zero while work remains. Looping here blocks until the load is
    // complete, with no frame drawn in between, and Init runs only after that.
    while (m_level->LoadStep() != 0)
    {
    }
    m_level->Init();
    if (CGameObject* player = m_level->GetPlayer())
        player->Enable(false);
}

// The old sounds, start point and camera are dealt with before loading starts, so the menu level
// does not inherit them. Only the first loading step is begun here; the caller must run LoadStep
// until it returns 0 and then call Init.
CLevel* GS_FlashMainMenu::StartBackgroundLevel()
{
    CLevel* level = new CLevel(true);
    if (QoroSoundManager::Singleton)
        QoroSoundManager::Singleton->StopAllSounds(100);
    level->SetPlayerStartSpawnPointId(-1);
    CSpawnPointObject::startPointSet = false;
    if (vitrel::scene::CSceneManager* scene = g_device ? g_device->getSceneManager() : nullptr)
    {
        vitrel::scene::ISceneNode* node = scene->addSceneNode("camera", nullptr);
        // The node is created by type name and comes back as a general scene node, so it becomes
        // the active camera only if it really is one.
        if (auto* camera = dynamic_cast<vitrel::scene::ICameraSceneNode*>(node))
            scene->setActiveCamera(camera);
    }
    if (level->InitLoading("main_menu.lvc") < 0)
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "GS_FlashMainMenu: the menu level \"main_menu.lvc\" cannot be loaded");
    return level;
}

void GS_FlashMainMenu::Release()
{
    // A level made after this one (the level start empties the stack late) has already deleted it.
    if (m_level && CLevel::GetLevel() == m_level)
        delete m_level;
    // Cleared whether or not the level was deleted here, so that later Update and Render calls
    // skip it.
    m_level = nullptr;
    FlashManager::GetInstance()->SetInternalState(2);
}

void GS_FlashMainMenu::Update()
{
    if (m_level && m_bUpdateAndRender)
        m_level->Update();
    // The debug text is refreshed even while the background level is stopped; its two lines come
    // from the menu manager.
    if (CLevel::s_bDebugInfo)
    {
        const FlashManager* flash = FlashManager::GetInstance();
        m_debugText.SetText((flash->m_debugLine[0] + "\n" + flash->m_debugLine[1]).c_str(), false);
    }
}

void GS_FlashMainMenu::Render()
{
    if (m_level && m_bUpdateAndRender)
        m_level->Render();
}

void GS_FlashMainMenu::Resume()
{
    // Stays set until the next menu state is constructed, which lets other code tell a resumed
    // menu from a new one.
    s_isResumeFlashMenu = true;
}
