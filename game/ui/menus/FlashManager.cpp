/*
 * Switches the Flash interface between the main menu movie, the in-game movie and none, and drives
 * the loaded one frame by frame. `Init` has to run first, since it creates the touch router and
 * the movie front end; `SetInternalState` then takes the old movie's objects down before it loads
 * the next. Touches come in through `onEvent`, which only queues them; `update` routes them and
 * then advances the movie, and `Draw` renders it. The menu calls drop pending touches before they
 * change the stack, so a touch meant for one screen does not act on the next.
 */
#include "game/ui/menus/FlashManager.h"

#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/Printer.h"
#include "engine/video/IVideoDriver.h"
#include "flashrt/root.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/ingame/MpInGameMenu.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MenuWidget.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/ScreenSize.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashDeathMatchTable.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <cstdio>
#include <cstring>

namespace
{

/// Global event ids of touches: press and release, and move.
const unsigned int kTouchEvent = 4;
const unsigned int kTouchMoveEvent = 5;

/// Movie base name and menu behaviour of internal states 0 and 1.
struct SMovieMode
{
    const char* base;
    FlashEventManager::MenuBehavior behavior;
};
// Indexed directly by the internal state, so the order of the rows matters. State 2 has no row;
// `SetInternalState` returns before the lookup for it.
const SMovieMode kMovieModes[2] = {{"MainMenu", FlashEventManager::BEHAVIOR_MENU},
                                   {"HUD", FlashEventManager::BEHAVIOR_CONTROLS}};

vitrel::video::IVideoDriver* videoDriver()
{
    vitrel::IDevice* device = UI_GetDevice();
    return device ? device->getVideoDriver() : nullptr;
}

// Passed to `ChooseScreenMovie` as its file test. Without a file system every name counts as
// missing, so `LoadSwf` ends in its error log instead of a load.
bool movieFileExists(const char* name)
{
    vitrel::io::IFileSystem* fileSystem = SwfGetFileSystem();
    return fileSystem && fileSystem->existFile(name);
}

} // namespace

FlashManager* FlashManager::GetInstance()
{
    static FlashManager s_instance;
    return &s_instance;
}

FlashManager* GetFlashManager()
{
    return FlashManager::GetInstance();
}

FlashManager::FlashManager()
{
    // Only these four entries are set. The other eight keep the 0 of the member's initialiser, not
    // 1.0, so code that reads the array must not take them as a ready scale.
    m_textScale[5] = 0.77f;
    m_textScale[6] = 0.9f;
    m_textScale[9] = 0.8f;
    m_textScale[11] = 0.7f;
}

FlashManager::~FlashManager()
{
    // Widgets and states go only with a switch of the internal state; the process is ending.
    delete m_eventManager;
    m_eventManager = nullptr;
    delete m_menuFX;
    m_menuFX = nullptr;
}

void FlashManager::Init()
{
    Flumex::InitializationParameters parameters;
    parameters.videoDriver = videoDriver();
    parameters.textureLoader = &FlashManager::TextureLoaderCallback;
    const int language = GetGameLanguage();
    // Both ends of the range count: language 9 gets 1024, language 10 gets 512.
    parameters.glyphCacheWidth = language >= 5 && language <= 9 ? 1024 : 512;
    parameters.glyphCacheHeight = 1024;
    parameters.bitmapGlyphCacheWidth = 0;
    parameters.bitmapGlyphCacheHeight = 0;
    parameters.glyphFlag = true;
    parameters.glyphScale = 1.0f;
    Flumex::Initialize(parameters);

    // On a first call both pointers are null and the deletes do nothing; on a repeated call they
    // keep the old objects from leaking.
    delete m_eventManager;
    m_eventManager = new FlashEventManager();
    delete m_menuFX;
    m_menuFX = new MyMenuFX();
    // The state starts as 2, so on a first `Init` this returns at once.
    SetInternalState(2);

    if (GlobalEventManager::Singleton)
    {
        GlobalEventManager::Singleton->attach(kTouchEvent, this);
        GlobalEventManager::Singleton->attach(kTouchMoveEvent, this);
    }
}

void FlashManager::Release()
{
    // Detached before the deletes, so no touch is sent here while the router goes away. The front
    // end is deleted before `Flumex::Finalize`, the reverse of the order in `Init`.
    if (GlobalEventManager::Singleton)
    {
        GlobalEventManager::Singleton->detach(kTouchEvent, this);
        GlobalEventManager::Singleton->detach(kTouchMoveEvent, this);
    }
    delete m_menuFX;
    m_menuFX = nullptr;
    delete m_eventManager;
    m_eventManager = nullptr;
    Flumex::Finalize();
}

