/*
 * Runs the common life of a Flash menu screen: it takes focus, shows its shared widgets, registers
 * its own touch widgets and lets everything go again. GotFocus brings the manager's shared widgets
 * in line with m_widgetIds and then registers and resets the widgets in m_widgets; LostFocus
 * undoes the text cache, and Hide clears the shared widgets for a screen shown at depth 1. A touch
 * that arrives while buttons animate is kept in m_pendingEvent by WaitAllButtonsReady and replayed
 * by Update. TakeBounds turns clip rectangles into touch rectangles and reports success only when
 * no widget failed. The remaining functions hide clips in bulk, set a substitute touch zone and
 * react to a lost lobby.
 */
#include "game/ui/menus/MenuState.h"

#include "engine/os/Printer.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/CQVLive.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraManager.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuWidget.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashSlider.h"

#include <cstring>
#include <string>

namespace
{
// Event id of the HUD's zoom-in button, hidden at focus time while a non-sniper weapon is held.
const int kZoomInEventId = 16;

// Confirmation kinds of the main-menu dialog for a lost lobby.
const int kConfirmLoggedInElsewhere = 19;
const int kConfirmLobbyLost = 20;

// Length of the "btn_" prefix that a button clip path loses to name its hit-zone clip.
const std::size_t kButtonPrefixLength = 4;

// True when a level exists whose weapon manager has a current weapon that is not a sniper weapon.
bool holdsNonSniperWeapon()
{
    // Each step tolerates a missing object: with no level, no weapon manager or no current weapon
    // the answer is false, and GotFocus leaves the zoom button alone.
    CLevel* level = CLevel::GetLevel();
    CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr;
    return weapons && weapons->GetCurrentWeaponComponent() && !weapons->CurrentWeaponIsSniper();
}

FlashEventManager* eventManager()
{
    return FlashManager::GetInstance()->GetEvManager();
}

// Clips of the main menu's global buttons, hidden before a main-menu screen shows its own.
const char* const kGlobalButtons[] = {"btn_lok_changename",
                                      "btn_lok_local_title",
                                      "btn_lok_joingame",
                                      "btn_lok_creategame",
                                      "btn_lok_multiplayer_title",
                                      "btn_lok_localbt",
                                      "btn_lok_localwifi",
                                      "btn_lok_online",
                                      "btn_lok_mm_language",
                                      "btn_lok_options_title",
                                      "btn_lok_mm_controls",
                                      "btn_lok_mm_sounds",
                                      "btn_lok_mm_advanced",
                                      "btn_lok_mm_help",
                                      "btn_lok_continue",
                                      "btn_lok_multiplayer",
                                      "btn_lok_newgame",
                                      "btn_lok_levels",
                                      "btn_lok_options",
                                      "btn_exit",
                                      "btn_back",
                                      "btn_lok_newgame_first",
                                      "btn_lok_multiplayer_first",
                                      "btn_lok_options_first"};
} // namespace

MenuState::MenuState(const char* name) : MenuFX::State(name)
{
    // Sets the touch id to -1, so the first Update does not hand an event that never happened to
    // HandleEvent.
    ConsumeEvent();
}

MenuState::~MenuState()
{
    // The event manager was given raw pointers in GotFocus, so it has to drop them before the loop
    // below deletes the widgets.
    if (FlashEventManager* events = eventManager())
        events->RemoveAllObjects();
    for (FlashEventableObject* widget : m_widgets)
        delete widget;
    m_widgets.clear();
    m_widgetIds.clear();
}

void MenuState::Show()
{
    // Hide reads this depth later, when the manager's own depth may already have changed.
    m_showDepth = FlashManager::GetInstance()->GetDepth();
}

void MenuState::Hide()
{
    FlashManager* manager = FlashManager::GetInstance();
    // Only a screen shown at depth 1 clears the shared widgets. One shown at depth 2, on top of
    // another, skips the loop and leaves the widgets as they are.
    if (m_showDepth == 1)
    {
        const bool anims = manager->AreAnimsEnabled();
        for (int i = 0; i < manager->GetWidgetsCount(); ++i)
        {
            MenuWidget* widget = manager->GetWidget(i);
            if (widget && widget->IsVisible() && widget->AutoHide())
                widget->Hide(anims);
        }
    }
    // With the depth back at 0, a second Hide without a Show in between does not touch the shared
    // widgets.
    m_showDepth = 0;
}

