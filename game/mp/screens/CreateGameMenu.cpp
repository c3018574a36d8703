/*
 * Lets a host choose map and game type and then brings the match up in steps spread over several
 * frames. On focus the remembered choices are copied into the match manager; afterwards a change
 * made here is written both to the manager and to the remembered choices, so the two stay in step.
 * Pressing Create only sets `m_createStep`; the steps themselves run from Update, one per frame:
 * over Bluetooth first the link, then the host, then the level. The map strip is reached through
 * its position in `m_widgets`, which GotFocus must find before anything uses it.
 */
#include "game/mp/screens/CreateGameMenu.h"

#include "engine/os/Printer.h"
#include "game/level/LevelInfo.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashArrowMenu.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashMultiTextButton.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{

constexpr int kCreateWidget = 9;

// The constructor gives the on-screen widgets their ids from this group, and HandleEvent tells the
// widgets apart by them. `kEventDeviceBack` is given to no widget here; it is handled like
// `kEventBack`, except that there is no button to reset.
constexpr int kEventSlide = 224;
constexpr int kEventForward = 225;
constexpr int kEventBackward = 226;
constexpr int kEventBack = 227;
constexpr int kEventCreate = 395;
constexpr int kEventAdvanced = 396;
constexpr int kEventGameType = 399;
constexpr int kEventDeviceBack = 442;

/// Map index of each item of the map strip (the strip's order is not the maps' order).
const int BTN_LVL_VAL[] = {1, 3, 2, 0};
// Also the bound for reading `BTN_LVL_VAL`, so the two tables and this count must change together.
// Strip item 1, for example, is the clip "btn_level01mp" and stands for map 3.
constexpr int kStripItems = 4;
/// The strip's item clips, strip index first.
const char* const kStripClips[kStripItems] = {"btn_level03mp", "btn_level01mp", "btn_level02mp",
                                              "btn_level04mp"};
/// Game type of each entry of the game-type selector: free-for-all, team deathmatch.
const int BTN_GAMET_VAL[] = {1, 2};
// Bounds the index into `BTN_GAMET_VAL`. SetDefaults goes the other way with type - 1, which holds
// only while the table is 1, 2 in this order.
constexpr int kGameTypes = 2;

/// The dialog whose message says that the network is not available and whose OK closes it.
constexpr int kConfirmHostFailed = 24;

constexpr int kReturnTargetWiFi = 3;
constexpr int kReturnTargetBluetooth = 5;

MpManager* match()
{
    return MpManager::Singleton;
}

// Without a match manager the answer is false, so the screen then takes its Wi-Fi layout.
bool overBluetooth()
{
    return match() != nullptr && match()->IsBluetooth();
}

} // namespace

namespace Menus
{

CreateGameMenu::CreateGameMenu()
    : MenuState("CreateGameMenu"), m_gameType2Button("btn_gametype2", false),
      m_gameType2Label("txt_mode_create2", false)
{
    m_widgetIds.push_back(kCreateWidget);
    m_pBack = new FlashButton("btn_back", kEventBack, "txt_back", 86, false, false);
    m_pAdvanced =
        new FlashButton("btn_advanced_local", kEventAdvanced, "txt_advanced_local", 769, false, false);
    m_pCreate = new FlashButton("btn_create_local2", kEventCreate, "txt_create_local2", 805, false, false);
    std::vector<std::string> items(std::begin(kStripClips), std::end(kStripClips));
    // No member keeps the strip; GotFocus finds it again among the widgets by its kind.
    FlashArrowMenu* strip = new FlashArrowMenu("btn_arrow_right", kEventForward, "btn_arrow_left",
                                               kEventBackward, items, 20, 0, true, kEventSlide, false);
    // In the order of `BTN_GAMET_VAL`: text 608 belongs to type 1 and text 607 to type 2. A
    // changed order here would show one type and set the other.
    std::vector<int> typeTexts = {608, 607};
    m_pGameType =
        new FlashMultiTextButton("btn_gametype", kEventGameType, "txt_mode_create", typeTexts, 0, false);
    m_widgets.push_back(m_pBack);
    m_widgets.push_back(m_pAdvanced);
    m_widgets.push_back(m_pCreate);
    m_widgets.push_back(strip);
    m_widgets.push_back(m_pGameType);
}

// Counts through the widgets up to `m_stripPosition`. The cast holds because GotFocus stores only
// the position of a widget whose kind is KIND_ARROW_MENU; the start value -1 matches no position
// and gives null, which callers have to expect.
FlashArrowMenu* CreateGameMenu::GetMapStrip() const
{
    int position = 0;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (position++ == m_stripPosition)
            return static_cast<FlashArrowMenu*>(widget);
    }
    return nullptr;
}

