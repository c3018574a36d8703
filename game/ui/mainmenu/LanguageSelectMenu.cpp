#include "game/ui/mainmenu/LanguageSelectMenu.h"

#include "flashrt/character.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"

namespace
{

constexpr int kLanguagesWidget = 19;

constexpr int kEventBack = 227;
constexpr int kEventDeviceBack = 442;
constexpr int kEventHighlight = 261;

constexpr int kTitleStringId = 1040;
constexpr int kBackStringId = 764;

/// The front-end step that reopens the options over the rebuilt main menu.
constexpr int kStepReopenOptions = 2;

const char* const kHighlightClip = "language_highlight";

/// The language buttons by event id (249 onwards), with the language index each one chooses.
struct SLanguageButton
{
    int eventId;
    const char* clip;
    int language;
};

const SLanguageButton kLanguages[] = {
    {249, "btn_en", ELANG_EN}, {250, "btn_de", ELANG_DE}, {251, "btn_fr", ELANG_FR},
    {252, "btn_it", ELANG_IT}, {253, "btn_sp", ELANG_SP}, {254, "btn_br", ELANG_BR},
    {255, "btn_ch", ELANG_CN}, {256, "btn_jp", ELANG_JP}, {257, "btn_kr", ELANG_KR},
    {258, "btn_sc", ELANG_SC}, {259, "btn_tw", ELANG_TW}, {260, "btn_ru", ELANG_RU},
};

/// The buttons the screen offers, in creation order after back.
const int kOfferedEvents[] = {249, 251, 250, 252, 253, 256, 255, 254, 257};

/// The languages not offered: their clips are parked off the screen.
struct SParkedClip
{
    const char* clip;
    int x;
    int y;
};

const SParkedClip kParked[] = {{"btn_sc", 524, 1540}, {"btn_tw", 754, 1540}, {"btn_ru", 295, 1590}};

const SLanguageButton* FindLanguage(int eventId)
{
    for (const SLanguageButton& b : kLanguages)
        if (b.eventId == eventId)
            return &b;
    return nullptr;
}

/// Moves `clip` to (x of `xFrom`, y of `yFrom`), as the movie has them now.
void MoveClip(const char* clip, const char* xFrom, const char* yFrom)
{
    FlashManager* manager = FlashManager::GetInstance();
    int x = 0;
    int y = 0;
    int unused = 0;
    manager->GetPosition(xFrom, x, unused);
    manager->GetPosition(yFrom, unused, y);
    manager->SetPosition(clip, x, y);
}

} // namespace

namespace Menus
{

LanguageSelectMenu::LanguageSelectMenu() : MenuState("LanguageSelectMenu")
{
    // Nine languages on a grid of three rows; the order of the steps matters, as later steps read
    // where earlier ones put their clips.
    MoveClip("btn_it", "btn_en", "btn_it");
    MoveClip("btn_sp", "btn_fr", "btn_sp");
    MoveClip("btn_jp", "btn_de", "btn_jp");
    MoveClip("btn_ch", "btn_ch", "btn_br");
    MoveClip("btn_kr", "btn_jp", "btn_br");
    FlashManager* manager = FlashManager::GetInstance();
    for (const SParkedClip& parked : kParked)
    {
        manager->SetPosition(parked.clip, parked.x, parked.y);
        manager->SetVisible(parked.clip, false, false);
        manager->SetEnabled(parked.clip, false);
    }

    m_widgetIds.push_back(kLanguagesWidget);
    m_pBack = new FlashButton("btn_back", kEventBack, "txt_back", kBackStringId, false, false);
    m_widgets.push_back(m_pBack);
    for (int eventId : kOfferedEvents)
        m_widgets.push_back(new FlashButton(FindLanguage(eventId)->clip, eventId, nullptr, -1, false, false));
    m_pHighlight = new FlashButton(kHighlightClip, kEventHighlight, nullptr, -1, false, false);
    m_widgets.push_back(m_pHighlight);
}

void LanguageSelectMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("btn_back", true, false);
    SetMenuText("txt_title_language", kTitleStringId, false);
    manager->SetVisible("txt_title_language", true, false);
    manager->SetVisible("btn_moregames", false, false);
    manager->SetVisible("btn_qvlive", false, false);
    // Before any language was chosen only the device's back key leaves without a choice.
    m_pBack->SetState(GetGameLanguage() == -1 ? FlashEventableObject::STATE_HIDDEN
                                              : FlashEventableObject::STATE_NORMAL);
    m_pHighlight->SetVisible(false);
    m_bChoicePending = false;
    manager->GetEvManager()->SetHandler(this);
}

void LanguageSelectMenu::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    const int id = event.m_eventId;
    if (id == kEventBack || id == kEventDeviceBack)
    {
        if (!m_bChoicePending)
        {
            PlayMenuSound("sfx_menu_back");
            FlashManager::GetInstance()->PopMenu(false);
        }
    }
    else if (const SLanguageButton* button = FindLanguage(id))
    {
        // A second choice while the highlight plays changes the language again and moves it. A
        // language whose texts the data set lacks is not taken: the pack in use is kept, and the
        // dialog tells the player why the choice did nothing.
        const int previous = GetGameLanguage();
        SavedState().SetLanguage(button->language);
        if (UI_LoadStrings("MAIN"))
        {
            ShowHighlight(id);
        }
        else
        {
            SavedState().SetLanguage(previous);
            UI_LoadStrings("MAIN");
            PlayMenuSound("sfx_menu_confirm");
            MainMenuConfirm::Open(MainMenuConfirm::KIND_LANGUAGE_MISSING);
        }
    }
    // The language index is saved with the settings, whatever was released.
    SavedState().SaveSettings();
}

void LanguageSelectMenu::ShowHighlight(int eventId)
{
    m_bChoicePending = true;
    FlashManager* manager = FlashManager::GetInstance();
    const SLanguageButton* button = FindLanguage(eventId);
    int x = 0;
    int y = 0;
    if (button && manager->GetPosition(button->clip, x, y))
        m_pHighlight->SetPos(x, y, true);
    m_pHighlight->SetVisible(true);
    manager->GotoFrame(kHighlightClip, "start", true);
}

void LanguageSelectMenu::Update()
{
    MenuState::Update();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("txt_title_language", true, false);
    if (m_bChoicePending)
    {
        // A movie without the highlight counts as one whose highlight has ended.
        flashrt::character* highlight = manager->FindElement(kHighlightClip);
        if (!highlight || highlight->get_play_state() == flashrt::character::STOP)
        {
            manager->PopMenu(false);
            if (SavedState().GetFrontEndStep() != kStepReopenOptions)
            {
                LEVEL_QuitToMainMenu(false);
                SavedState().SetFrontEndStep(0);
                return;
            }
        }
    }
    // Opened from the options: the rebuilt main menu reopens them; the step stays.
    if (SavedState().GetFrontEndStep() == kStepReopenOptions)
        LEVEL_QuitToMainMenu(false);
}

void LanguageSelectMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
    if (SavedState().GetFrontEndStep() == 0 && m_bChoicePending)
        SavedState().SetFrontEndStep(kStepReopenOptions);
}

} // namespace Menus
