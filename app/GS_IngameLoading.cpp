/*
 * Fades the state below to black, then drives the level's reload behind a loading movie and takes
 * itself off the state stack. Create starts the reload; Update adds up frame time in m_elapsedMs,
 * which Render reads to choose between fade and movie, and past the fade it calls ReloadStep until
 * that reports the end. FinishRestart or FinishReload then runs, as m_bRestart says. Both pop this
 * state, which deletes it, so after the pop they use only locals, globals and static methods.
 */
#include "app/GS_IngameLoading.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_Test.h"
#include "app/LoadingFX.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/Printer.h"
#include "engine/video/IVideoDriver.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CCameraShaker.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/mp/MpManager.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IHudServices.h"
#include "game/script/CLuaScriptManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/ScreenSize.h"

#include <cstdio>

namespace
{

/// The HUD's sprint button and its held and idle states.
constexpr int kSprintButton = 15;
constexpr int kButtonHeld = 2;
constexpr int kButtonIdle = 0;

std::string chooseMovie()
{
    // Without a device there is no file system, so no candidate is reported as existing.
    vitrel::io::IFileSystem* files = g_device ? g_device->getFileSystem().get() : nullptr;
    const std::string movie =
        ChooseScreenMovie("ingame_loading", &IsScreenRes,
                          [files](const char* name) { return files && files->existFile(name); });
    return movie.empty() ? "ingame_loading_android.swf" : movie;
}

vitrel::video::IVideoDriver* driver()
{
    return g_device ? g_device->getVideoDriver() : nullptr;
}

CGameProgress* progress()
{
    return CGameProgress::Singleton;
}

} // namespace

GS_IngameLoading::GS_IngameLoading(bool restart) : m_bRestart(restart) {}

bool GS_IngameLoading::isKindOf(int kind) const
{
    return kind == Application::KIND_INGAME_LOADING;
}

const char* GS_IngameLoading::GetLoadingPictureName(int levelIndexSP, char* out, int size)
{
    // Index 0 gives loading01.tga, indices 11 and 14 both give loading12.tga, and a negative index
    // gives loading00.tga. The name needs 14 bytes with its terminator; snprintf cuts it short in
    // a smaller buffer.
    const int number = levelIndexSP < 0 ? 0 : (levelIndexSP + 1 > 12 ? 12 : levelIndexSP + 1);
    std::snprintf(out, static_cast<std::size_t>(size), "loading%02d.tga", number);
    return out;
}

int GS_IngameLoading::GetOverlayAlpha(int elapsedMs)
{
    // Tested before the multiplication, which therefore only sees values below 500 and cannot
    // overflow. The ramp is linear: 250 ms gives 250 * 255 / 500 = 127, and 499 ms gives 254.
    if (elapsedMs >= kFadeMs)
        return 255;
    return elapsedMs < 0 ? 0 : elapsedMs * 255 / kFadeMs;
}

int GS_IngameLoading::Create()
{
    FlashManager::GetInstance()->SetVisible(false);
    m_level = CLevel::GetLevel();

    char picture[32];
    const int index = m_level ? Application::GetLevelIndexSP(m_level->GetFileName().c_str()) : -1;
    FlashManager::s_loadingTexture = GetLoadingPictureName(index, picture, sizeof(picture));

    m_loadingFX = new LoadingFX();
    m_loadingFX->SetLoadingStateParameters(driver(), 0);
    const std::string movie = chooseMovie();
    m_loadingFX->Load(movie.c_str(), nullptr);
    if (!m_loadingFX->GetRoot())
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "in-game loading: movie %s did not load",
                                  movie.c_str());

    if (m_bRestart && CLuaScriptManager::Singleton)
        CLuaScriptManager::Singleton->Init();
    // A level that is not marked as reloading is skipped here and in Update, which then finishes
    // on the frame that ends the fade.
    if (m_level && m_level->IsReloading())
        m_level->ReloadInit();
    m_elapsedMs = 0;
    return 1;
}