// Runs on each entry, also when coming back from a screen pushed on top. The strip has to be found
// before SetDefaults, which otherwise gets no strip and falls back to map 1.
void CreateGameMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    SetMenuText("txt_local", 162, false);
    manager->SetVisible("title_localcreate", true, false);
    manager->SetVisible("mc_logo", false, false);
    manager->GetEvManager()->SetHandler(this);

    m_stripPosition = -1;
    int position = 0;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (widget->GetKind() == FlashEventableObject::KIND_ARROW_MENU)
        {
            m_stripPosition = position;
            break;
        }
        ++position;
    }
    if (FlashArrowMenu* strip = GetMapStrip())
    {
        // LostFocus empties the event manager, so the strip's buttons are registered anew on each
        // focus.
        strip->AddMenuBtnsForEvents();
        strip->RefreshMenuButtons();
    }

    const bool bluetooth = overBluetooth();
    if (bluetooth)
    {
        // A Bluetooth match has the fixed type 1, so the selector gives way to a plain label with
        // that type's text, 608. SetDefaults forces the same type.
        m_pGameType->SetVisible(false);
        SetMenuText("txt_mode_create2", 608, false);
        m_gameType2Button.SetVisible(true);
        m_gameType2Label.SetVisible(true);
    }
    else
    {
        m_pGameType->SetVisible(true);
        m_gameType2Button.SetVisible(false);
        m_gameType2Label.SetVisible(false);
    }
    IShopServices& saved = SavedState();
    saved.SetMenuReturnTarget(bluetooth ? kReturnTargetBluetooth : kReturnTargetWiFi);
    SetDefaults();
    SetMenuText("txt_select_map", 814, false);
    saved.SetMainMenuClipVisible(false);
}

// Going idle here also stops a create sequence that is still under way, so no later step runs
// while another screen has the focus.
void CreateGameMenu::LostFocus()
{
    m_createStep = STEP_IDLE;
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
    m_returningFromAdvanced = false;
}

void CreateGameMenu::Update()
{
    MenuState::Update();
    UpdateInternalState();
}

void CreateGameMenu::SetInterrupted(bool interrupted)
{
    // Phase 2 is the release phase of HandleEvent, so the queued event ends the slide there and
    // takes over the map the strip settles on.
    if (!interrupted)
        FlashManager::GetInstance()->GetEvManager()->AddEvent(kEventSlide, 2);
}

bool CreateGameMenu::CanPressBtn() const
{
    const FlashArrowMenu* strip = GetMapStrip();
    return strip == nullptr || !strip->IsSlideingNow();
}

void CreateGameMenu::SetLevelNameField(int map)
{
    const SLevelInfo* row = GetIGMLevelInfoMP(map);
    if (row == nullptr)
        return;
    SetMenuText("txt_mapname", row->titleId, false);
}

void CreateGameMenu::ResetButton(FlashEventableObject* widget)
{
    if (widget)
        widget->SetState(FlashEventableObject::STATE_NORMAL);
}

// Needs both a row in the level table and its file in the data; a map without a row counts as
// missing and its file name is not touched.
bool CreateGameMenu::MapInData(int map)
{
    const SLevelInfo* info = GetLevelInfoMP(map);
    return info != nullptr && DataHasFile(info->fileName);
}

void CreateGameMenu::TakeStripMap()
{
    FlashArrowMenu* strip = GetMapStrip();
    if (strip == nullptr)
        return;
    // The item the strip settles on: a step or a released drag glides there over the next frames,
    // and the current index follows only when the glide ends.
    const int index = strip->GetWantedMenuIndex();
    // Guards the table read below; outside the strip's four items the previous map stays in force.
    if (index < 0 || index >= kStripItems)
        return;
    const int map = BTN_LVL_VAL[index];
    if (MpManager* mp = match())
        mp->m_map = map;
    // The choices are read whole, changed in one field and written back whole, so that game type,
    // limits and the other options survive.
    IShopServices::SCreateGameChoices choices = SavedState().GetCreateGameChoices();
    choices.map = map;
    SavedState().SetCreateGameChoices(choices);
    SetLevelNameField(map);
}

// A type other than 1 shows the team icon, so exactly one of the two icons is visible.
void CreateGameMenu::ShowGameTypeIcons(int gameType)
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("freefa", gameType == 1, false);
    manager->SetVisible("teamdm", gameType != 1, false);
}

