#include "app/GS_MainMenuLoading.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "app/LoadingFX.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/ScreenSize.h"

#include <algorithm>

namespace
{

bool fileExists(const char* name)
{
    return g_device && g_device->getFileSystem() && g_device->getFileSystem()->existFile(name);
}

} // namespace

GS_MainMenuLoading::~GS_MainMenuLoading()
{
    // A state deleted without its release (a refused push) still owns its movie; a state cleared
    // before the hand-over still owns its level, unless a newer level has already replaced it.
    delete m_loadingFX;
    if (m_level && CLevel::GetLevel() == m_level)
        delete m_level;
}

bool GS_MainMenuLoading::isKindOf(int kind) const
{
    return kind == Application::KIND_MAINMENU_LOADING;
}

int GS_MainMenuLoading::Create()
{
    m_step = 0;
    m_bLevelReady = false;
    FlashManager::GetInstance()->SetVisible(false);
    return 1;
}

void GS_MainMenuLoading::Release()
{
    LoadingFX::Destroy(m_loadingFX, g_device ? g_device->getVideoDriver() : nullptr);
}

std::string GS_MainMenuLoading::ChooseMovie(int width, int height)
{
    // The sizes are compared as they are (no scale factor), and 480 x 320 is not a test of its own
    // here: its movie is the fallback of every screen.
    const std::string movie = ChooseScreenMovie(
        "mm_loading",
        [width, height](EScreenSize size)
        { return size != ESS_480x320 && IsScreenSize(size, width, height, 1.0f); },
        &fileExists);
    if (!movie.empty())
        return movie;
    return fileExists("mm_loading_480_320.swf") ? "mm_loading_480_320.swf" : "mm_loading_android.swf";
}

void GS_MainMenuLoading::Update()
{
    Application* app = Application::GetInstance();
    if (m_loadingFX && m_loadingFX->GetRoot())
        m_loadingFX->Update(std::clamp(app->m_frameMs, 0, 200), false);

    switch (m_step)
    {
    case 0:
    {
        const std::string movie = ChooseMovie(g_ScreenW, g_ScreenH);
        m_loadingFX = new LoadingFX();
        m_loadingFX->SetLoadingStateParameters(g_device ? g_device->getVideoDriver() : nullptr, 0);
        m_loadingFX->Load(movie.c_str(), nullptr);
        ++m_step;
        return;
    }
    case 1:
        app->SetOrientation(static_cast<vitrel::video::E_ORIENTATION>(app->GetOrientation()));
        FlashManager::GetInstance()->SetInternalState(0);
        ++m_step;
        return;
    case 2:
        m_level = GS_FlashMainMenu::StartBackgroundLevel();
        ++m_step;
        return;
    default:
        break;
    }

    if (m_level && m_level->LoadStep() != 0)
        return;
    if (!m_bLevelReady)
    {
        if (m_level)
        {
            m_level->Init();
            if (CGameObject* player = m_level->GetPlayer())
                player->Enable(false);
        }
        m_bLevelReady = true;
        return;
    }

    // Hand the level over before the stack is cleared: clearing deletes this state.
    GS_FlashMainMenu* menu = new GS_FlashMainMenu(false);
    menu->SetLevel(m_level);
    m_level = nullptr;
    app->ClearStateStack();
    FlashManager::GetInstance()->SetVisible(true);
    app->PushState(menu);
    if (app->m_bSuspendedWhileLoading)
    {
        app->m_bSuspendedWhileLoading = false;
        app->Resume();
    }
}

void GS_MainMenuLoading::Render()
{
    if (!m_loadingFX || !m_loadingFX->GetRoot())
        return;
    const float scale = GetDeviceScaleFactor();
    m_loadingFX->SetViewport(0, 0, static_cast<int>(g_ScreenW * scale), static_cast<int>(g_ScreenH * scale));
    m_loadingFX->Render();
}
