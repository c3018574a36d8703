/*
 * Collects a user name and password and passes them to the sign-in screen through ZentraManager.
 * Typed text goes from the keyboard's hook into m_editBuffer, from there into the selected field
 * on each Update, and in Login from the fields into the manager's fixed-size strings. GotFocus
 * runs the other way, filling the fields from the loaded profile, and may push the sign-in screen
 * at once. The go-online mode and the transport kind outlive the screen and decide whether that
 * happens. The portal address is built separately from two strings shared by all instances.
 */
#include "game/mp/screens/OnlineLogin.h"

#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraManager.h"
#include "game/mp/screens/IMpKeyboard.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"

#include <cstdio>
#include <cstring>

namespace
{
const int kLoginWidget = 5;
const int kBackEvent = 227;
const int kDeviceBackEvent = 442;
const int kLoginEvent = 386;
const int kForgotPasswordEvent = 387;
const int kRememberMeEvent = 388;
const int kRegisterEvent = 389;
const int kUserNameEvent = 439;
const int kPasswordEvent = 440;
const int kUserNameTitleString = 186;
const int kPasswordTitleString = 187;
// Go-online request values of the application.
const int kGoOnlineNone = 0;
// Login turns 3 into 2, and the sign-in screen turns 2 into 0 on success or back into 3 when the
// credentials are rejected.
const int kGoOnlineRequested = 2;
const int kGoOnlineWaiting = 3;
const int kTransportNone = 0;
const int kTransportOnline = 1;
const int kKindNoUserName = 11;
const int kKindNoPassword = 12;
// A remembered credential shorter than this is not shown.
const std::size_t kMinShownLength = 2;

std::string s_portalAddress;
std::string s_russianPage;

void ShowConfirm(int kind)
{
    FlashManager* flash = FlashManager::GetInstance();
    flash->PushMenu("MainMenuConfirm", false);
    if (Menus::MainMenuConfirm* confirm = flash->ConfirmForActionMainMenu())
    {
        confirm->SetConfirmActionType(kind);
        confirm->ShowConfirmText();
    }
}

// Without an MpManager the value is dropped and TransportKind answers 0, which GotFocus takes as
// not yet online.
void SetTransportKind(int kind)
{
    if (MpManager::Singleton)
        MpManager::Singleton->m_transportKind = kind;
}

int TransportKind()
{
    return MpManager::Singleton ? MpManager::Singleton->m_transportKind : kTransportNone;
}

// Expects a destination of kCredentialSize bytes. Longer text is cut to one byte less, the result
// is always terminated, and null is copied as an empty string.
void CopyCredential(char* destination, const char* text)
{
    std::snprintf(destination, ZentraManager::kCredentialSize, "%s", text ? text : "");
}

void SetTitle(const char* clip, int stringId)
{
    Menus::SetMenuText(clip, stringId, false);
    FlashManager::GetInstance()->SetVisible(clip, true, false);
}
} // namespace