void GS_IngameLoading::Release()
{
    LoadingFX::Destroy(m_loadingFX, driver());
}

void GS_IngameLoading::Update()
{
    const int step = g_app ? g_app->m_frameMs : 0;
    if (m_loadingFX && m_loadingFX->GetRoot())
        m_loadingFX->Update(step, false);

    const int before = m_elapsedMs;
    m_elapsedMs += step;
    if (m_elapsedMs < kFadeMs)
        return;
    // True on one frame only, the one that crosses the limit. With 16 ms frames the 32nd goes from
    // 496 to 512, so BeforeReload runs there, once, before the first ReloadStep.
    if (before < kFadeMs)
        if (PlayerComponent* player = m_level ? m_level->GetPlayerComponent() : nullptr)
            player->BeforeReload();

    // A result of 0 means that work is left: the state stays, and the next frame does the next
    // slice.
    if (m_level && m_level->IsReloading() && m_level->ReloadStep() == 0)
        return;

    if (m_bRestart)
        FinishRestart();
    else
        FinishReload();

    // This state is gone: only process-wide objects are used from here on.
    if (g_app && g_app->m_bSuspendedWhileLoading)
    {
        // Cleared before the call, so that one suspension leads to one Resume from here.
        g_app->m_bSuspendedWhileLoading = false;
        g_app->Resume();
    }
}

// The first pop removes this loading state itself, since its kind is not the gameplay kind. The
// method is static for that reason and works on a local copy of the application pointer.
void GS_IngameLoading::PopToGameplay()
{
    Application* app = g_app;
    if (!app)
        return;
    // The gameplay state lies below the menus that asked for the restart; popping stops at it, or
    // at an empty stack when none is there, so a misplaced restart cannot pop forever.
    while (app->CurrentState() && !app->CurrentState()->isKindOf(Application::KIND_GAMEPLAY))
        app->PopState();
    if (!app->CurrentState())
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "in-game loading: no gameplay state below the restart");
}

void GS_IngameLoading::ReturnToPlay()
{
    FlashManager* flash = FlashManager::GetInstance();
    flash->SetVisible(true);
    // The level is fetched anew because m_level went with the deleted state.
    if (CLevel* level = CLevel::GetLevel())
        if (PlayerComponent* player = level->GetPlayerComponent())
            player->ForceReleaseButtons();
    if (FlashEventManager* events = flash->GetEvManager())
        events->ClearAllEvents();
}

