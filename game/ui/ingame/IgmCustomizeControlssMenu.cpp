/*
 * Lets the player drag five HUD buttons to new places and saves the layout. The editor has widgets
 * of its own on the HUD's clips, so gaining focus brings the HUD up, hides what would be in the
 * way and remembers its state; losing focus puts that back. A drag moves the widget on each valid
 * move, and the release records its position in m_positions by slot and passes it to the manager.
 * Going back fills unset slots with defaults, copies the vector to the level and writes it out.
 * Reset and Back act only on a release inside them.
 */
#include "game/ui/ingame/IgmCustomizeControlssMenu.h"

#include "game/level/CLevel.h"
#include "game/objects/IShopServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/SlomoButton.h"
#include "game/ui/hud/StanceButton.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuWidget.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"

#include "flashrt/character.h"

namespace
{

constexpr int kEditorWidget = 9;

// The HUD's own buttons are fetched with these same ids when the editor closes, so an id changed
// here alone would no longer find its HUD button.
constexpr int kEventFire = 1;
constexpr int kEventMelee = 11;
constexpr int kEventSlomo = 12;
constexpr int kEventStance = 13;
constexpr int kEventSprint = 15;
constexpr int kEventZoomIn = 16;
constexpr int kEventZoomOut = 17;
constexpr int kEventReset = 51;
constexpr int kEventBack = 52;
constexpr int kEventDeviceBack = 442;

/// The HUD's weapon carousel.
constexpr int kHudCarousel = 3;

/// Shows or hides a menu widget clip ("widgetHUD", "widgetIGM") through its menu widget, so that
/// its fade plays and the menu framework knows whether it is up; a clip that is no menu widget
/// only has its visible flag set.
void SetMenuWidgetClipVisible(const char* clip, bool visible)
{
    FlashManager* manager = FlashManager::GetInstance();
    const flashrt::character* ch = manager->FindElement(clip);
    for (int i = 0; ch && i < manager->GetWidgetsCount(); ++i)
    {
        // A menu widget is recognised by its character being the very object found for the clip,
        // so names are not compared again.
        MenuWidget* widget = manager->GetWidget(i);
        if (!widget || widget->GetCharacter() != ch)
            continue;
        // Show and Hide run only on a real change. HideUnneededStuff may be called repeatedly
        // during a visit, and the fade must not restart each time.
        if (visible && !widget->IsVisible())
            widget->Show();
        else if (!visible && widget->IsVisible())
            widget->Hide(false);
        return;
    }
    // Reached only when no menu widget owns the clip, or when the clip was not found.
    manager->SetVisible(clip, visible, false);
}

/// The slot of the saved layout for a button's event id, or -1.
int SlotOf(int eventId)
{
    // The numbers are indexes into the stored layout, so renumbering them would give saved
    // positions to the wrong buttons. The zoom buttons have slots although IsDraggable refuses
    // them.
    switch (eventId)
    {
    case kEventFire:
        return 0;
    case kEventSlomo:
        return 1;
    case kEventStance:
        return 2;
    case kEventSprint:
        return 3;
    case kEventMelee:
        return 4;
    case kEventZoomIn:
        return 5;
    case kEventZoomOut:
        return 6;
    default:
        return -1;
    }
}

/// The buttons the player can drag.
bool IsDraggable(int eventId)
{
    return eventId == kEventFire || eventId == kEventMelee || eventId == kEventSlomo ||
           eventId == kEventStance || eventId == kEventSprint;
}

} // namespace

