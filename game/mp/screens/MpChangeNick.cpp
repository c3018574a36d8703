/*
 * Carries a typed nickname from the virtual keyboard into the multiplayer profile. A phase 2 event
 * of the nickname field starts typing with m_name hooked to the keyboard, Update refreshes the
 * buffer and the drawn field each frame, and LostFocus ends the typing, picks the name to store
 * and saves the profile. The hook must be released before the screen goes away, because the
 * keyboard writes into a member of this object.
 */
#include "game/mp/screens/MpChangeNick.h"

#include "engine/os/Printer.h"
#include "game/mp/screens/IMpKeyboard.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

#include <cstring>

namespace Menus
{

namespace
{

const int kChangeNickWidget = 29;

enum EChangeNickEvent
{
    EVENT_BACK = 227,
    EVENT_NICK_FIELD = 441,
    EVENT_DEVICE_BACK = 442
};

const char* const kNickClip = "txt_changenick";
const char* const kNickBackground = "changenickname_bg";
/// Shown in the field until the player types; never stored.
const char* const kPlaceholder = "Player..";

} // namespace

MpChangeNick::MpChangeNick()
    : MenuState("MpChangeNick"), m_nickText(kNickClip, false), m_supportText("txt_changenick_support", false)
{
    m_widgetIds.push_back(kChangeNickWidget);
    m_widgets.push_back(
        new FlashButton(kNickBackground, EVENT_NICK_FIELD, "txt_changenickname", -1, false, false));
    m_widgets.push_back(new FlashButton("btn_back", EVENT_BACK, "txt_back", 764, false, false));
}

// Covers a screen destroyed while typing, which would leave the keyboard hooked to a dead buffer.
// After LostFocus this does nothing, as m_typing is already false.
MpChangeNick::~MpChangeNick()
{
    EndTyping();
}

void MpChangeNick::GotFocus()
{
    MenuState::GotFocus();
    char text[kMenuTextSize];
    CopyWidgetString(text, sizeof text, 756, false);
    m_nickText.SetText(text, false);
    CopyWidgetString(text, sizeof text, 1313, false);
    m_supportText.SetText(text, false);
    m_nickText.SetVisible(true);
    m_supportText.SetVisible(true);
    FlashManager::GetInstance()->GetEvManager()->SetHandler(this);
    m_orientation = SavedState().GetScreenOrientation();
    // The placeholder only invites typing: the buffer holds what is typed, so a visit without
    // typing leaves the stored nickname alone.
    m_nickText.SetText(kPlaceholder, false);
    std::memset(m_name, 0, sizeof m_name);
}

void MpChangeNick::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    // Back stores nothing by itself; the name is chosen and saved in LostFocus.
    case EVENT_BACK:
    case EVENT_DEVICE_BACK:
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
        break;
    case EVENT_NICK_FIELD:
        // A second tap while typing is ignored, since BeginTyping would wipe the text typed so
        // far.
        if (!m_typing)
            BeginTyping();
        break;
    default:
        break;
    }
}

void MpChangeNick::Update()
{
    MenuState::Update();
    IMpKeyboard* keyboard = IMpKeyboard::Get();
    if (m_active && m_typing && keyboard)
    {
        keyboard->UpdateHook();
        // The field is rewritten only when the hooked buffer differs from what it shows.
        if (m_field && std::strcmp(m_field->getText(), m_name) != 0)
            m_field->setText(m_name);
    }
    const int orientation = SavedState().GetScreenOrientation();
    if (orientation != m_orientation)
    {
        vitrel::os::Printer::log("Orientation Changed \n");
        m_orientation = orientation;
    }
}

void MpChangeNick::BeginTyping()
{
    IMpKeyboard* keyboard = IMpKeyboard::Get();
    if (!keyboard)
    {
        vitrel::os::Printer::log("MpChangeNick: no keyboard installed; the nickname cannot be typed",
                                 vitrel::ELL_WARNING);
        return;
    }
    // The field is created on the first typing and kept for later ones; m_field owns it.
    if (!m_field)
    {
        m_field = keyboard->CreateField();
        m_field->setFlashName(kNickClip);
        m_field->setBackgroundName(kNickBackground);
        m_field->setPasswordFlag(false);
    }
    std::memset(m_name, 0, sizeof m_name);
    m_field->setSelected(true);
    m_field->setText(m_name);
    keyboard->SetKeyboardText("");
    // The limit of 19 leaves the last of the 20 bytes for the terminator.
    keyboard->SetMaxTextLength(kNameSize - 1);
    // The keyboard writes straight into the name buffer, cut to its size.
    keyboard->SetHook(m_name, kNameSize);
    keyboard->Activate();
    keyboard->ShowKeyboard();
    m_typing = true;
}

void MpChangeNick::EndTyping()
{
    if (!m_typing)
        return;
    // Clearing the flag first makes a repeated call harmless and holds even when the keyboard is
    // gone.
    m_typing = false;
    IMpKeyboard* keyboard = IMpKeyboard::Get();
    if (!keyboard)
        return;
    // The last characters are fetched while the hook is still in place; after ReleaseHook they
    // would not reach m_name.
    keyboard->UpdateHook();
    keyboard->Deactivate();
    keyboard->ReleaseHook();
    // Other text fields (the online login) keep the keyboard's usual limit.
    keyboard->SetMaxTextLength(IMpKeyboard::kDefaultMaxTextLength);
    keyboard->HideKeyboard();
    if (m_field)
    {
        m_field->setSelected(false);
        m_field->setText(m_name);
    }
}

void MpChangeNick::LostFocus()
{
    MenuState::LostFocus();
    // Typing has to end before m_name is measured, because EndTyping makes the final fetch from
    // the keyboard.
    EndTyping();
    IShopServices& saved = SavedState();
    // A typed name needs at least 2 characters: "Al" is stored, while "A" is dropped and the
    // stored nickname stays. "Player" is written only if that stored one is too short as well.
    if (std::strlen(m_name) > 1)
        saved.SetMpNickname(m_name);
    else if (std::strlen(saved.GetMpNickname()) < 2)
        saved.SetMpNickname("Player");
    if (!saved.SaveMpProfile())
        vitrel::os::Printer::log("MpChangeNick: the multiplayer profile could not be saved",
                                 vitrel::ELL_ERROR);
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

} // namespace Menus
