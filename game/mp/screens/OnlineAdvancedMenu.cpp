/*
 * Lets the player set up a custom online match, with a choice held as a selector position, as a
 * detail in MpManager and as a remembered setting. GotFocus finds the map strip, then
 * SetMultiplayerValues loads the values and selects the matching entries. After that HandleEvent
 * sends a release to StepSelector or TakeStripMap, which turn a position into a value through the
 * shared tables and store it in both places. Create and join then read the match's details, not
 * the widgets. While the strip slides, CanPressBtn holds back the selectors, arrows, back and
 * reset.
 */
#include "game/mp/screens/OnlineAdvancedMenu.h"

#include "game/level/LevelInfo.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/screens/OnlineAdvancedMenuTables.h"
#include "game/mp/screens/OnlineGameMenu.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashArrowMenu.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashMultiTextButton.h"
#include "game/ui/widgets/WidgetText.h"

#include <string>
#include <vector>

namespace Menus
{

namespace
{

constexpr int kCustomGameWidget = 14;
// The online mode in which join is hidden; Back puts the mode to 0 again.
constexpr int kGoOnlineRequested = 2;

MpManager* match()
{
    return MpManager::Singleton;
}

// True only with a manager present, so callers may use match() unchecked after it.
bool stillInRoom()
{
    return match() != nullptr && match()->m_stillInRoom;
}

/// Selects the first entry in `first`..N-1 that holds `value`; returns the value, or the entry of
/// the selector's current index when none does.
template <int N>
int SelectValue(FlashMultiTextButton* selector, const int (&table)[N], int first, int value)
{
    // `first` lets a caller that has dealt with entry 0 skip it. Time limit 10 with `first` 1
    // finds index 2 of {-1, 5, 10, 15, 20}, selects it and returns 10; 7 finds nothing, so the
    // selector stays put and its own value is returned for the caller to store.
    for (int i = first; i < N; ++i)
    {
        if (table[i] == value)
        {
            selector->SetDesiredIndex(i);
            return value;
        }
    }
    return TableValue(table, selector->GetContentIndex());
}

} // namespace

OnlineAdvancedMenu::OnlineAdvancedMenu()
    : MenuState("OnlineAdvancedMenu"), m_unrankedNote("txt_unranked", false)
{
    m_widgetIds.push_back(kCustomGameWidget);
    m_pBack = new FlashButton("btn_back", EVENT_BACK, "txt_back", 86, false, false);
    m_pNext = new FlashButton("btn_next", EVENT_NEXT, "txt_next", 813, false, false);
    m_pJoin = new FlashButton("btn_online_join", EVENT_JOIN, "txt_join", 818, false, false);
    m_pCreate = new FlashButton("btn_online_create", EVENT_CREATE, "txt_create_local", 271, false, false);
    m_pReset = new FlashButton("btn_reset_online", EVENT_RESET, "txt_reset_online", 765, false, false);
    // The order of the clips must match BTN_LVL_VAL, since the position and not the number in the
    // name gives the map: the third clip, btn_level01mp_online, stands for map 3.
    std::vector<std::string> items = {"btn_level05mp_online", "btn_level03mp_online", "btn_level01mp_online",
                                      "btn_level02mp_online", "btn_level04mp_online"};
    FlashArrowMenu* strip =
        new FlashArrowMenu("btn_arrow_right_online", EVENT_FORWARD, "btn_arrow_left_online", EVENT_BACKWARD,
                           items, 20, 0, true, EVENT_SLIDE, false);
    // Each list of text ids runs parallel to its value table: position 3 of timeTexts, 316, goes
    // with 15 in BTN_TIME_LIMIT_VAL. Adding a choice means extending both, or label and value
    // drift apart.
    std::vector<int> typeTexts = {737, 608, 607};
    std::vector<int> timeTexts = {305, 306, 311, 316, 321};
    std::vector<int> scoreTexts = {304, 295, 296, 299, 303, 293};
    std::vector<int> playerTexts = {290, 291, 292, 1166, 1167, 1168, 1169, 1170, 1171, 1172, 1173};
    std::vector<int> aimTexts = {1178, 1177, 1176};
    std::vector<int> friendsTexts = {1180, 1181};
    m_pGameType = new FlashMultiTextButton("btn_gametype_online", EVENT_GAME_TYPE, "txt_mode_online",
                                           typeTexts, 0, true);
    m_pTimeLimit =
        new FlashMultiTextButton("btn_timelimit_online", EVENT_TIME_LIMIT, "txt_tlo", timeTexts, 2, true);
    m_pScoreLimit =
        new FlashMultiTextButton("btn_scorelimit_online", EVENT_SCORE_LIMIT, "txt_slo", scoreTexts, 0, true);
    m_pPlayers =
        new FlashMultiTextButton("btn_players_online", EVENT_PLAYERS, "txt_plo", playerTexts, 10, false);
    m_pAimAssist =
        new FlashMultiTextButton("btn_aimassist_online", EVENT_AIM_ASSIST, "txt_aa", aimTexts, 1, true);
    m_pFriendsOnly = new FlashMultiTextButton("btn_friendsonly_online", EVENT_FRIENDS_ONLY, "txt_fo",
                                              friendsTexts, 1, true);
    m_widgets.push_back(m_pBack);
    m_widgets.push_back(m_pNext);
    m_widgets.push_back(m_pJoin);
    m_widgets.push_back(m_pCreate);
    m_widgets.push_back(m_pReset);
    m_widgets.push_back(strip);
    m_widgets.push_back(m_pGameType);
    m_widgets.push_back(m_pTimeLimit);
    m_widgets.push_back(m_pScoreLimit);
    m_widgets.push_back(m_pPlayers);
    m_widgets.push_back(m_pAimAssist);
    m_widgets.push_back(m_pFriendsOnly);
}

FlashArrowMenu* OnlineAdvancedMenu::GetMapStrip() const
{
    // m_stripPosition starts at -1, which the count from 0 never meets, so callers get null before
    // the first focus. The cast holds because GotFocus stored the position of a widget whose kind
    // is KIND_ARROW_MENU; m_widgets must not be reordered after that.
    int position = 0;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (position++ == m_stripPosition)
            return static_cast<FlashArrowMenu*>(widget);
    }
    return nullptr;
}

