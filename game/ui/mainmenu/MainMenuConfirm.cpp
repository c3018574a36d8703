/*
 * Shows one message dialog for many situations, told apart by a kind number. Opening it pushes the
 * screen, then stores the kind, which selects the buttons, and then writes and centres the kind's
 * message. A released button becomes an answer, and the pair of kind and answer decides which
 * menus are popped or pushed, whether a setting is written, or whether the application quits. The
 * kind has to be set after the focus arrives, because gaining the focus hides all four buttons.
 */
#include "game/ui/mainmenu/MainMenuConfirm.h"

#include "engine/os/Printer.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/COnline.h"
#include "game/mp/CQVLive.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

namespace Menus
{

namespace
{

const int kMessageWidget = 21;

enum EConfirmEvent
{
    EVENT_YES = 287,
    EVENT_NO = 288,
    EVENT_OK = 289,
    EVENT_LATER = 290,
    EVENT_DEVICE_BACK = 442
};

/// Kind -> message string; kinds missing here are not in use.
struct SKindMessage
{
    int kind;
    int stringId;
};
// Two kinds may share a text and still act differently: 19 and 23 both show 1273, but OK on 19
// leads to the online login while OK on 23 just closes the dialog.
const SKindMessage kMessages[] = {{9, 455},   {10, 250},  {11, 1268}, {12, 1269}, {13, 1257},
                                  {15, 1270}, {16, 789},  {17, 1271}, {18, 1272}, {19, 1273},
                                  {20, 160},  {21, 1275}, {22, 1274}, {23, 1273}, {24, 160},
                                  {27, 1053}, {28, 1186}, {29, 1162}, {30, 1054}, {31, 1360},
                                  {32, 1361}, {33, 1362}, {34, 1363}, {35, 1364}, {36, 1365}};

// A kind listed here needs a branch for ANSWER_YES and ANSWER_NO in DetermineAndDoPropperAction,
// as it gets no OK button.
bool asksYesNo(int kind)
{
    return kind == 27 || kind == 28 || kind == 30;
}

/// Leaves online play: no online launch, the session told to go back, its objects deleted.
void leaveOnlineSession()
{
    UI_SetOnlineMode(0);
    ZentraManager* online = ZentraManager::Singleton;
    if (!online)
        return;
    // The live session hears of the exit while the online and lobby objects still exist. Both
    // pointers are cleared after deletion, so a second call deletes null, which does nothing.
    if (online->IsAvailable() && online->m_live)
        online->m_live->IsHandleEventBack(true);
    delete online->m_online;
    online->m_online = nullptr;
    delete online->m_lobby;
    online->m_lobby = nullptr;
}

/// Back to the online login over the hub of the saved state.
void backToOnlineLogin()
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->PopToMenu("MultiplayerMenu");
    // The hub goes in beneath the login, so that popping the login uncovers a main menu that fits
    // the saved progress.
    manager->PushMenu(ExistsSave() ? "MainMenu" : "MainMenuFirstTime");
    manager->PushMenu("OnlineLogin");
}

} // namespace

MainMenuConfirm::MainMenuConfirm() : MenuState("MainMenuConfirm")
{
    m_widgetIds.push_back(kMessageWidget);
    m_yes = new FlashButton("btn_mm_yes", EVENT_YES, "txt_mm_yes", -1, false, false);
    m_no = new FlashButton("btn_mm_no", EVENT_NO, "txt_mm_no", -1, false, false);
    m_later = new FlashButton("btn_mm_later", EVENT_LATER, nullptr, -1, false, false);
    m_ok = new FlashButton("btn_mm_ok", EVENT_OK, "txt_mm_ok", 85, false, false);
    for (FlashButton* button : {m_yes, m_no, m_later, m_ok})
        m_widgets.push_back(button);
}

// Returns false when the dialog is not there after the push. LevelsState keeps this result to know
// whether its next focus comes back from the dialog, so a failed opening must not report true.
bool MainMenuConfirm::Open(int type)
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->PushMenu("MainMenuConfirm");
    MainMenuConfirm* dialog = manager->ConfirmForActionMainMenu();
    if (!dialog)
    {
        vitrel::os::Printer::logf(
            vitrel::ELL_ERROR, "MainMenuConfirm: the dialog of kind %d could not be opened; nothing happens",
            type);
        return false;
    }
    dialog->SetConfirmActionType(type);
    dialog->ShowConfirmText();
    return true;
}

// The -1 for an unlisted kind is what SetConfirmActionType and ShowConfirmText test for.
int MainMenuConfirm::MessageStringId(int type)
{
    for (const SKindMessage& entry : kMessages)
        if (entry.kind == type)
            return entry.stringId;
    return -1;
}

void MainMenuConfirm::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetMessage", true, false);
    manager->SetVisible("btn_back", false, false);
    for (FlashButton* button : {m_yes, m_no, m_later, m_ok})
        button->SetVisible(false);
    manager->GetEvManager()->SetHandler(this);
}

