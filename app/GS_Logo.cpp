/*
 * Plays the start-up movie while the application initialises in slices. The first update builds
 * the movie; after that a frame counter spaces out the five initialisation stages so that drawing
 * goes on between them, and the step after the last one replaces this state with the main menu.
 * The movie pointer is shared by updating, drawing and teardown, and each of them copes with it
 * being null.
 */
#include "app/GS_Logo.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "app/LoadingFX.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/IVideoDriver.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/ScreenSize.h"

namespace
{

vitrel::IDevice* Device()
{
    return Application::GetInstance()->GetDevice();
}

vitrel::video::IVideoDriver* Driver()
{
    vitrel::IDevice* device = Device();
    return device ? device->getVideoDriver() : nullptr;
}

} // namespace

GS_Logo::~GS_Logo()
{
    // A state deleted without its release (a refused push) still lets go of its movie.
    DestroyMovie();
}

bool GS_Logo::isKindOf(int kind) const
{
    return kind == Application::KIND_LOGO;
}

int GS_Logo::Create()
{
    m_stage = 0;
    m_delay = 0;
    FlashManager::GetInstance()->SetVisible(false);
    return 1;
}

void GS_Logo::Release()
{
    if (m_loadingFX)
    {
        DestroyMovie();
        Flumex::ClearGlyphTextureCaches(nullptr);
        if (vitrel::video::IVideoDriver* driver = Driver())
            driver->removeUnused();
    }
    FlashManager::GetInstance()->SetInterrupted(false);
    FlashManager::GetInstance()->SetVisible(true);
}

void GS_Logo::DestroyMovie()
{
    if (!m_loadingFX)
        return;
    m_loadingFX->Unload();
    delete m_loadingFX;
    // Clearing the pointer lets the destructor repeat this call after Release without unloading or
    // deleting the movie twice.
    m_loadingFX = nullptr;
}

std::string GS_Logo::ChooseMovie()
{
    const char* movie = "mm_loading_android.swf";
    vitrel::IDevice* device = Device();
    vitrel::io::IFileSystem* files = device ? device->getFileSystem().get() : nullptr;
    // Which movies exist can only be asked of the file system, so without one the fallback name is
    // returned untested.
    if (!files)
        return movie;
    // The in-game loading movie of the screen when there is one; "a screen 1280 wide" is the
    // 1280 × 800 test.
    const std::string chosen = ChooseScreenMovie(
        "ingame_loading", &IsScreenRes, [files](const char* name) { return files->existFile(name); });
    return chosen.empty() ? movie : chosen;
}

void GS_Logo::BuildMovie()
{
    const std::string movie = ChooseMovie();
    m_loadingFX = new LoadingFX();
    m_loadingFX->SetLoadingStateParameters(Driver(), 0);
    m_loadingFX->Load(movie.c_str(), nullptr);
    // The update at the top of this frame ran before the movie existed, so the new movie gets its
    // first step here.
    if (m_loadingFX->GetRoot())
        m_loadingFX->Update(Application::GetInstance()->m_frameMs, false);
}

void GS_Logo::Update()
{
    Application* app = Application::GetInstance();
    if (m_loadingFX && m_loadingFX->GetRoot())
        m_loadingFX->Update(app->m_frameMs, false);

    if (m_stage == 0)
    {
        BuildMovie();
        m_stage = 1;
        return;
    }
    // Five frames between two stages keep the movie moving while the stages work.
    if (m_delay == 0)
    {
        m_delay = 1;
        return;
    }
    if (m_delay <= 5)
    {
        ++m_delay;
        return;
    }
    // Restarting at 2 instead of 0 keeps the spacing even: four updates raise it to 6 and the
    // fifth runs the next stage, whereas the first stage also waits through 0 and 1.
    m_delay = 2;
    RunStage();
}

void GS_Logo::RunStage()
{
    Application* app = Application::GetInstance();
    switch (m_stage)
    {
    case 1:
        if (!QoroSoundManager::Singleton)
            new QoroSoundManager();
        app->InitFromLogo();
        break;
    case 2:
        app->InitFromLogo2();
        break;
    case 3:
        app->InitFromLogo3();
        break;
    case 4:
        app->InitFromLogo4();
        break;
    case 5:
        app->InitFromLogo5();
        break;
    default:
    {
        GS_FlashMainMenu::s_showIntro = true;
        // This state is released and deleted here: nothing of it may be touched afterwards.
        app->ChangeState(new GS_FlashMainMenu(true), true);
        // Leaving here skips the increment below, which would write to the deleted state.
        return;
    }
    }
    ++m_stage;
}

void GS_Logo::Render()
{
    if (!m_loadingFX || !m_loadingFX->GetRoot())
        return;
    const float scale = GetDeviceScaleFactor();
    // A 1024 wide screen with a factor of 1.5 gives a 1536 wide viewport; fractions are cut off.
    m_loadingFX->SetViewport(0, 0, static_cast<int>(static_cast<float>(g_ScreenW) * scale),
                             static_cast<int>(static_cast<float>(g_ScreenH) * scale));
    m_loadingFX->Render();
}

void GS_Logo::onEvent(const IEvent* /*event*/, const EventManager* /*manager*/) {}