// Works in a fixed order: button labels go into the text cache, visible shared widgets are
// enabled, disabled or hidden, the listed ones still missing are shown, and last the screen's own
// widgets are registered and reset.
void MenuState::GotFocus()
{
    m_active = true;

    // Labels of the screen's buttons go to the shared text cache, so the text fields the movie
    // creates from now on start with their localised text.
    bool anyButton = false;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (widget && widget->IsFlashButtonInstance())
        {
            // The cast relies on the IsFlashButtonInstance test above; other widget kinds have no
            // label to cache here.
            static_cast<FlashButton*>(widget)->FillCache();
            anyButton = true;
        }
    }
    if (anyButton)
        flashrt::edit_text_character::m_SharedCachePool.enable(true);

    FlashManager* manager = FlashManager::GetInstance();
    const bool anims = manager->AreAnimsEnabled();
    for (int i = 0; i < manager->GetWidgetsCount(); ++i)
    {
        MenuWidget* widget = manager->GetWidget(i);
        if (!widget || !widget->IsVisible())
            continue;
        // A shared widget is identified by its index in the manager's list, the same number that
        // m_widgetIds holds.
        bool listed = false;
        for (int id : m_widgetIds)
            listed = listed || id == i;
        // Suppose widgets 1 and 2 are visible and the screen lists only 2. Then 2 is enabled,
        // while 1 is disabled under a modal screen; under any other screen it is hidden if its
        // AutoHide allows that, and otherwise left alone.
        if (listed)
            widget->Enable();
        else if (IsModal())
            widget->Disable();
        else if (widget->AutoHide())
            widget->Hide(anims);
    }
    // Widgets that are already visible are skipped, so their fade-in does not restart. One that is
    // still fading out already counts as not visible and is shown again.
    for (int id : m_widgetIds)
    {
        MenuWidget* widget = manager->GetWidget(id);
        if (widget && !widget->IsVisible())
            widget->Show();
    }

    FlashEventManager* events = eventManager();
    for (FlashEventableObject* widget : m_widgets)
    {
        if (!widget)
            continue;
        if (events)
            events->Add(widget);
        // The button is registered like the others and only its state differs; the reset below is
        // skipped for it.
        if (widget->GetEventId() == kZoomInEventId && holdsNonSniperWeapon())
        {
            widget->SetState(FlashEventableObject::STATE_HIDDEN);
            continue;
        }
        // The detour through the disabled state makes every widget that is not disabled replay
        // the look of its state, even when it ends where it was.
        int state = widget->GetState();
        // Disabled and hidden survive the change of focus, while any other state, such as one left
        // over from a press, falls back to normal.
        if (state != FlashEventableObject::STATE_DISABLED && state != FlashEventableObject::STATE_HIDDEN)
            state = FlashEventableObject::STATE_NORMAL;
        widget->SetState(FlashEventableObject::STATE_DISABLED);
        widget->SetState(state);
    }
}

void MenuState::LostFocus()
{
    m_active = false;
    // Ends what GotFocus began. The cache is emptied as well as switched off, so labels of this
    // screen do not carry over to the next one.
    flashrt::edit_text_character::m_SharedCachePool.clear();
    flashrt::edit_text_character::m_SharedCachePool.enable(false);
}

void MenuState::Update()
{
    // The same event is delivered on every Update until something calls ConsumeEvent, which
    // WaitAllButtonsReady does once the buttons have settled.
    if (HasEvent())
        HandleEvent(m_pendingEvent);
}

// Meant to be called from a HandleEvent override, which returns at once on true and acts on the
// event on false.
bool MenuState::WaitAllButtonsReady(const SEventInfo& event)
{
    if (AllButtonsReady())
    {
        // During a replay from Update the argument can be m_pendingEvent itself, in which case its
        // touch id reads -1 after this line.
        ConsumeEvent();
        return false;
    }
    // There is room for one event. A newer touch is dropped while one waits, and a replayed event
    // simply goes on waiting.
    if (HasEvent())
        return true;
    // Only phase 2 is worth keeping for later; events of other phases are swallowed while buttons
    // animate.
    if (event.m_phase != 2)
        return true;
    // A copy is stored, because the caller's event need not outlive this call.
    m_pendingEvent = event;
    m_pendingEvent.m_bFirstPress = false;
    return true;
}