void MainMenuConfirm::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* manager = FlashManager::GetInstance();
    for (const char* clip : {"widgetIGM", "widgetMessage", "txt_message"})
        manager->SetVisible(clip, false, false);
    for (FlashButton* button : {m_yes, m_no, m_later, m_ok})
        button->SetVisible(false);
    FlashEventManager* events = manager->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void MainMenuConfirm::SetConfirmActionType(int type)
{
    m_confirmActionType = type;
    m_yes->SetText(138);
    m_no->SetText(139);
    // Neither branch hides every button of the other: the yes/no branch leaves OK alone and relies
    // on GotFocus having hidden it.
    if (asksYesNo(type))
    {
        m_yes->SetVisible(true);
        m_no->SetVisible(true);
    }
    else if (MessageStringId(type) >= 0)
    {
        m_yes->SetVisible(false);
        m_no->SetVisible(false);
        m_ok->SetVisible(true);
    }
}

void MainMenuConfirm::ShowConfirmText()
{
    const int stringId = MessageStringId(m_confirmActionType);
    if (stringId < 0)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "MainMenuConfirm: kind %d has no message",
                                  m_confirmActionType);
        return;
    }
    const bool upper = m_confirmActionType == 28 && GetGameLanguage() == ELANG_FR;
    char text[kMenuTextSize];
    CopyWidgetString(text, sizeof text, stringId, upper);
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetText("txt_message", text, false);

    // Centred vertically in the box; an odd remainder is dropped.
    const int height = manager->GetTextHeight("txt_message");
    // A box from 100 to 301 with text 100 high gives 100 + (201 - 100) / 2 = 150. Text taller than
    // the box gets a negative offset and sticks out at both ends. The height is measured after
    // SetText because it depends on the new text.
    vitrel::core::rect<int> box(0, 0, 0, 0);
    int x = 0;
    int y = 0;
    if (manager->GetBounds(box, "messagebox_bg") && manager->GetPosition("txt_message", x, y))
    {
        const int top = box.UpperLeftCorner.Y;
        const int bottom = box.LowerRightCorner.Y;
        manager->SetPosition("txt_message", x, top + (bottom - top - height) / 2);
    }
    manager->SetVisible("txt_message", true, false);
}

// An answer that the kind has no branch for leaves the menus as they are: the device's back key
// arrives as ANSWER_NO, so on kind 9 nothing is popped.
void MainMenuConfirm::DetermineAndDoPropperAction(int answer)
{
    FlashManager* manager = FlashManager::GetInstance();
    const int kind = m_confirmActionType;
    switch (kind)
    {
    case 9:
    case 10:
    case 11:
    case 12:
    case 23:
    case 24:
    case 29:
    case KIND_LEVEL_MISSING:
    case KIND_LEVEL_LOCKED:
    case KIND_MAP_MISSING:
    case KIND_LANGUAGE_MISSING:
    case KIND_NO_WEB_PAGE:
    case KIND_NO_MUSIC_BOX:
        if (answer == ANSWER_OK)
            manager->PopMenu();
        break;
    case 13:
        if (answer == ANSWER_OK)
        {
            // The first pop removes the dialog, the second the screen it was opened over.
            manager->PopMenu();
            manager->PopMenu();
        }
        break;
    case 15:
    case 16:
    case 17:
    case 18:
        if (answer == ANSWER_OK)
        {
            leaveOnlineSession();
            manager->PopMenu();
            manager->PopMenu();
        }
        break;
    case 19:
    case 20:
        if (answer == ANSWER_OK)
            backToOnlineLogin();
        break;
    case 21:
    case 22:
        if (answer == ANSWER_OK)
            manager->PopToMenu("OnlineGameMenu");
        break;
    case 27:
        if (answer == ANSWER_YES)
        {
            // The dialog is popped before the push, so it does not remain under the difficulty
            // menu.
            manager->PopMenu();
            manager->PushMenu("SelectDifficultyMenu");
        }
        else if (answer == ANSWER_NO)
        {
            manager->PopMenu();
        }
        break;
    case 28:
        if (answer == ANSWER_YES || answer == ANSWER_NO)
        {
            // Both answers go on to the difficulty menu and differ only in the stored gyroscope
            // setting. The device's back key counts as no here, so it turns the gyroscope off and
            // also moves on.
            SavedState().SetGyroscopeOn(answer == ANSWER_YES);
            manager->PopMenu();
            manager->PushMenu("SelectDifficultyMenu");
        }
        break;
    case 30:
        if (answer == ANSWER_YES)
            UI_QuitApplication();
        else if (answer == ANSWER_NO)
            manager->PopMenu();
        break;
    default:
        break;
    }
}

void MainMenuConfirm::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    int answer = 0;
    // Answer and sound are locals, so the sound can still be played once the action has removed
    // this screen.
    const char* sound = "sfx_menu_confirm";
    switch (event.m_eventId)
    {
    case EVENT_YES:
        answer = ANSWER_YES;
        break;
    case EVENT_NO:
    case EVENT_DEVICE_BACK:
        answer = ANSWER_NO;
        sound = "sfx_menu_back";
        break;
    case EVENT_OK:
        answer = ANSWER_OK;
        break;
    case EVENT_LATER:
        answer = ANSWER_LATER;
        break;
    default:
        return;
    }
    // The action may end the application or the menus: nothing of this screen is used after it.
    DetermineAndDoPropperAction(answer);
    PlayMenuSound(sound);
}

} // namespace Menus