// Whatever needs m_level or m_startPoint has to come before PopToGameplay; the HUD and the respawn
// follow it, on the level held by the gameplay state.
void GS_IngameLoading::FinishRestart()
{
    CGameProgress* saved = progress();
    if (CTrophyManager* trophies = saved ? saved->GetTrophyManager() : nullptr)
        trophies->OnSpLevelRestart();
    if (CUpgradesManager* upgrades = saved ? saved->GetUpgradesManager() : nullptr)
    {
        CArmorManager* armour = upgrades->GetArmorManager();
        // Armour still worn is destroyed first, so that ActivateArmor starts from none.
        if (armour->IsArmorActive())
            armour->DestroyArmor();
        armour->ActivateArmor(true);
    }
    if (QoroSoundManager::Singleton)
        QoroSoundManager::Singleton->StopAllSounds(100);
    if (m_level)
        if (CPlayerBaseComponent* base = m_level->GetPlayerBaseComponent())
            base->ResetFootsteps();
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->ClearEventsFromQueue();
    if (CWeaponManager* weapons = m_level ? m_level->GetWeaponManager() : nullptr)
    {
        weapons->OnLevelStart();
        if (saved && !MpManager::InMultiplayerGame())
            saved->AddLevelWeapons();
    }
    if (IHudServices* hud = IHudServices::Get())
        hud->HudShowDialog("");
    if (CCameraShaker* shaker = CCameraShaker::GetInstance())
        shaker->Reset();
    if (m_level)
    {
        m_level->StopPostEffect(false, -1);
        if (CGameCamera* camera = m_level->GetGameCamera())
        {
            camera->ActivateFromCurrentCamera();
            camera->SwitchToPlayerCamera();
        }
        m_level->SetPlayerStartSpawnPointId(m_startPoint);
        // A start point of -1 means that none was chosen, and the shared flag keeps its value.
        if (m_startPoint != -1)
            CSpawnPointObject::startPointSet = true;
        m_level->InitRespawnStep();
    }
    // Sets the last time to now, so that the work above is not measured as part of the next frame.
    if (g_app)
        g_app->m_lastTimeMs = Application::S_GetTime();
    g_reGetState = true;

    PopToGameplay();
    // This state is deleted now.
    Application* app = g_app;
    gxGameState* top = app ? app->CurrentState() : nullptr;
    // The cast relies on PopToGameplay stopping only at a state of the gameplay kind. An empty
    // stack gives a null level, and the steps that need one are skipped.
    CLevel* level = top ? static_cast<GS_Test*>(top)->m_level : nullptr;
    RebuildHud();
    // The new weapon carousel shows the arsenal the weapon manager was given above.
    if (IHudServices* hud = IHudServices::Get())
        if (CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr)
        {
            hud->HudWeaponSwitcherInit(weapons);
            hud->HudWeaponSwitcherUpdateInstantly();
        }
    // Comes after RebuildHud, so that what the respawn sets on the HUD is not lost with the old
    // movie.
    if (level)
        level->RespawnInit();
    ReturnToPlay();
}

void GS_IngameLoading::RebuildHud()
{
    // The HUD played on through the failure screen and the menus over it: buttons hidden there,
    // pop-ups, the radar's objective and the subtitle line would come back as they were. A restart
    // starts from the in-game movie as a fresh load of the level does; the checkpoint's load then
    // sets what the restored play shows.
    FlashManager* flash = FlashManager::GetInstance();
    if (flash->GetInternalState() != 1)
        return;
    // Leaving state 1 and entering it again replaces the movie. The HUD stays hidden until
    // ReturnToPlay shows the Flash UI.
    flash->SetInternalState(2);
    flash->SetInternalState(1);
    flash->PushMenu("Hud", false);
    flash->SetVisible(false);
}

void GS_IngameLoading::FinishReload()
{
    g_reGetState = true;
    // One pop is enough here, as no menus are removed along with this state.
    if (g_app)
        g_app->PopState();
    // This state is deleted now.
    ReturnToPlay();
    IHudServices* hud = IHudServices::Get();
    if (hud && hud->HasHud() && hud->HudGetButtonState(kSprintButton) == kButtonHeld)
        hud->HudSetButtonState(kSprintButton, kButtonIdle);
}

void GS_IngameLoading::Render()
{
    // The level is drawn only while the overlay is still translucent, which is also before any
    // ReloadStep has run. Afterwards the opaque rectangle alone is the background of the movie.
    if (m_elapsedMs < kFadeMs)
        if (gxGameState* below = GetParent(0))
            below->Render();
    vitrel::video::IVideoDriver* video = driver();
    if (video)
        video->beginScene2D();
    const float scale = GetDeviceScaleFactor();
    Application::DrawRectangle(
        vitrel::video::SColor(0, 0, 0, static_cast<std::uint32_t>(GetOverlayAlpha(m_elapsedMs))),
        vitrel::core::rect<int>(0, 0, g_ScreenW, g_ScreenH));
    if (video)
        video->endScene2D();
    if (m_elapsedMs >= kFadeMs && m_loadingFX && m_loadingFX->GetRoot())
    {
        m_loadingFX->SetViewport(0, 0, static_cast<int>(g_ScreenW * scale),
                                 static_cast<int>(g_ScreenH * scale));
        m_loadingFX->Render();
    }
}