FlashMultiTextButton* OnlineAdvancedMenu::GetSelector(int eventId) const
{
    switch (eventId)
    {
    case EVENT_GAME_TYPE:
        return m_pGameType;
    case EVENT_TIME_LIMIT:
        return m_pTimeLimit;
    case EVENT_SCORE_LIMIT:
        return m_pScoreLimit;
    case EVENT_PLAYERS:
        return m_pPlayers;
    case EVENT_AIM_ASSIST:
        return m_pAimAssist;
    case EVENT_FRIENDS_ONLY:
        return m_pFriendsOnly;
    default:
        return nullptr;
    }
}

void OnlineAdvancedMenu::GotFocus()
{
    MenuState::GotFocus();
    m_textsPending = true;
    FlashManager* manager = FlashManager::GetInstance();
    manager->GetEvManager()->SetHandler(this);

    int position = 0;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (widget->GetKind() == FlashEventableObject::KIND_ARROW_MENU)
        {
            FlashArrowMenu* strip = static_cast<FlashArrowMenu*>(widget);
            strip->AddMenuBtnsForEvents();
            // Has to be stored before SetMultiplayerValues below, which reaches the strip through
            // GetMapStrip and would skip the map without it.
            m_stripPosition = position;
            SetLevelNameField(TableValue(BTN_LVL_VAL, strip->GetCurrentMenuIndex()));
            strip->RefreshMenuButtons();
        }
        else if (widget == m_pGameType)
        {
            ShowGameTypeIcons(m_pGameType->GetContentIndex());
        }
        else if (widget == m_pNext)
        {
            m_pNext->SetEnable(false);
            m_pNext->SetVisible(false);
        }
        else
        {
            widget->SetState(FlashEventableObject::STATE_NORMAL);
        }
        ++position;
    }
    if (!m_unrankedShown)
        m_unrankedNote.SetVisible(false);
    SetMenuText("txt_select_map_online", 814, false);
    SetMultiplayerValues();
    // Comes after SetMultiplayerValues, so the selectors already show the room's values when they
    // are locked.
    if (stillInRoom())
        EnableGameCustomization(false);
    if (UI_GetOnlineMode() == kGoOnlineRequested)
    {
        m_pJoin->SetEnable(false);
        m_pJoin->SetVisible(false);
    }
    SavedState().SetMenuReturnTarget(0);
}

void OnlineAdvancedMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void OnlineAdvancedMenu::Update()
{
    MenuState::Update();
    // A non-zero status ends the update before the labels are touched.
    if (UpdateLobbyConnectionStatus() != 0)
        return;
    if (m_textsPending)
        ShowTexts();
}

