/*
 * Runs the information screen, whose buttons lead to the credits, a web page and back, while two
 * more record a tap code. HandleEvent passes first presses of the code buttons to
 * ProcessInputCheats before it waits for the buttons; the other buttons act on phase 2.
 * ProcessInputCheats compares the end of the tap history with a fixed sequence and calls
 * EnableCheats on a match. Focus changes do not clear the history, so a code may be spread over
 * several visits while this object lives.
 */
#include "game/ui/mainmenu/MainMenuInfo.h"

#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"

#include <vector>

// The clip names of the three code buttons (the third is the credits screen's).
char cheatButton1Name[11] = "btn_cheat1";
char cheatButton2Name[11] = "btn_cheat2";
char cheatButton3Name[11] = "btn_cheat3";

namespace
{
const int kInfoWidget = 26;
const int kBackEvent = 227;
const int kDeviceBackEvent = 442;
const int kWebPageEvent = 240;
const int kAboutEvent = 241;
const int kCode1Event = 244;
const int kCode2Event = 245;
const int kAboutLabelString = 136;
const int kBackLabelString = 86;
// Levels are numbered from 0, so EnableCheats unlocks 0 to 11.
const int kLevelCount = 12;

const char* const kKoreanMarks[] = {"korean_ratings", "grb_about", "grb_about1", "grb_about2"};
} // namespace

namespace Menus
{
MainMenuInfo::MainMenuInfo() : MenuState("MainMenuInfo")
{
    m_widgetIds.push_back(kInfoWidget);
    m_widgets.push_back(
        new FlashButton("btn_about", kAboutEvent, "txt_about", kAboutLabelString, false, false));
    m_widgets.push_back(new FlashButton("btn_twitter", kWebPageEvent, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton(cheatButton1Name, kCode1Event, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton(cheatButton2Name, kCode2Event, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton("btn_back", kBackEvent, "txt_back", kBackLabelString, false, false));
}

void MainMenuInfo::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    const bool korean = GetGameLanguage() == ELANG_KR;
    // The marks are set in every language, not just shown in Korean, so they are also hidden for
    // the others.
    for (const char* mark : kKoreanMarks)
        manager->SetVisible(mark, korean, false);
    if (FlashEventManager* events = manager->GetEvManager())
        events->SetHandler(this);
}

void MainMenuInfo::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("btn_back", false, false);
    if (FlashEventManager* events = manager->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
}

void MainMenuInfo::Update()
{
    MenuState::Update();
}

void MainMenuInfo::HandleEvent(const SEventInfo& event)
{
    // A tap counts on the finger's first contact with a code button, before the buttons are
    // ready and whatever happens to the release.
    if (event.m_bFirstPress && event.m_eventId == kCode1Event)
        ProcessInputCheats(CODE_BUTTON_1);
    else if (event.m_bFirstPress && event.m_eventId == kCode2Event)
        ProcessInputCheats(CODE_BUTTON_2);

    if (WaitAllButtonsReady(event))
        return;
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    case kBackEvent:
    case kDeviceBackEvent:
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
        break;
    case kWebPageEvent:
        PlayMenuSound("sfx_menu_confirm");
        OpenTwitterPage();
        break;
    case kAboutEvent:
        PlayMenuSound("sfx_menu_confirm");
        // The credits go on top of this screen, which stays on the stack and is there again when
        // they are popped.
        FlashManager::GetInstance()->PushMenu("MainMenuCredits", false);
        break;
    default:
        break;
    }
}

void MainMenuInfo::ProcessInputCheats(int code)
{
    // Dropping before adding keeps the history at 20 taps or fewer. The unlock sequence must not
    // grow longer than that, or the comparison below could never be reached.
    if (m_tapHistory.size() >= TAP_HISTORY)
        m_tapHistory.pop_front();
    m_tapHistory.push_back(code);

    // With the cheats already on, the tap is recorded but not compared, so the unlocking and its
    // sound do not run again.
    if (SavedState().AreCheatsEnabled())
        return;

    // The unlock sequence, made on the first call.
    static std::vector<int> cheatsClicks;
    static std::size_t cheatsClicksNeeded = 0;
    if (cheatsClicks.empty())
    {
        cheatsClicks = {CODE_BUTTON_1, CODE_BUTTON_1, CODE_BUTTON_2, CODE_BUTTON_1, CODE_BUTTON_2,
                        CODE_BUTTON_2, CODE_BUTTON_1, CODE_BUTTON_2, CODE_BUTTON_1};
        cheatsClicksNeeded = cheatsClicks.size();
    }
    // Besides skipping a code that is still too short, this keeps the unsigned subtraction below
    // from wrapping round.
    if (m_tapHistory.size() < cheatsClicksNeeded)
        return;
    // With 12 taps remembered and 9 needed, start is 3 and taps 3 to 11 are compared. Earlier taps
    // do not matter, so after a slip the player can simply begin the sequence again.
    const std::size_t start = m_tapHistory.size() - cheatsClicksNeeded;
    for (std::size_t i = 0; i < cheatsClicksNeeded; ++i)
        if (m_tapHistory[start + i] != cheatsClicks[i])
            return;
    EnableCheats();
}

void MainMenuInfo::EnableCheats()
{
    PlayMenuSound("sfx_start_game");
    SavedState().SetCheatsEnabled(true);
    for (int level = 0; level < kLevelCount; ++level)
        SavedState().SetLevelUnlocked(level, true);
}

void MainMenuInfo::OpenTwitterPage()
{
    // The game's news page, in the player's language where there is one.
    static const char* const kPages[] = {
        "https://quillori.example/en/news",      "https://quillori.example/fr/news",
        "https://quillori.example/de/news",      "https://quillori.example/it/news",
        "https://quillori.example/es/news",      "https://quillori.example/ja/news",
        "https://quillori.example/ko/news",      "https://quillori.example/zh/news",
        "https://quillori.example/zh-hans/news", "https://quillori.example/zh-hant/news",
        "https://quillori.example/pt-br/news",   "https://quillori.example/ru/news"};
    // The language number is the index, so the table must keep the order of the language numbers
    // and have as many entries as the test below allows. A number outside 0 to 11 opens the first
    // page.
    const int language = GetGameLanguage();
    OpenWebPageOrSay(kPages[language >= 0 && language < 12 ? language : 0]);
}
} // namespace Menus