namespace Menus
{

IgmCustomizeControlssMenu::IgmCustomizeControlssMenu() : MenuState("IgmCustomizeControlsMenu")
{
    m_widgetIds.push_back(kEditorWidget);
    m_pBack = new FlashButton("btn_controlsback", kEventBack, "txt_controlsback", 764, false, false);
    m_pReset = new FlashButton("btn_controlsreset", kEventReset, "txt_reset", 141, false, false);
    m_pFire = new FlashButton("btn_primary", kEventFire, nullptr, -1, false, false);
    m_pSlomo = new SlomoButton(kEventSlomo);
    m_pStance = new StanceButton("btn_stand", "btn_crouch", kEventStance);
    m_pSprint = new FlashButton("btn_sprint", kEventSprint, nullptr, -1, false, false);
    m_pMelee = new FlashButton("btn_melee", kEventMelee, nullptr, -1, false, false);
    // SetAllStates, Widget and InitButtonsData all work through this list, so a new editor button
    // has to be added here to be shown, found and filed.
    for (FlashEventableObject* widget : std::initializer_list<FlashEventableObject*>{
             m_pBack, m_pReset, m_pFire, m_pSlomo, m_pStance, m_pSprint, m_pMelee})
        m_widgets.push_back(widget);
}

void IgmCustomizeControlssMenu::SetAllStates(int state)
{
    for (FlashEventableObject* widget : m_widgets)
        if (widget)
            widget->SetState(state);
}

FlashEventableObject* IgmCustomizeControlssMenu::Widget(int eventId) const
{
    for (FlashEventableObject* widget : m_widgets)
        if (widget && widget->GetEventId() == eventId)
            return widget;
    return nullptr;
}

void IgmCustomizeControlssMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->SetHandler(this);
    // A button follows its finger wherever it goes, as the HUD's controls do.
    events->SetMenuBehavior(FlashEventManager::BEHAVIOR_CONTROLS);
    // The buttons are filed first, then the HUD is brought up and cleared, and only then are the
    // editor's widgets set to normal, once the clips they use are showing.
    InitButtonsData();
    HideUnneededStuff();
    SetAllStates(FlashEventableObject::STATE_NORMAL);
    // Stays set for the whole visit; LostFocus clears it.
    SavedState().SetCustomizingControls(true);
}

void IgmCustomizeControlssMenu::InitButtonsData()
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->ResizeTheSetList();
    for (FlashEventableObject* widget : m_widgets)
    {
        // Reset and Back have no slot, so they are never filed as movable buttons.
        if (!widget || SlotOf(widget->GetEventId()) < 0)
            continue;
        // Filed after the HUD's own buttons, so that moving a slot's button moves both.
        manager->AddSavedBtnToSetList(widget, true);
        const vitrel::core::position2d<int> position = widget->GetPos();
        widget->SetBounds(widget->GetBounds(), position.X, position.Y);
    }
}

void IgmCustomizeControlssMenu::HideUnneededStuff()
{
    FlashManager* manager = FlashManager::GetInstance();
    // The camera calls this again while the editor is open: only the first call of a visit says
    // what was shown before it.
    const bool record = !m_stuffHidden;
    m_stuffHidden = true;
    if (record)
        m_hiddenClips.clear();
    SetMenuWidgetClipVisible("widgetIGM", true);
    // The editor's screen hid the HUD as it gained focus; its buttons are the HUD's clips.
    SetMenuWidgetClipVisible("widgetHUD", true);
    for (const char* clip : {"btn_igmback", "btn_skip", "btn_igm", "btn_weapon_bg", "arrows", "ammo_txt",
                             "btn_zoomin", "btn_zoomout"})
    {
        if (record)
        {
            const flashrt::character* ch = manager->FindElement(clip);
            // The visibility is noted before the clip is hidden below. A clip that is not found is
            // noted as hidden, so restoring does not try to show it.
            m_hiddenClips.emplace_back(clip, ch && ch->get_visible());
        }
        manager->SetVisible(clip, false, false);
    }
    if (HudState* hud = manager->GetHud())
        if (FlashEventableObject* carousel = hud->GetButton(kHudCarousel))
        {
            // Read before SetVisible so that it is the state the HUD had left the carousel in,
            // which RestoreHiddenStuff compares and sets again.
            if (record)
                m_carouselState = carousel->GetState();
            carousel->SetVisible(false);
        }
}

void IgmCustomizeControlssMenu::RestoreHiddenStuff()
{
    if (!m_stuffHidden)
        return;
    // Clearing the flag makes the next visit record afresh. Without a preceding HideUnneededStuff
    // the function returns above, so it cannot apply an old record.
    m_stuffHidden = false;
    FlashManager* manager = FlashManager::GetInstance();
    for (const auto& [clip, shown] : m_hiddenClips)
        manager->SetVisible(clip.c_str(), shown, false);
    m_hiddenClips.clear();
    HudState* hud = manager->GetHud();
    if (!hud)
        return;
    // -1 stands for no recorded state, and a state that already matches is not set again.
    if (FlashEventableObject* carousel = hud->GetButton(kHudCarousel))
        if (m_carouselState >= 0 && carousel->GetState() != m_carouselState)
            carousel->SetState(m_carouselState);
    m_carouselState = -1;
    // The editor's buttons drive the HUD's clips and were hidden with the editor: the HUD's own
    // buttons show their states again.
    for (int eventId : {kEventFire, kEventSlomo, kEventStance, kEventSprint, kEventMelee})
        if (FlashEventableObject* button = hud->GetButton(eventId))
            button->ResetState();
}

