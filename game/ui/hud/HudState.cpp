/*
 * Builds the in-game HUD, takes it down again and finds its widgets. The constructor creates the
 * embedded objects, names the clip handles, hides the movie's elements, shows again those that
 * start visible, and then has CreateWidgets fill the widget list. Other code reaches a widget by
 * event id, through a search that returns the first match, or by its position in the list.
 * Positions are stored in the button indexes and in m_hiddenWidgets, so the list may grow at its
 * end, but removing or inserting an entry would make them point at the wrong widgets.
 */
#include "game/ui/hud/HudState.h"

#include "game/combat/PickupManager.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/ui/hud/AchievementsData.h"
#include "game/ui/hud/CrosshairManager.h"
#include "game/ui/hud/InteractableText.h"
#include "game/ui/hud/MPNotifier.h"
#include "game/ui/hud/MinigameArea.h"
#include "game/ui/hud/PickableNotifier.h"
#include "game/ui/hud/QuickTapButton.h"
#include "game/ui/hud/QuickTapMinigame.h"
#include "game/ui/hud/RotateJoystick.h"
#include "game/ui/hud/SlomoButton.h"
#include "game/ui/hud/StanceButton.h"
#include "game/ui/hud/UIHint.h"
#include "game/ui/hud/WeaponSwitcher.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FireButton.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "game/ui/widgets/FlashJoystick.h"

#include <cstdio>
#include <iterator>

namespace Menus
{
namespace
{
// The banner and label handles after the twelve player-name labels, in array order.
const char* const kClipNames[HudState::CLIP_ARRAY - 12] = {
    "txt_checkpoint_anim", "widgetCheckpoint",   "text_checkpoint_animation",
    "txt_waiting",         "widgetMessagewait",  "widget_waiting",
    "txt_startcount",      "widgetMessagestart", "text_countdown_animation",
    "txt_dialogue",        "txt_dialogue_asian", "subtitles_korean",
    "txt_fps_igm"};
} // namespace

HudState::HudState()
    : MenuState("Hud"), m_ammoTxt("ammo_txt", false), m_explosiveAmmoTxt("explosive_ammo_txt", false),
      m_noConnectionAnim("noconnection_anim", false), m_vest1("vest1", false), m_vest2("vest2", false),
      m_vest3("vest3", false), m_noVest("no_vest", false), m_vestNum("vest_num", false),
      m_vestPercentage("vest_percentage", false), m_widgetVestsUsed("widgetVestsused", false),
      m_vestsUsedAnimation("vestsused_animation", false), m_txtAchievementName("txt_achievement_name", false),
      m_txtAchievementDescription("txt_achievement_description", false),
      m_achievementsAnimation("achievements_animation", false),
      m_widgetAchievements("widgetAchievements", false), m_coinsEarned("coins_earned", false),
      m_txtCoinsEarned("txt_coins_earned", false), m_widgetCoinsEarned("widgetCoinsearned", false),
      m_coinsEarnedAnimation("coinsearned_animation", false), m_scope("scope", false),
      m_dialoguePlate("txt_bgspot_down", false)
{
    // The embedded objects, in field order.
    m_uiHints = std::make_unique<UIHint>();
    m_radar = std::make_unique<HudRadar>();
    m_mpNotifier = std::make_unique<MPNotifier>();
    m_pickableNotifier = std::make_unique<PickableNotifier>();
    m_crosshair = std::make_unique<CrosshairManager>();

    m_hiddenWidgets.clear();
    m_firstFocus = true;
    // Labels count from 1 while the array counts from 0: i = 11 gives "txt_mp_playername12", 19
    // characters, well within the buffer.
    for (int i = 0; i < 12; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "txt_mp_playername%d", i + 1);
        m_clips[i] = name;
    }
    // The names must stay in the order of the CLIP_* constants: i = 12 takes kClipNames[0], the
    // checkpoint text, and i = 24 takes kClipNames[12], which is CLIP_FPS.
    for (int i = 12; i < CLIP_ARRAY; ++i)
        m_clips[i] = kClipNames[i - 12];

    m_widgetIds.push_back(0);
    // Has to run before the Enable and SetVisible calls below, or it would undo them.
    MenuState::HideAllElements();
    // Hiding every element also hid the pick-up lines, which only the HUD's ShowAll shows again;
    // the HUD starts shown, so its pick-up notices do too, or a new level's first pick-ups would
    // never be announced.
    m_pickableNotifier->Enable(true);