void FlashManager::SetInternalState(int state)
{
    if (state < 0 || state > 2)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "FlashManager: internal state %d refused (0 main menu, 1 in game, 2 none)",
                                  state);
        return;
    }
    // Asking for the current state does nothing, so a movie can be reloaded only by going through
    // another state.
    if (state == m_internalState)
        return;

    if (m_internalState == 0 || m_internalState == 1)
    {
        if (m_eventManager)
        {
            // The router holds plain pointers to widgets it does not own. It is emptied before
            // they are destroyed, or a later touch would follow a dangling pointer.
            m_eventManager->RemoveAllObjects();
            m_eventManager->ClearAllEvents();
        }
        DestroyWidgets();
        DestroyStates();
        if (m_menuFX)
            m_menuFX->Unload();
        Flumex::ClearFonts(Flumex::GetDefaultContext());
        Flumex::ClearGlyphTextureCaches(Flumex::GetDefaultContext());
        if (vitrel::video::IVideoDriver* driver = videoDriver())
            driver->removeUnused();
    }

    // Set before the load, so code called from here on already reads the new state. It also stays
    // set when `LoadSwf` finds no movie.
    m_internalState = state;
    if (state == 2)
        return;

    const SMovieMode& mode = kMovieModes[state];
    LoadSwf(mode.base);
    if (m_menuFX)
        m_menuFX->SetInputBehavior(4);
    CreateWidgets();
    CreateStates();
    Flumex::ForceTexturesToVRAM(true, Flumex::GetDefaultContext());
    if (m_eventManager)
        m_eventManager->SetMenuBehavior(mode.behavior);
}

void FlashManager::LoadSwf(const char* base)
{
    char name[64];
    const std::string movie = ChooseScreenMovie(base, &UI_IsScreenRes, &movieFileExists);
    if (!movie.empty())
    {
        std::snprintf(name, sizeof name, "%s", movie.c_str());
    }
    else
    {
        // The fallback when no movie suits the screen: "HUD" becomes "HUD_android.swf". If that is
        // missing too, the scales keep their former values.
        std::snprintf(name, sizeof name, "%s_android.swf", base);
        if (!movieFileExists(name))
        {
            vitrel::os::Printer::logf(
                vitrel::ELL_ERROR,
                "FlashManager: no movie \"%s\" for this screen and no \"%s\"; nothing loaded", base, name);
            return;
        }
    }
    if (!m_menuFX)
        return;
    m_menuFX->Load(name, nullptr);

    if (flashrt::root* root = m_menuFX->GetRoot())
    {
        // Movie units per screen pixel: a movie 960 wide on a screen 1920 wide gives 0.5, so
        // screen x 400 is movie x 200. The screen size must not be zero.
        m_scaleX = static_cast<float>(root->get_movie_width()) / static_cast<float>(UI_GetScreenWidth());
        m_scaleY = static_cast<float>(root->get_movie_height()) / static_cast<float>(UI_GetScreenHeight());
    }
    else
    {
        m_scaleX = 1.0f;
        m_scaleY = 1.0f;
    }

    // Every menu widget clip starts hidden.
    if (flashrt::character* movie = m_menuFX->GetFlashRoot())
    {
        flashrt::array<flashrt::character*>& clips = m_menuFX->FindCharacters(movie, "widget", 0);
        for (int i = 0; i < clips.size(); ++i)
            clips[i]->set_visible(false);
    }
}

// An interruption is not considered here: the interface can still be drawn while `onEvent`
// discards touches.
bool FlashManager::CanDraw() const
{
    return m_menuFX && m_visible && m_internalState != 2;
}

void FlashManager::SetInterrupted(bool interrupted)
{
    m_interrupted = interrupted;
    // Runs at the start and at the end of an interruption, so a finger held across either one
    // loses its live event.
    if (m_eventManager)
        m_eventManager->OnInterrupt(interrupted);
    if (MenuState* current = m_menuFX ? static_cast<MenuState*>(m_menuFX->GetCurrentState()) : nullptr)
    {
        current->ConsumeEvent();
        current->SetInterrupted(interrupted);
    }
}

void FlashManager::update(float ms)
{
    if (!m_menuFX || m_internalState == 2 || !m_visible)
        return;
    // Handlers run before the visibility pass, so a widget they show or hide is already counted in
    // this frame.
    if (m_eventManager)
        m_eventManager->Update();

    // Widget visibility pass: a shown widget, or a hidden one whose hide animation still plays,
    // keeps the movie running; a clip whose hide animation has stopped is made invisible.
    bool idle = true;
    for (MenuWidget* widget : m_widgets)
    {
        if (!widget)
            continue;
        if (widget->IsVisible())
        {
            idle = false;
            continue;
        }
        flashrt::character* clip = widget->GetCharacter();
        if (!clip || !clip->get_visible())
            continue;
        // A clip still playing keeps `idle` false, because without the movie update its hide
        // animation would never reach the end. Once stopped it is made invisible and later frames
        // skip it above.
        if (clip->get_play_state() == flashrt::character::STOP)
            clip->set_visible(false);
        else
            idle = false;
    }
    m_widgetsIdle = idle;

    // The cast drops the fraction: 16.9 ms advances the movie by 16.
    if (!idle)
        m_menuFX->Update(static_cast<int>(ms), true);
}