namespace Menus
{
OnlineLogin::OnlineLogin() : MenuState("OnlineLogin")
{
    m_widgetIds.push_back(kLoginWidget);
    m_widgets.push_back(new FlashButton("btn_back", kBackEvent, "txt_back", 764, false, false));
    m_widgets.push_back(new FlashButton("btn_login", kLoginEvent, "txt_login", 819, false, false));
    m_widgets.push_back(
        new FlashButton("btn_forgotpass", kForgotPasswordEvent, "txt_forgotpass", 193, true, false));
    m_widgets.push_back(
        new FlashButton("remember_me_bg", kRememberMeEvent, "txt_remember_me", 457, false, false));
    m_widgets.push_back(new FlashButton("btn_register", kRegisterEvent, "txt_register", 194, false, false));
    m_widgets.push_back(
        new FlashButton("username_login_bg", kUserNameEvent, "txt_username_login", -1, false, false));
    m_widgets.push_back(
        new FlashButton("password_login_bg", kPasswordEvent, "txt_password_login", -1, false, false));

    // The keyboard may not be installed yet, in which case this does nothing and GotFocus tries
    // again.
    MakeFields();
}

void OnlineLogin::MakeFields()
{
    IMpKeyboard* keyboard = IMpKeyboard::Get();
    // Both fields are made together, so the password field alone tells whether they exist. This
    // makes repeated calls harmless.
    if (m_passwordField || !keyboard)
        return;
    m_passwordField = keyboard->CreateField();
    m_passwordField->setPasswordFlag(true);
    // The clip names must match those given to the username and password buttons in the
    // constructor.
    m_passwordField->setFlashName("txt_password_login");
    m_passwordField->setBackgroundName("password_login_bg");
    m_userNameField = keyboard->CreateField();
    m_userNameField->setPasswordFlag(false);
    m_userNameField->setFlashName("txt_username_login");
    m_userNameField->setBackgroundName("username_login_bg");
}

OnlineLogin::~OnlineLogin()
{
    // The hook points into m_editBuffer, a member of this screen, so it must not outlive the
    // screen.
    if (IMpKeyboard* keyboard = IMpKeyboard::Get())
        keyboard->ReleaseHook();
}

void OnlineLogin::GotFocus()
{
    MenuState::GotFocus();
    // The shell may install its keyboard after the screens are made.
    MakeFields();
    if (!m_passwordField)
        vitrel::os::Printer::log("OnlineLogin: no keyboard installed; the credentials cannot be typed",
                                 vitrel::ELL_WARNING);
    ZentraManager* online = ZentraManager::Singleton;
    if (online)
        online->LoadProfile();

    SetTitle("txt_username_login_title", kUserNameTitleString);
    SetTitle("txt_password_login_title", kPasswordTitleString);

    // Read after LoadProfile, so that the flag and both strings are those of the loaded profile.
    const bool remember = online && online->m_rememberPassword;
    const char* userName = online ? online->m_userName : "";
    const char* password = online ? online->m_password : "";
    // A stored name "a" is shown as empty and "ab" as it is. The password below must also have the
    // remember flag set to be filled in.
    if (m_userNameField)
        m_userNameField->setText(std::strlen(userName) >= kMinShownLength ? userName : "");
    if (m_passwordField)
        m_passwordField->setText(std::strlen(password) >= kMinShownLength && remember ? password : "");

    IMpKeyboard* keyboard = IMpKeyboard::Get();
    if (keyboard)
        keyboard->Activate();
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
        events->SetHandler(this);
    // With no field selected, Update cannot overwrite the texts just set with what is left in
    // m_editBuffer.
    SelectField(nullptr);

    // Remembered credentials are submitted only while the transport is not online. Login and the
    // branch below set it online, so coming back from the sign-in screen does not submit them
    // again, whereas leaving by back resets it. A go-online mode of 2 submits in either case.
    if (online &&
        ((remember && TransportKind() != kTransportOnline) || UI_GetOnlineMode() == kGoOnlineRequested))
    {
        // The fields are checked, not the manager's strings, so a credential that was withheld
        // above counts as missing. For example, mode 2 with the remember flag off leaves the
        // password field empty and shows kind 12.
        const char* typedName = m_userNameField ? m_userNameField->getText() : "";
        const char* typedPassword = m_passwordField ? m_passwordField->getText() : "";
        if (typedName[0] == '\0')
        {
            // Mode 3 keeps the request alive without submitting on the next focus; Login reopens
            // it.
            UI_SetOnlineMode(kGoOnlineWaiting);
            ShowConfirm(kKindNoUserName);
            online->m_rememberPassword = false;
        }
        else if (typedPassword[0] == '\0')
        {
            UI_SetOnlineMode(kGoOnlineWaiting);
            ShowConfirm(kKindNoPassword);
            online->m_rememberPassword = false;
        }
        else
        {
            // Nothing is copied to the manager here, since the fields were just filled from its
            // own strings.
            SetTransportKind(kTransportOnline);
            FlashManager::GetInstance()->PushMenu("OnlineLoggingInScrn", false);
        }
    }
    // Comes after the automatic login because that may have cleared the flag.
    ShowRememberMark();
    m_orientation = SavedState().GetScreenOrientation();
}

void OnlineLogin::LostFocus()
{
    MenuState::LostFocus();
    // Deselecting first stops Update from copying the edit buffer into a field while the keyboard
    // is being put away.
    SelectField(nullptr);
    if (IMpKeyboard* keyboard = IMpKeyboard::Get())
    {
        keyboard->HideKeyboard();
        keyboard->Deactivate();
    }
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
    if (IMpKeyboard* keyboard = IMpKeyboard::Get())
        keyboard->ReleaseHook();
}

void OnlineLogin::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    ZentraManager* online = ZentraManager::Singleton;
    switch (event.m_eventId)
    {
    case kBackEvent:
    case kDeviceBackEvent:
        // Resetting both values withdraws any go-online request and lets remembered credentials be
        // submitted again the next time the form is opened.
        UI_SetOnlineMode(kGoOnlineNone);
        SetTransportKind(kTransportNone);
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
        break;
    case kLoginEvent:
        Login();
        break;
    case kForgotPasswordEvent:
    case kRegisterEvent:
    {
        // Without a portal address the player is told so in the main-menu dialog.
        OpenWebPageOrSay(PortalPageFor(GetGameLanguage()).c_str());
        break;
    }
    case kRememberMeEvent:
        if (online)
        {
            // The new flag is saved at once, without waiting for a login.
            online->m_rememberPassword = !online->m_rememberPassword;
            ShowRememberMark();
            online->SaveProfile();
        }
        break;
    case kUserNameEvent:
    case kPasswordEvent:
    {
        IMpTextField* touched =
            event.m_eventId == kUserNameEvent ? m_userNameField.get() : m_passwordField.get();
        IMpKeyboard* keyboard = IMpKeyboard::Get();
        if (!keyboard || !touched)
            break;
        // Both fields share this one buffer, so it is emptied to keep the other field's text out.
        // The keyboard is then given the touched field's current text, so that editing continues
        // from it, and the field is selected last, from which point Update copies the buffer into
        // it.
        m_editBuffer[0] = '\0';
        keyboard->ShowKeyboard();
        keyboard->SetHook(m_editBuffer, kEditSize);
        keyboard->SetKeyboardText(touched->getText());
        SelectField(touched);
        break;
    }
    default:
        break;
    }
}