    m_crosshair->SetCrosshairPosition(UI_GetScreenWidth() / 2, UI_GetScreenHeight() / 2);

    // CreateWidgets uses m_mpNotifier, so the embedded objects must exist by now.
    CreateWidgets();

    for (FlashCharacter* clip : {&m_widgetVestsUsed, &m_vestsUsedAnimation, &m_coinsEarned, &m_txtCoinsEarned,
                                 &m_coinsEarnedAnimation})
        clip->SetVisible(true);
    m_widgetCoinsEarned.SetVisible(false);
    m_coinTimeLeft = 0;
    m_achievementTimeLeft = 0;
    // Icons are stored in achievementsData order, so an achievement's id is also its index here.
    // The table needs at least ACHIEVEMENT_ICONS entries.
    m_achievementIcons.reserve(ACHIEVEMENT_ICONS);
    for (int i = 0; i < ACHIEVEMENT_ICONS; ++i)
        m_achievementIcons.push_back(new FlashCharacter(achievementsData[i].icon, false));
    m_waitingBannerShown = false;
    m_checkpointTimeLeft = 0;
}

HudState::~HudState()
{
    // The minigame was given pointers to the two quick-tap buttons, so it goes first, while they
    // still exist. Deleting a null Singleton does nothing.
    delete QuickTapMinigame::Singleton;
    // The look control is one of the widgets, which the base destructor deletes after this body,
    // so it can still be called here.
    if (m_lookControl)
        m_lookControl->UseGyroscope(false);
    // The shell's hook is optional; a null pointer means there is nothing to switch off.
    if (void (*enable)(bool) = LEVEL_GetShellServices().enableGyroscope)
        enable(false);
    // The vector holds raw pointers, so clearing it alone would leak the icons.
    for (FlashCharacter* icon : m_achievementIcons)
        delete icon;
    m_achievementIcons.clear();
    // Handles are members and go with the state; the embedded objects go in reverse field order.
    m_crosshair.reset();
    m_pickableNotifier.reset();
    m_mpNotifier.reset();
    m_radar.reset();
    m_uiHints.reset();
}

// Each widget is allocated here and handed to the list, whose owner is the base class; the member
// pointers are borrowed. The order of the AddWidget calls fixes the list positions.
void HudState::CreateWidgets()
{
    FlashManager* manager = FlashManager::GetInstance();
    const int screenW = UI_GetScreenWidth();
    const int screenH = UI_GetScreenHeight();
    auto plainButton = [](const char* clip, int eventId)
    { return new FlashButton(clip, eventId, nullptr, -1, false, false); };

    m_moveJoystick = new FlashJoystick("btn_joystick_stick", "hint_pad", "hint_arrows1", "btn_joystick_bg");
    // This constructor takes no event id, so it is set separately; GetButton(ID_MOVE_STICK)
    // depends on it.
    m_moveJoystick->SetEventId(ID_MOVE_STICK);
    AddWidget(m_moveJoystick);

    m_fireButtonIndex = AddWidget(new FireButton("btn_primary", ID_FIRE));
    manager->SetButtonInitialPos(ID_FIRE);

    m_slomoButton = new SlomoButton(ID_SLOW_MOTION);
    AddWidget(m_slomoButton);
    manager->SetButtonInitialPos(ID_SLOW_MOTION);

    AddWidget(new StanceButton("btn_stand", "btn_crouch", ID_STANCE));
    manager->SetButtonInitialPos(ID_STANCE);

    AddWidget(new InteractableText("txt_bgspot", "txt_hint", "txt_warning", ID_TEXT_HINT));

    // A list position is not an event id: pause is the sixth widget added, so its index is 5 in a
    // list that began empty, while ID_PAUSE is 2.
    m_pauseButtonIndex = AddWidget(plainButton("btn_igm", ID_PAUSE));

    FlashButton* zoomIn = plainButton("btn_zoomin", ID_ZOOM_IN);
    AddWidget(zoomIn);
    // Both zoom buttons start hidden because the HUD starts outside sniper mode.
    zoomIn->SetVisible(false);
    FlashButton* zoomOut = plainButton("btn_zoomout", ID_ZOOM_OUT);
    AddWidget(zoomOut);
    zoomOut->SetVisible(false);

    // The skip button's touch square sits in the bottom-right corner whatever its clip's size:
    // 64 pixels, 32 from both edges, on a 1024-pixel-wide screen.
    FlashButton* skip = plainButton("btn_skip", ID_SKIP);
    AddWidget(skip);
    // Multiplying before dividing matters in whole numbers, as 50 / 800 alone would be 0. A width
    // of 1136 gives a side of 71 and an inset of 35, rounded down from 35.5.
    const int side = screenW * 50 / 800;
    const int inset = screenW * 25 / 800;
    skip->SetBounds(screenW - inset, screenH - inset, side, side, false);

    AddWidget(plainButton("btn_sprint", ID_SPRINT));
    manager->SetButtonInitialPos(ID_SPRINT);
    AddWidget(plainButton("btn_melee", ID_MELEE));
    manager->SetButtonInitialPos(ID_MELEE);

    AddWidget(new WeaponSwitcher("btn_beretta", "btn_weapon_bg", "arrows"));
    // The HUD can be built with no level or pick-up manager present; the initialisation is then
    // skipped.
    if (CLevel* level = CLevel::GetLevel())
        if (PickupManager* pickups = level->GetPickupManager())
            pickups->Init();
    m_mpNotifier->Init();

    // The pair mirror each other, 50 in from either side at half height: x is 50 and 974 on a
    // screen 1024 wide.
    auto* left = new QuickTapButton(0, 50, screenH / 2);
    AddWidget(left);
    auto* right = new QuickTapButton(1, screenW - 50, screenH / 2);
    AddWidget(right);
    // The result is not stored here; the destructor reaches the minigame through
    // QuickTapMinigame::Singleton.
    new QuickTapMinigame(left, right);

    m_lookControl = new RotateJoystick();
    AddWidget(m_lookControl);
    AddWidget(new MinigameArea());
}