bool MenuState::AllButtonsReady() const
{
    // Normal, disabled and hidden count as settled. Null entries are skipped, and a screen without
    // widgets is ready at once.
    for (const FlashEventableObject* widget : m_widgets)
    {
        if (!widget)
            continue;
        const int state = widget->GetState();
        if (state != FlashEventableObject::STATE_NORMAL && state != FlashEventableObject::STATE_DISABLED &&
            state != FlashEventableObject::STATE_HIDDEN)
            return false;
    }
    return true;
}

bool MenuState::WidgetAnimationPlaying() const
{
    // Looks at every visible shared widget, not just those this screen lists. A widget that is
    // fading out has already cleared its visible flag and is not counted.
    FlashManager* manager = FlashManager::GetInstance();
    for (int i = 0; i < manager->GetWidgetsCount(); ++i)
    {
        MenuWidget* widget = manager->GetWidget(i);
        if (!widget || !widget->IsVisible())
            continue;
        flashrt::character* clip = widget->GetCharacter();
        if (clip && clip->get_play_state() != flashrt::character::STOP)
            return true;
    }
    return false;
}

// Can be called again until it succeeds: rectangles found on one pass are set straight away, but
// m_boundsTaken and OnBoundsTaken wait for a pass on which no widget failed. A screen with no
// widgets succeeds on the first call.
void MenuState::TakeBounds()
{
    FlashManager* manager = FlashManager::GetInstance();
    bool allFound = true;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (!widget)
            continue;
        const int kind = widget->GetKind();
        // Skipped without counting as a failure, so a joystick does not hold back the other
        // widgets.
        if (kind == FlashEventableObject::KIND_ROTATE_JOYSTICK)
            continue;
        if (kind == FlashEventableObject::KIND_SLIDER)
        {
            FlashSlider* slider = static_cast<FlashSlider*>(widget);
            vitrel::core::rect<int> knob;
            vitrel::core::rect<int> track;
            if (slider->GetCharacter().GetBounds(knob) && slider->GetCharacterBG().GetBounds(track))
            {
                // The touch area runs the length of the track but has the height of the knob. A
                // track of X 100 to 300 and Y 48 to 52 with a knob of Y 40 to 60 gives X 100 to
                // 300 and Y 40 to 60.
                track.UpperLeftCorner.Y = knob.UpperLeftCorner.Y;
                track.LowerRightCorner.Y = knob.LowerRightCorner.Y;
                slider->SetBounds(track);
            }
            else
            {
                allFound = false;
            }
            continue;
        }
        if (!widget->IsFlashButtonInstance())
        {
            // Only buttons, plain sliders and rotate joysticks have a touch rectangle here.
            vitrel::os::Printer::logf(vitrel::ELL_ERROR, "Menu %s: a widget of kind %d has no bounds to take",
                                      GetName(), kind);
            // Such a widget fails on each pass, so a screen that holds one does not reach
            // OnBoundsTaken through this method.
            allFound = false;
            continue;
        }
        FlashButton* button = static_cast<FlashButton*>(widget);
        FlashCharacter& clip = button->GetButtonClip();
        if (button->m_useHitZone)
        {
            const char* path = clip.GetName();
            const std::size_t length = path ? std::strlen(path) : 0;
            // Without this test, skipping the prefix of a shorter path would start reading beyond
            // its end.
            if (length < kButtonPrefixLength)
            {
                vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                          "Menu %s: button path \"%s\" is too short to name a hit zone",
                                          GetName(), path ? path : "");
                allFound = false;
                continue;
            }
            // The path "btn_back" gives "back_hitzone".
            const std::string zone = std::string(path + kButtonPrefixLength) + "_hitzone";
            manager->SetVisible(zone.c_str(), false, false);
            vitrel::core::rect<int> r;
            int x = 0;
            int y = 0;
            if (manager->GetBounds(r, zone.c_str()))
            {
                clip.GetPosition(x, y);
                // The zone's rectangle is moved by the position of the button clip. A zone from
                // (-10, -10) to (50, 30) with the button at (200, 100) becomes (190, 90) to (250,
                // 130).
                r.UpperLeftCorner.X += x;
                r.UpperLeftCorner.Y += y;
                r.LowerRightCorner.X += x;
                r.LowerRightCorner.Y += y;
                button->SetBounds(r);
            }
            else
            {
                allFound = false;
            }
        }
        else
        {
            // Without a hit zone the button's own clip supplies the rectangle, with no offset
            // added.
            vitrel::core::rect<int> r;
            if (clip.GetBounds(r))
                button->SetBounds(r);
            else
                allFound = false;
        }
    }
    if (allFound)
    {
        m_boundsTaken = true;
        OnBoundsTaken();
    }
}