void OnlineLogin::Login()
{
    PlayMenuSound("sfx_menu_confirm");
    // Ends editing, so the field texts stay as they are now.
    SelectField(nullptr);
    ZentraManager* online = ZentraManager::Singleton;
    if (!online)
    {
        vitrel::os::Printer::log("OnlineLogin: no online manager to sign in with", vitrel::ELL_ERROR);
        return;
    }
    CopyCredential(online->m_userName, m_userNameField ? m_userNameField->getText() : "");
    CopyCredential(online->m_password, m_passwordField ? m_passwordField->getText() : "");
    // The name is checked first, so when both are empty only the missing name is reported. The
    // manager's strings have been overwritten by then even though no login follows.
    if (online->m_userName[0] == '\0')
    {
        ShowConfirm(kKindNoUserName);
        online->m_rememberPassword = false;
        return;
    }
    if (online->m_password[0] == '\0')
    {
        ShowConfirm(kKindNoPassword);
        online->m_rememberPassword = false;
        return;
    }
    // Reopens a request that was waiting for credentials. A login the player started in mode 0
    // stays in mode 0.
    if (UI_GetOnlineMode() == kGoOnlineWaiting)
        UI_SetOnlineMode(kGoOnlineRequested);
    // The password itself never reaches the log: only its length.
    std::printf("Logging in with user: %s and password_count: %d!\n", online->m_userName,
                static_cast<int>(std::strlen(online->m_password)));
    SetTransportKind(kTransportOnline);
    FlashManager::GetInstance()->PushMenu("OnlineLoggingInScrn", false);
}

void OnlineLogin::Update()
{
    MenuState::Update();
    // The hook is updated before the copy below, so the field shows what the buffer holds in this
    // frame.
    if (IMpKeyboard* keyboard = IMpKeyboard::Get())
        keyboard->UpdateHook();
    if (m_selectedField)
        m_selectedField->setText(m_editBuffer);
    // A change is only logged and remembered, giving one message per change.
    const int orientation = SavedState().GetScreenOrientation();
    if (orientation != m_orientation)
    {
        vitrel::os::Printer::log("Orientation Changed \n");
        m_orientation = orientation;
    }
}

void OnlineLogin::SetInterrupted(bool interrupted)
{
    // Only the start of an interruption acts; when it ends, the keyboard is not brought back.
    if (!interrupted)
        return;
    if (IMpKeyboard* keyboard = IMpKeyboard::Get())
        keyboard->HideKeyboard();
}

void OnlineLogin::ShowRememberMark()
{
    // Without a manager the mark is hidden.
    const bool remember = ZentraManager::Singleton && ZentraManager::Singleton->m_rememberPassword;
    FlashManager::GetInstance()->SetVisible("remember_me_ok", remember, false);
}

void OnlineLogin::SelectField(IMpTextField* field)
{
    // Does not own the field: it is null or one of the two held by this screen. Null matches
    // neither, so both are unmarked.
    m_selectedField = field;
    if (m_userNameField)
        m_userNameField->setSelected(field == m_userNameField.get());
    if (m_passwordField)
        m_passwordField->setSelected(field == m_passwordField.get());
}

void OnlineLogin::SetPortalAddress(const char* address)
{
    // A std::string cannot be assigned from a null pointer, so null is stored as empty.
    s_portalAddress = address ? address : "";
}

void OnlineLogin::SetRussianPage(const char* address)
{
    s_russianPage = address ? address : "";
}

// Russian is decided first: its page is returned unchanged, without the query parts, and even when
// no portal address is set.
std::string OnlineLogin::PortalPageFor(int language)
{
    if (language == ELANG_RU)
        return s_russianPage;
    if (s_portalAddress.empty())
        return std::string();
    // The codes are spelled out because they follow no single scheme: JA and KO are language
    // codes, while CN and BR are country codes.
    const char* code = "EN";
    switch (language)
    {
    case ELANG_FR:
        code = "FR";
        break;
    case ELANG_DE:
        code = "DE";
        break;
    case ELANG_IT:
        code = "IT";
        break;
    case ELANG_SP:
        code = "ES";
        break;
    case ELANG_JP:
        code = "JA";
        break;
    case ELANG_KR:
        code = "KO";
        break;
    case ELANG_CN:
        code = "CN";
        break;
    case ELANG_BR:
        code = "BR";
        break;
    default:
        break; // EN, SC, TW and anything else
    }
    // An address that already has a query is extended: for French, "p" becomes "p?lg=FR&PXI=..."
    // and "p?a=1" becomes "p?a=1&lg=FR&PXI=...".
    const char separator = s_portalAddress.find('?') == std::string::npos ? '?' : '&';
    return s_portalAddress + separator + "lg=" + code +
           "&PXI=" + std::to_string(ZentraSereverConfig::GetPxi());
}
} // namespace Menus