void OnlineAdvancedMenu::SetLevelNameField(int map)
{
    if (map == -1)
    {
        SetMenuText("txt_mapname_online", 1310, false);
        return;
    }
    // A map without a row leaves the name as it was.
    if (const SLevelInfo* row = GetIGMLevelInfoMP(map))
        SetMenuText("txt_mapname_online", row->titleId, false);
}

void OnlineAdvancedMenu::ShowGameTypeIcons(int index)
{
    // An index out of range leaves both icons as they are.
    if (index < 0 || index > 2)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("freefa_online", index == 1, false);
    manager->SetVisible("teamdm_online", index == 2, false);
}

void OnlineAdvancedMenu::ShowUnrankedGamesStr(bool show)
{
    if (show && !m_unrankedShown)
    {
        char text[kMenuTextSize] = {};
        CopyWidgetString(text, sizeof text, 810, false);
        m_unrankedNote.SetText(text, false);
        m_unrankedNote.SetVisible(true);
    }
    else if (!show && m_unrankedShown)
    {
        m_unrankedNote.SetVisible(false);
    }
    m_unrankedShown = show;
}

void OnlineAdvancedMenu::EnableGameCustomization(bool enable)
{
    // The widgets are picked by event id; back, create and reset have no case, so a held room can
    // still be left or changed while its settings are locked.
    for (FlashEventableObject* widget : m_widgets)
    {
        switch (widget->GetEventId())
        {
        case EVENT_GAME_TYPE:
        case EVENT_TIME_LIMIT:
        case EVENT_SCORE_LIMIT:
        case EVENT_AIM_ASSIST:
        case EVENT_PLAYERS:
        case EVENT_FRIENDS_ONLY:
        case EVENT_JOIN:
            widget->SetEnable(enable);
            break;
        default:
            break;
        }
    }
    m_pJoin->SetVisible(enable);
}

bool OnlineAdvancedMenu::CanPressBtn() const
{
    const FlashArrowMenu* strip = GetMapStrip();
    return strip == nullptr || !strip->IsSlideingNow();
}

void OnlineAdvancedMenu::ShowTexts()
{
    SetMenuText("txt_next", 813, false);
    SetMenuText("txt_online_create", 805, false);
    SetMenuText("txt_join", 818, false);
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("btn_next", true, false);
    manager->SetVisible("btn_online_create", true, false);
    manager->SetVisible("btn_online_join", true, false);
}

// Each value starts from the settings and is replaced by the room's while one is held; friendsOnly
// is the exception and comes from the settings either way. Only the match's details are written at
// the end, so showing a held room does not store its values as remembered choices.
void OnlineAdvancedMenu::SetMultiplayerValues()
{
    MpManager* mp = match();
    const IShopServices::SOnlineGameChoices saved = SavedState().GetOnlineGameChoices();
    int gameType = saved.gameType;
    int map = saved.map;
    int timeLimit = saved.timeLimit;
    int scoreLimit = saved.scoreLimit;
    int maxPlayers = saved.playerLimit;
    int aimAssist = saved.aimAssist;
    const int friendsOnly = saved.friendsOnly;
    if (mp != nullptr && mp->m_stillInRoom)
    {
        // A held room's text that does not read leaves the game details as they are, and those
        // are shown.
        ApplyCurrentRoomGameText(CurrentLobby(), *mp, "OnlineAdvancedMenu");
        gameType = mp->m_gameType;
        map = mp->m_map;
        timeLimit = mp->m_timeLimit;
        scoreLimit = mp->m_scoreLimit;
        maxPlayers = mp->m_maxPlayers;
        aimAssist = mp->m_aimAssist;
    }

    // Accepts -1, 1 and 2, the values of BTN_GAMET_VAL, where 1 and 2 are also their own positions
    // and -1 sits at 0. For 0 or anything else the selector stays and its current value is taken
    // instead.
    if (gameType >= -1 && gameType <= 2 && gameType != 0)
    {
        const int index = gameType == -1 ? 0 : gameType;
        m_pGameType->SetDesiredIndex(index);
        ShowGameTypeIcons(index);
    }
    else
    {
        gameType = TableValue(BTN_GAMET_VAL, m_pGameType->GetContentIndex());
    }

    FlashArrowMenu* strip = GetMapStrip();
    if (strip != nullptr)
    {
        // Position 0 is settled up front, and the loop searches the rest until one matches: map 2
        // gives item 3, map 0 gives item 4. An unknown map keeps item at -1, and the strip's own
        // map is used instead.
        int item = map == -1 ? 0 : -1;
        for (int i = 1; i < kMapItems && item < 0; ++i)
        {
            if (BTN_LVL_VAL[i] == map)
                item = i;
        }
        if (item >= 0)
        {
            strip->SetWantedContent(item);
            strip->RefreshMenuButtons();
        }
        else
        {
            map = TableValue(BTN_LVL_VAL, strip->GetCurrentMenuIndex());
        }
        SetLevelNameField(map);
    }

    if (timeLimit == -1)
        m_pTimeLimit->SetDesiredIndex(0);
    else
        timeLimit = SelectValue(m_pTimeLimit, BTN_TIME_LIMIT_VAL, 1, timeLimit);
    // Zero is an entry of its own, at index 5, and differs from -1, any, at index 0.
    if (scoreLimit == -1)
        m_pScoreLimit->SetDesiredIndex(0);
    else
        scoreLimit = SelectValue(m_pScoreLimit, BTN_SCORE_LIMIT_VAL, 1, scoreLimit);
    // This table has no any entry; its first value is 2, so 2 goes to index 0 and 7 to index 5.
    if (maxPlayers == 2)
        m_pPlayers->SetDesiredIndex(0);
    else
        maxPlayers = SelectValue(m_pPlayers, BTN_PLAYERL_VAL, 1, maxPlayers);
    aimAssist = SelectValue(m_pAimAssist, BTN_AIM_ASSIST_VAL, 0, aimAssist);
    // The table runs {1, 0}, so friends-only on is index 0 and off is index 1.
    const int friends = SelectValue(m_pFriendsOnly, BTN_FRIENDS_ONLY_VAL, 0, friendsOnly);

    if (mp == nullptr)
        return;
    // The values written include the fallbacks taken above, so create and join work with what the
    // selectors show.
    mp->m_gameType = gameType;
    mp->m_map = map;
    mp->m_timeLimit = timeLimit;
    mp->m_scoreLimit = scoreLimit;
    mp->m_maxPlayers = maxPlayers;
    mp->m_aimAssist = aimAssist;
    mp->m_friendsOnly = friends != 0;
}