// Acts on the clips directly and leaves the m_visible flags of the MenuWidget objects unchanged,
// so a widget whose clip is hidden here can still report itself visible.
void MenuState::HideAllElements()
{
    FlashManager* manager = FlashManager::GetInstance();
    flashrt::character* root = manager->GetFlashRoot();
    if (!root)
        return;
    flashrt::array<flashrt::character*>& found = manager->FindCharacters(root, nullptr, 0);
    for (int i = 0; i < found.size(); ++i)
    {
        flashrt::character* c = found[i];
        if (!c)
            continue;
        const int kind = c->get_kind();
        if (kind != flashrt::character::KIND_SPRITE && kind != flashrt::character::KIND_EDIT_TEXT)
            continue;
        const flashrt::rt_string& name = c->get_name();
        // Unnamed clips are left alone, and so is the HUD widget; named clips inside the HUD are
        // still hidden if the search returns them.
        if (name.length() == 0 || std::strcmp(name.c_str(), "widgetHUD") == 0)
            continue;
        c->set_visible(false);
    }
}

int MenuState::UpdateLobbyConnectionStatus()
{
    ZentraManager* online = ZentraManager::Singleton;
    if (!online || !online->m_lobby)
        return 1;
    int code = online->m_lobby->m_errorID;
    // A disabled WLAN overrides whatever error the lobby holds, so even a login elsewhere is then
    // reported as kind 20 instead of 19.
    if (!UI_IsWLanEnabled())
        code = -2;
    int type = 0;
    if (code == CLobbySkin::ERROR_LOGGED_IN_ELSEWHERE)
        type = kConfirmLoggedInElsewhere;
    else if (code == 50 || code == 40 || code == 41 || code == -2)
        type = kConfirmLobbyLost;
    else
        return 0;

    // From here on the loss is certain: the room flag and the online mode are reset before the
    // dialog is pushed.
    if (MpManager::Singleton)
        MpManager::Singleton->m_stillInRoom = false;
    UI_SetOnlineMode(0);
    if (online->IsAvailable() && online->m_live)
        online->m_live->IsHandleEventBack(true);
    FlashManager* manager = FlashManager::GetInstance();
    manager->PushMenu("MainMenuConfirm", false);
    // Fetched after the push, and given its kind before it is asked to show its text. If there is
    // no dialog object, the loss still counts as reported.
    if (Menus::MainMenuConfirm* confirm = manager->ConfirmForActionMainMenu())
    {
        confirm->SetConfirmActionType(type);
        confirm->ShowConfirmText();
    }
    return 1;
}

// The list includes "btn_back" and "btn_exit", so a screen that needs them has to make them
// visible again after this call.
void HideGlobalButtons()
{
    FlashManager* manager = FlashManager::GetInstance();
    for (const char* name : kGlobalButtons)
        manager->SetVisible(name, false, false);
}

namespace Menus
{
void SetAlternativeTouchZone(FlashButton* button, const char* path)
{
    if (!button)
        return;
    vitrel::core::rect<int> r(0, 0, 0, 0);
    // Discards anything a failed lookup may have left in r; the button then gets a zone of zero
    // size at its own position.
    if (!FlashManager::GetInstance()->GetBounds(r, path))
        r = vitrel::core::rect<int>(0, 0, 0, 0);
    int bx = 0;
    int by = 0;
    button->GetPos(bx, by);
    const int w = r.LowerRightCorner.X - r.UpperLeftCorner.X;
    const int h = r.LowerRightCorner.Y - r.UpperLeftCorner.Y;
    // This overload is given a centre and a size. Clip bounds from (-20, -10) to (60, 30) with the
    // button at (100, 50) give w 80, h 40 and the centre (120, 60).
    button->SetBounds(r.UpperLeftCorner.X + bx + w / 2, r.UpperLeftCorner.Y + by + h / 2, w, h, false);
}
} // namespace Menus