void IgmCustomizeControlssMenu::RefreshButtons()
{
    // Going through hidden first makes the step to normal a real change of state, even for a
    // button that was already normal.
    SetAllStates(FlashEventableObject::STATE_HIDDEN);
    SetAllStates(FlashEventableObject::STATE_NORMAL);
}

bool IgmCustomizeControlssMenu::CheckIfForValidPos(int x, int y, vitrel::core::rect<int>* bounds) const
{
    if (!bounds)
        return false;
    // Only the size of the rectangle counts; x and y are taken as the button's centre. At 101 wide
    // the half width is 50 by integer division, so x = 50 is accepted and x = 49 refused. On a
    // screen 960 wide, x = 910 is the last that fits.
    const int halfWidth = (bounds->LowerRightCorner.X - bounds->UpperLeftCorner.X) / 2;
    const int halfHeight = (bounds->LowerRightCorner.Y - bounds->UpperLeftCorner.Y) / 2;
    return x - halfWidth >= 0 && x + halfWidth <= UI_GetScreenWidth() && y - halfHeight >= 0 &&
           y + halfHeight <= UI_GetScreenHeight();
}

void IgmCustomizeControlssMenu::AddBtnPos(int eventId)
{
    // Sizes the vector on first use, with (0, 0) in each slot. SetButtonDefPos reads that pair as
    // "not set" and replaces it.
    if (m_positions.size() != static_cast<std::size_t>(SLOT_COUNT))
        m_positions.assign(SLOT_COUNT, vitrel::core::position2d<int>(0, 0));
    const int slot = SlotOf(eventId);
    if (slot < 0)
        return;
    // Looks the button up among the event manager's objects, not in m_widgets. If it is not
    // registered, the slot gets (0, 0) and so falls back to its default when saving.
    FlashEventableObject* widget = FlashManager::GetInstance()->GetEvManager()->GetObject(eventId);
    m_positions[static_cast<std::size_t>(slot)] =
        widget ? widget->GetPos() : vitrel::core::position2d<int>(0, 0);
}

void IgmCustomizeControlssMenu::SetButtonDefPos(vitrel::core::position2d<int>& position, int slot)
{
    // Both coordinates must be positive for a position to count as set. (300, 200) is kept, while
    // (0, 200) is replaced as a whole, not only in x.
    if (position.X > 0 && position.Y > 0)
        return;
    const std::vector<vitrel::core::position2d<int>>& defaults =
        FlashManager::GetInstance()->GetBtnInitialPos();
    // Defaults the HUD never recorded read as (0, 0), which the HUD does not apply when loading.
    position = slot >= 0 && static_cast<std::size_t>(slot) < defaults.size()
                   ? defaults[static_cast<std::size_t>(slot)]
                   : vitrel::core::position2d<int>(0, 0);
}

void IgmCustomizeControlssMenu::PrepVectorAndSave()
{
    // An empty vector means that no position was recorded, so neither the level's layout nor the
    // file is touched.
    if (m_positions.empty())
        return;
    // The zoom slots are never edited: they keep the defaults, (0, 0), which the HUD does not
    // apply when it reads the layout back.
    for (std::size_t slot = 0; slot < m_positions.size(); ++slot)
        SetButtonDefPos(m_positions[slot], static_cast<int>(slot));
    if (CLevel* level = CLevel::GetLevel())
        level->GetInterfacePositions() = m_positions;
    // A file that cannot be written leaves the layout in memory only.
    UI_SaveInterfaceData();
}