void OnlineAdvancedMenu::ResetScreen()
{
    FlashArrowMenu* strip = GetMapStrip();
    if (strip != nullptr && strip->GetCurrentMenuIndex() > 0)
    {
        strip->InitMenu(true, false, true);
        SetLevelNameField(TableValue(BTN_LVL_VAL, strip->GetCurrentMenuIndex()));
    }
    // Relies on the six selector events being consecutive, 422 to 427, and each having a selector,
    // as the result is used without a null check.
    for (int event = EVENT_GAME_TYPE; event <= EVENT_FRIENDS_ONLY; ++event)
        GetSelector(event)->SetDesiredIndex(0);
    ShowUnrankedGamesStr(false);
    ShowGameTypeIcons(0);
}

void OnlineAdvancedMenu::TakeStripMap()
{
    FlashArrowMenu* strip = GetMapStrip();
    if (strip == nullptr)
        return;
    // The item the strip settles on: a step or a released drag glides there over the next frames,
    // and the strip's current index follows only when the glide ends.
    const int index = strip->GetWantedMenuIndex();
    if (index < 0 || index >= kMapItems)
        return;
    const int map = BTN_LVL_VAL[index];
    SetLevelNameField(map);
    if (MpManager* mp = match())
        mp->m_map = map;
    // The whole set is read, one field changed and the set written back, so the other choices are
    // kept.
    IShopServices::SOnlineGameChoices choices = SavedState().GetOnlineGameChoices();
    choices.map = map;
    SavedState().SetOnlineGameChoices(choices);
}