void FlashManager::Draw()
{
    if (!m_menuFX || !m_visible || m_internalState == 2)
        return;
    Flumex::SetOrientation(static_cast<flashrt::render_handler::orientation_mode>(0));
    const float scale = UI_GetDeviceScaleFactor();
    m_menuFX->SetViewport(0, 0, static_cast<int>(static_cast<float>(UI_GetScreenWidth()) * scale),
                          static_cast<int>(static_cast<float>(UI_GetScreenHeight()) * scale));
    if (GetDepth() > 0)
        m_menuFX->Render();
}

void FlashManager::onEvent(const IEvent* event, const EventManager* manager)
{
    if (!m_eventManager)
        return;
    // When touches are not accepted, the queue is cleared and not merely left alone; otherwise a
    // finger pressed earlier would still count as down later, its release having been missed here.
    if (m_menuFX && m_internalState != 2 && m_visible && !m_interrupted)
        m_eventManager->ProcessEventSync(event, manager);
    else
        m_eventManager->ClearAllEvents();
}

void FlashManager::PushMenu(const char* name, bool /*unused*/)
{
    if (m_eventManager)
        m_eventManager->ClearAllEvents();
    m_widgetsIdle = false;
    if (!m_menuFX || !name)
        return;
    MenuFX::State* current = m_menuFX->GetCurrentState();
    // A substring test: with "MpInGameMenu" on top, pushing "InGameMenu" does nothing. The touches
    // have been dropped by then all the same.
    if (current && std::strstr(current->GetName(), name))
        return;
    m_menuFX->PushMenu(name);
}

void FlashManager::PopMenu(bool /*unused*/) const
{
    if (m_eventManager)
        m_eventManager->ClearAllEvents();
    if (m_menuFX && GetDepth() >= 1)
        m_menuFX->PopMenu();
}

void FlashManager::PopToMenu(const char* name, bool /*unused*/) const
{
    if (m_eventManager)
        m_eventManager->ClearAllEvents();
    if (!m_menuFX || !name)
        return;
    // Compares whole names, unlike `PushMenu`. With A, B, C on the stack, "B" leaves A and B; a
    // name that is not on the stack empties it.
    while (GetDepth() >= 1 && GetCurrentMenuName() != name)
        m_menuFX->PopMenu();
}

void FlashManager::PopAll() const
{
    if (m_eventManager)
    {
        m_eventManager->ClearAllEvents();
        // The screens leave without losing the focus, so their widgets would stay registered and
        // take the touches meant for the next screen, which registers its own after them.
        m_eventManager->RemoveAllObjects();
        // Keeps events from going to a screen that has left. Until another handler is set,
        // `AddEvent` adds nothing.
        m_eventManager->SetHandler(nullptr);
    }
    if (m_menuFX)
        m_menuFX->PopAll();
}

int FlashManager::GetDepth() const
{
    return m_menuFX ? m_menuFX->GetStackDepth() : 0;
}

std::string FlashManager::GetCurrentMenuName() const
{
    MenuFX::State* current = m_menuFX ? m_menuFX->GetCurrentState() : nullptr;
    return current ? std::string(current->GetName()) : std::string();
}

MenuState* FlashManager::CurrentStateNamed(const char* part) const
{
    MenuFX::State* current = m_menuFX ? m_menuFX->GetCurrentState() : nullptr;
    if (!current || !std::strstr(current->GetName(), part))
        return nullptr;
    // Every state the manager registers is a menu screen.
    return static_cast<MenuState*>(current);
}

bool FlashManager::UpdateScoreBoard()
{
    MenuState* state = CurrentStateNamed("MpInGameMenu");
    if (state == nullptr)
        return false;
    // The name test accepts any name containing the text, so the class is checked too. The result
    // true says only that such a screen is on top, not that a table was filled.
    auto* menu = dynamic_cast<Menus::MpInGameMenu*>(state);
    if (menu != nullptr && menu->GetScoreTable() != nullptr)
        menu->GetScoreTable()->FillInTableRows();
    return true;
}

MenuWidget* FlashManager::GetWidget(int number)
{
    // The negative check must come before the cast, which would turn -1 into a huge index. The
    // entry returned may itself be null.
    if (number < 0 || number >= static_cast<int>(m_widgets.size()))
        return nullptr;
    return m_widgets[static_cast<std::size_t>(number)];
}

flashrt::character* FlashManager::GetFlashRoot() const
{
    return m_menuFX ? m_menuFX->GetFlashRoot() : nullptr;
}

bool FlashManager::IsButtonVisible(int id)
{
    FlashEventableObject* object = m_eventManager ? m_eventManager->GetObject(id) : nullptr;
    // Any state but hidden counts as visible, a disabled button included; an id that is not
    // registered counts as not visible.
    return object && object->GetState() != FlashEventableObject::STATE_HIDDEN;
}

void FlashManager::SetButtonVisible(int id, bool visible)
{
    FlashEventableObject* object = m_eventManager ? m_eventManager->GetObject(id) : nullptr;
    // Showing asks for the normal state, not the one before hiding, so it does not preserve a
    // disabled state. For an unregistered id the request is lost.
    if (object)
        object->SetState(visible ? FlashEventableObject::STATE_NORMAL : FlashEventableObject::STATE_HIDDEN);
}