// Buttons act on phase 2, the release. While the strip is sliding they do nothing but return to
// their normal state, since the map is not settled then; only the slide's own release is let
// through, as it is what ends the slide.
void CreateGameMenu::HandleEvent(const SEventInfo& event)
{
    FlashArrowMenu* strip = GetMapStrip();
    if (event.m_phase != 2)
    {
        // Only the strip follows a finger; other presses wait for their release.
        if (event.m_eventId == kEventSlide && strip != nullptr)
            strip->Slide(event.m_x, event.m_y);
        return;
    }
    const bool sliding = !CanPressBtn();
    switch (event.m_eventId)
    {
    case kEventSlide:
    {
        PlayMenuSound("sfx_tap_continue");
        if (strip != nullptr)
            strip->EndSlide(false);
        // Comes after EndSlide, because the release decides which item the strip will settle on.
        TakeStripMap();
        return;
    }
    case kEventForward:
    case kEventBackward:
        PlayMenuSound("sfx_tap_continue");
        if (strip == nullptr)
            return;
        // An arrow pressed during a slide starts no second movement; the strip's buttons are only
        // refreshed.
        if (sliding)
        {
            strip->RefreshMenuButtons();
            return;
        }
        if (event.m_eventId == kEventForward)
            strip->GoForward(-1);
        else
            strip->GoBackward(-1);
        TakeStripMap();
        return;
    case kEventBack:
    case kEventDeviceBack:
        if (sliding)
        {
            if (event.m_eventId == kEventBack)
                ResetButton(m_pBack);
            return;
        }
        PlayMenuSound("sfx_menu_back");
        // Ends the communication before leaving, as a Bluetooth link may already be in the making
        // when the player goes back.
        if (MpManager* mp = match())
            mp->MP_EndCommunication();
        FlashManager::GetInstance()->PopMenu(false);
        m_returningFromAdvanced = false;
        return;
    case kEventCreate:
        if (sliding)
        {
            ResetButton(m_pCreate);
            return;
        }
        PlayMenuSound("sfx_menu_confirm_level");
        if (match() == nullptr || match()->m_map < 0)
        {
            ResetButton(m_pCreate);
            return;
        }
        if (!MapInData(match()->m_map))
        {
            // Loading would fail on the missing file: the player is told instead.
            ResetButton(m_pCreate);
            MainMenuConfirm::Open(MainMenuConfirm::KIND_MAP_MISSING);
            return;
        }
        // Nothing is started inside the event; the next UpdateInternalState picks the step up.
        m_createStep = STEP_START;
        return;
    case kEventAdvanced:
        if (sliding)
        {
            ResetButton(m_pAdvanced);
            return;
        }
        PlayMenuSound("sfx_menu_confirm");
        FlashManager::GetInstance()->PushMenu("MpCreateGameAdvanced", false);
        // After the push: the push runs this screen's LostFocus, which clears the flag.
        m_returningFromAdvanced = true;
        return;
    case kEventGameType:
    {
        if (sliding)
        {
            ResetButton(m_pGameType);
            return;
        }
        PlayMenuSound("sfx_menu_confirm");
        m_pGameType->GoForward();
        // Read after GoForward, so it is the entry now chosen: index 1 gives type 2, which shows
        // the team icon.
        const int index = m_pGameType->GetContentIndex();
        if (index < 0 || index >= kGameTypes)
            return;
        const int type = BTN_GAMET_VAL[index];
        if (MpManager* mp = match())
            mp->m_gameType = type;
        IShopServices::SCreateGameChoices choices = SavedState().GetCreateGameChoices();
        choices.gameType = type;
        SavedState().SetCreateGameChoices(choices);
        ShowGameTypeIcons(type);
        return;
    }
    default:
        return;
    }
}