void IgmCustomizeControlssMenu::ResetButtonPositions()
{
    FlashManager* manager = FlashManager::GetInstance();
    // Left-handed play has a layout of its own, so the manager applies that one and the
    // right-handed defaults below are not used.
    if (SavedState().IsLeftHanded())
    {
        manager->ActivateLeftHandMode(true);
        return;
    }
    // Two things need the defaults: m_positions, so that the save on leaving stores them, and the
    // manager, which moves the buttons on screen.
    m_positions = manager->GetBtnInitialPos();
    manager->ResetButtonPositions();
}

// Saves the layout as it stands, without waiting for a release or for Back. Each draggable
// button's current position is recorded and passed to the manager, then PrepVectorAndSave stores
// the result.
void IgmCustomizeControlssMenu::CrititcalSave()
{
    FlashManager* manager = FlashManager::GetInstance();
    for (int eventId : {kEventFire, kEventSlomo, kEventStance, kEventSprint, kEventMelee})
    {
        AddBtnPos(eventId);
        if (FlashEventableObject* widget = Widget(eventId))
        {
            const vitrel::core::position2d<int> position = widget->GetPos();
            manager->SetCustomButtonPosition(position.X, position.Y, eventId);
        }
    }
    PrepVectorAndSave();
}

void IgmCustomizeControlssMenu::HandleEvent(const SEventInfo& event)
{
    const int id = event.m_eventId;
    FlashEventableObject* widget = event.m_pWidget;
    // Events of a draggable button end in this block whatever their phase, so they never reach the
    // switch below. The first touch, phase 0, changes nothing.
    if (IsDraggable(id) && widget)
    {
        if (event.m_phase == 1)
        {
            // A move that would push the button over the screen edge is dropped, not clamped: the
            // button waits at its last valid place until the finger returns to one that fits.
            if (CheckIfForValidPos(event.m_x, event.m_y, widget->GetBounds()))
                widget->SetPos(event.m_x, event.m_y);
        }
        else if (event.m_phase == 2)
        {
            // The release does not move the button. What is stored is where the last accepted move
            // left it, which may differ from where the finger lifted.
            AddBtnPos(id);
            const vitrel::core::position2d<int> position = widget->GetPos();
            FlashManager::GetInstance()->SetCustomButtonPosition(position.X, position.Y, id);
        }
        return;
    }
    if (id == kEventReset || id == kEventBack)
    {
        // Sliding off the button returns it to normal while the finger is still down, showing that
        // letting go there will do nothing.
        if (event.m_phase == 1 && event.m_bOutside && widget)
            widget->SetState(FlashEventableObject::STATE_NORMAL);
        if (event.m_phase != 2)
            return;
        // Letting go outside cancels the press. The device back event does not enter this block,
        // so the test never applies to it.
        if (event.m_bOutside)
        {
            if (widget)
                widget->SetState(FlashEventableObject::STATE_NORMAL);
            return;
        }
    }
    if (event.m_phase != 2)
        return;
    switch (id)
    {
    case kEventReset:
        ResetButtonPositions();
        PlayMenuSound("sfx_menu_confirm");
        // The editor stays open after a reset, so the button has to be returned to normal here.
        m_pReset->SetState(FlashEventableObject::STATE_NORMAL);
        return;
    case kEventBack:
    case kEventDeviceBack:
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        // The layout is stored before the menu is popped, while the editor still has focus.
        PrepVectorAndSave();
        FlashManager::GetInstance()->PopMenu(false);
        return;
    default:
        return;
    }
}

void IgmCustomizeControlssMenu::LostFocus()
{
    MenuState::LostFocus();
    // The editor's buttons are hidden before the HUD's are restored at the end. In the opposite
    // order, this would hide the shared clips again after the HUD's buttons had reset them.
    SetAllStates(FlashEventableObject::STATE_HIDDEN);
    FlashManager* manager = FlashManager::GetInstance();
    SetMenuWidgetClipVisible("widgetIGM", false);
    SetMenuWidgetClipVisible("widgetHUD", false);
    FlashEventManager* events = manager->GetEvManager();
    // Undoes the finger-following behaviour set in GotFocus, so that the menu underneath gets
    // ordinary button handling.
    events->SetMenuBehavior(FlashEventManager::BEHAVIOR_MENU);
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
    manager->ResizeTheSetList();
    SavedState().SetCustomizingControls(false);
    // Leaving the editor leaves the HUD as it found it.
    RestoreHiddenStuff();
}

} // namespace Menus