int HudState::AddWidget(FlashEventableObject* widget)
{
    m_widgets.push_back(widget);
    return static_cast<int>(m_widgets.size()) - 1;
}

// Null entries are skipped. If two widgets shared an id, the later one could not be reached this
// way.
FlashEventableObject* HudState::GetButton(int eventId) const
{
    for (FlashEventableObject* widget : m_widgets)
        if (widget && widget->GetEventId() == eventId)
            return widget;
    return nullptr;
}

// The cast is unchecked, so no other widget type may use ID_WEAPON_SWITCHER. A null result stays
// null.
WeaponSwitcher* HudState::GetWeaponSwitcher() const
{
    return static_cast<WeaponSwitcher*>(GetButton(ID_WEAPON_SWITCHER));
}

int HudState::IndexOf(int eventId) const
{
    int index = 0;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (widget && widget->GetEventId() == eventId)
            return index;
        // Null entries are counted too, so the result fits WidgetAt: in a list of A, null, B,
        // widget B has index 2.
        ++index;
    }
    return -1;
}

FlashEventableObject* HudState::WidgetAt(int index) const
{
    // Accepts the -1 that IndexOf gives for an unknown id and turns it into null. With sixteen
    // widgets, 15 is the last valid index.
    if (index < 0 || index >= static_cast<int>(m_widgets.size()))
        return nullptr;
    return *std::next(m_widgets.begin(), index);
}

void HudState::ReleaseSprintButton()
{
    FlashManager::GetInstance()->SetVisible("sprint_border", false, false);
}

void HudState::ResetMoveJoystick()
{
    if (m_moveJoystick)
        m_moveJoystick->ReturnToInitPos();
}

void HudState::AddHiddenByHideAll(int eventId)
{
    // Stores the list position, not the id. Unknown ids are ignored, but a repeated call adds the
    // same index again.
    const int index = IndexOf(eventId);
    if (index >= 0)
        m_hiddenWidgets.push_back(index);
}

void HudState::HideTextHint()
{
    FlashEventableObject* panel = GetButton(ID_TEXT_HINT);
    // A panel that is already hidden is left alone, since setting it to disabled would take it out
    // of the hidden state.
    if (panel && panel->GetState() != FlashEventableObject::STATE_HIDDEN)
        panel->SetState(FlashEventableObject::STATE_DISABLED);
}
} // namespace Menus
