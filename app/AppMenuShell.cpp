#include "app/AppMenuShell.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_EndMultiplayer.h"
#include "app/GS_FlashMainMenu.h"
#include "app/GS_Promotion.h"
#include "app/LevelSystems.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/PlatformEvents.h"

namespace
{

void setMenuBackgroundRunning(bool running)
{
    gxGameState* top = g_app ? g_app->CurrentState() : nullptr;
    if (!top || !top->isKindOf(Application::KIND_MAIN_MENU))
        return;
    auto* menu = static_cast<GS_FlashMainMenu*>(top);
    if (running)
        menu->StartUpdateAndRender();
    else
        menu->StopUpdateAndRender();
}

// Quitting is chosen inside the frame's Flash update, with the application and the device in use
// further up the call stack: destroying the application there would leave the frame drawing with a
// deleted application. The platform's exit event runs the same shutdown (saves included) at the top
// of the next loop turn.
void quitApplication()
{
    platform::postExit();
}

void showPromotion()
{
    if (!g_app)
        return;
    g_app->ClearStateStack();
    g_app->PushState(new GS_Promotion());
}

bool loadStrings(const char* pack)
{
    return g_app && pack && g_app->LoadStrings(pack);
}

bool takeMenuResumed()
{
    const bool resumed = GS_FlashMainMenu::s_isResumeFlashMenu;
    GS_FlashMainMenu::s_isResumeFlashMenu = false;
    return resumed;
}

bool takeReLoadControl()
{
    const bool set = g_reLoadControl;
    g_reLoadControl = false;
    return set;
}

void popGameState()
{
    if (g_app)
        g_app->PopState();
}

void useLevelStrings(bool level)
{
    if (g_app)
        g_app->SetCurrentStrings(level ? g_app->GetLevelStrings() : g_app->GetMainStrings());
}

bool getEndOfMatchState(int* countdownMs, int* inputLockMs)
{
    gxGameState* top = g_app ? g_app->CurrentState() : nullptr;
    if (!top || !top->isKindOf(Application::KIND_END_MULTIPLAYER))
        return false;
    auto* end = static_cast<GS_EndMultiplayer*>(top);
    if (countdownMs)
        *countdownMs = end->GetTimer();
    if (inputLockMs)
        *inputLockMs = end->m_inputLockMs;
    return true;
}

} // namespace

void APP_InstallMenuShellServices()
{
    SUiShellServices ui = UI_GetShellServices();
    ui.hasGyroscope = []() { return Application::HasGyroscope(); };
    // clearTouchKeyPresses keeps its default (nothing): this shell's touch screen keeps no press or
    // release flags of its own; its reports become events at once.
    ui.setMenuBackgroundRunning = &setMenuBackgroundRunning;
    ui.startLevel = &APP_StartLevel;
    ui.quitApplication = &quitApplication;
    ui.showPromotion = &showPromotion;
    ui.loadStrings = &loadStrings;
    ui.takeMenuResumed = &takeMenuResumed;
    ui.loadInterfaceData = []() { return Application::LoadInterfaceData(); };
    ui.takeReLoadControl = &takeReLoadControl;
    ui.popGameState = &popGameState;
    ui.getEndOfMatchState = &getEndOfMatchState;
    ui.useLevelStrings = &useLevelStrings;
    ui.setOnlineMode = [](int mode)
    {
        if (Application* app = Application::GetInstance())
            app->m_goOnlineRequest = mode;
    };
    ui.getOnlineMode = []()
    {
        Application* app = Application::GetInstance();
        return app ? app->m_goOnlineRequest : 0;
    };
    UI_InstallShellServices(ui);
}