void OnlineAdvancedMenu::StepSelector(int eventId)
{
    // The event must be one of the six selector events, as HandleEvent ensures; for another id
    // there is no selector to step.
    FlashMultiTextButton* selector = GetSelector(eventId);
    // While the strip is being dragged the selector takes no step; its release runs on.
    if (!CanPressBtn())
        return;
    PlayMenuSound("sfx_menu_confirm");
    selector->GoForward();
    // Read after the step, so it is the position of the new choice: time limit index 3 stores 15.
    const int index = selector->GetContentIndex();
    MpManager* mp = match();
    IShopServices::SOnlineGameChoices choices = SavedState().GetOnlineGameChoices();
    switch (eventId)
    {
    case EVENT_GAME_TYPE:
        ShowGameTypeIcons(index);
        choices.gameType = TableValue(BTN_GAMET_VAL, index);
        if (mp)
            mp->m_gameType = choices.gameType;
        break;
    case EVENT_TIME_LIMIT:
        choices.timeLimit = TableValue(BTN_TIME_LIMIT_VAL, index);
        if (mp)
            mp->m_timeLimit = choices.timeLimit;
        break;
    case EVENT_SCORE_LIMIT:
        choices.scoreLimit = TableValue(BTN_SCORE_LIMIT_VAL, index);
        if (mp)
            mp->m_scoreLimit = choices.scoreLimit;
        break;
    case EVENT_PLAYERS:
        choices.playerLimit = TableValue(BTN_PLAYERL_VAL, index);
        if (mp)
            mp->m_maxPlayers = choices.playerLimit;
        break;
    case EVENT_AIM_ASSIST:
        choices.aimAssist = TableValue(BTN_AIM_ASSIST_VAL, index);
        if (mp)
            mp->m_aimAssist = choices.aimAssist;
        break;
    case EVENT_FRIENDS_ONLY:
        // Index 0 stands for friends-only on, so the note appears with it and goes when it is off.
        ShowUnrankedGamesStr(index == 0);
        choices.friendsOnly = TableValue(BTN_FRIENDS_ONLY_VAL, index);
        if (mp)
            mp->m_friendsOnly = choices.friendsOnly != 0;
        break;
    default:
        return;
    }
    SavedState().SetOnlineGameChoices(choices);
}

void OnlineAdvancedMenu::Back(int eventId)
{
    if (!CanPressBtn())
    {
        // The press is dropped, so the on-screen button is returned to normal; the device's back
        // key has no button to restore.
        if (eventId == EVENT_BACK)
            m_pBack->SetState(FlashEventableObject::STATE_NORMAL);
        return;
    }
    PlayMenuSound("sfx_menu_back");
    // Leaving this screen gives up the held room. The flag is cleared even without a lobby, so
    // that later screens do not take the room as still held.
    if (stillInRoom())
    {
        if (CLobbySkin* lobby = CurrentLobby())
        {
            lobby->SetOnlineState(LOBBY_LEAVE_ROOM, LOBBY_IDLE);
            lobby->IsHandleEventLeaveRoom();
        }
        match()->m_stillInRoom = false;
    }
    if (UI_GetOnlineMode() == kGoOnlineRequested)
        UI_SetOnlineMode(0);
    FlashManager::GetInstance()->PopMenu(false);
}

void OnlineAdvancedMenu::HandleEvent(const SEventInfo& event)
{
    FlashArrowMenu* strip = GetMapStrip();
    // Phases 0 and 1 only move the strip with the touch position; everything else waits for phase
    // 2.
    if (event.m_phase == 0 || event.m_phase == 1)
    {
        if (event.m_eventId == EVENT_SLIDE && strip != nullptr)
            strip->Slide(event.m_x, event.m_y);
        return;
    }
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    case EVENT_BACK:
    case EVENT_DEVICE_BACK:
        Back(event.m_eventId);
        return;
    case EVENT_SLIDE:
        PlayMenuSound("sfx_tap_continue");
        // The slide has to end first, as TakeStripMap reads the item the strip then heads for.
        if (strip != nullptr)
            strip->EndSlide(false);
        TakeStripMap();
        return;
    case EVENT_FORWARD:
    case EVENT_BACKWARD:
        PlayMenuSound("sfx_tap_continue");
        if (strip == nullptr)
            return;
        // A slide in progress wins: the arrow press changes no map and only refreshes the strip's
        // buttons.
        if (!CanPressBtn())
        {
            strip->RefreshMenuButtons();
            return;
        }
        if (event.m_eventId == EVENT_FORWARD)
            strip->GoForward(-1);
        else
            strip->GoBackward(-1);
        TakeStripMap();
        return;
    case EVENT_GAME_TYPE:
    case EVENT_TIME_LIMIT:
    case EVENT_SCORE_LIMIT:
    case EVENT_PLAYERS:
    case EVENT_AIM_ASSIST:
    case EVENT_FRIENDS_ONLY:
        StepSelector(event.m_eventId);
        return;
    case EVENT_CREATE:
        CreateRoom();
        return;
    case EVENT_JOIN:
        SearchRooms();
        return;
    case EVENT_RESET:
        if (CanPressBtn())
        {
            PlayMenuSound("sfx_menu_back");
            ResetScreen();
        }
        // Done even when the reset was held back, so the button does not stay pressed.
        m_pReset->SetState(FlashEventableObject::STATE_NORMAL);
        return;
    default:
        return;
    }
}

} // namespace Menus