// Copies the remembered choices into the match manager and sets the widgets to match. Map and game
// type are set on each call; the limits, aim assist, friendly fire and player count only when the
// screen was not reached by returning from the advanced options, whose settings would otherwise be
// overwritten.
void CreateGameMenu::SetDefaults()
{
    MpManager* mp = match();
    if (mp == nullptr)
    {
        vitrel::os::Printer::log("CreateGameMenu: no match manager", vitrel::ELL_WARNING);
        return;
    }
    const bool bluetooth = mp->IsBluetooth();
    const IShopServices::SCreateGameChoices saved = SavedState().GetCreateGameChoices();
    const int map = saved.map;
    // Overrides the type for this match only; the remembered choice is left as it is for the next
    // Wi-Fi game.
    const int type = bluetooth ? 1 : saved.gameType;

    // Looks the table up backwards, from map to strip item: map 3 gives index 1, map 0 gives index
    // 3. A remembered map that is not in the table leaves -1 and leads to map 1 below.
    int stripIndex = -1;
    for (int i = 0; i < kStripItems; ++i)
    {
        if (BTN_LVL_VAL[i] == map)
            stripIndex = i;
    }
    FlashArrowMenu* strip = GetMapStrip();
    if (stripIndex >= 0 && strip != nullptr)
    {
        strip->SetWantedContent(stripIndex);
        strip->RefreshMenuButtons();
        SetLevelNameField(map);
        mp->m_map = map;
    }
    else
    {
        SetLevelNameField(1);
        mp->m_map = 1;
    }

    if (type == 1 || type == 2)
    {
        if (m_pGameType != nullptr)
        {
            // Types start at 1 and selector entries at 0, so type 2 selects entry 1.
            m_pGameType->SetDesiredIndex(type - 1);
            mp->m_gameType = type;
        }
        else
        {
            mp->m_gameType = 1;
        }
    }
    else
    {
        mp->m_gameType = 1;
    }
    if (mp->m_gameType != 1)
        mp->m_gameType = 2;
    ShowGameTypeIcons(mp->m_gameType);

    if (m_returningFromAdvanced)
        return;
    mp->m_timeLimit = saved.timeLimit;
    mp->m_scoreLimit = saved.scoreLimit;
    mp->m_aimAssist = saved.aimAssist;
    mp->m_friendlyFire = saved.friendlyFire != 0;
    // A Bluetooth match links two devices, hence two players whatever limit is remembered.
    mp->m_maxPlayers = bluetooth ? 2 : saved.playerLimit;
}

// Runs at most one step per call: a step sets its successor and returns, so the successor runs on
// the next frame. Over Wi-Fi the order is start, host, load; over Bluetooth the wait for the link
// comes in between.
void CreateGameMenu::UpdateInternalState()
{
    MpManager* mp = match();
    if (mp == nullptr)
        return;
    switch (m_createStep)
    {
    case STEP_START:
        if (mp->IsBluetooth())
        {
            // Communication has to begin before the discovery, which works on the object GetComms
            // returns.
            mp->MP_BeginCommunication();
            mp->GetComms()->StartDiscoveryBT(true);
            m_createStep = STEP_WAIT_BT_LINK;
        }
        else if (mp->IsWiFi())
        {
            m_createStep = STEP_START_HOST;
        }
        return;
    case STEP_WAIT_BT_LINK:
    {
        Comms* comms = mp->GetComms();
        // A cancelled search or an unsuitable device gives up the whole attempt: the Bluetooth
        // side is cleaned, communication ended and the screen left. Until one of these or a
        // connection comes, this step repeats each frame.
        if (comms != nullptr && (comms->IsDiscoveryCanceled() || comms->IsBTDeviceMismatch()))
        {
            comms->CleanBT();
            mp->MP_EndCommunication();
            FlashManager::GetInstance()->PopMenu(false);
            return;
        }
        comms = mp->GetComms();
        if (comms != nullptr && comms->IsBTDeviceConnected() && !comms->IsBTDeviceMismatch())
            m_createStep = STEP_START_HOST;
        return;
    }
    case STEP_START_HOST:
    {
        const bool started = mp->IsBluetooth() ? mp->MP_StartServerBT() : mp->MP_StartServer(true);
        if (!started)
        {
            // The host's socket could not be opened or bound (on one machine, another host holds
            // the game's port): nothing is loaded; the player reads that the network is not
            // available and stays on this screen, free to go back or to try again.
            vitrel::os::Printer::log("CreateGameMenu: the host could not start its transport",
                                     vitrel::ELL_ERROR);
            // Communication ends and the step goes idle before the dialog opens, so the failed
            // start is not repeated and a new press of Create begins from the first step.
            mp->MP_EndCommunication();
            m_createStep = STEP_IDLE;
            ResetButton(m_pCreate);
            MainMenuConfirm::Open(kConfirmHostFailed);
            return;
        }
        m_createStep = STEP_LOAD;
        return;
    }
    case STEP_LOAD:
    {
        const SLevelInfo* row = GetLevelInfoMP(mp->m_map);
        if (row == nullptr)
        {
            // Create refuses a negative map and the screen only sets maps of the table.
            vitrel::os::Printer::logf(vitrel::ELL_WARNING, "CreateGameMenu: no level for map %d", mp->m_map);
            m_createStep = STEP_IDLE;
            return;
        }
        if (Comms* comms = mp->GetComms())
            comms->SetState(COMMS_STATE_INGAME);
        // Set before the level starts, so that a further Update cannot start it a second time.
        m_createStep = STEP_IDLE;
        UI_StartLevel(row->fileName);
        return;
    }
    default:
        return;
    }
}

} // namespace Menus
