/*
 * Draws a switch whose state frames play on a background clip, while the on and off clips are only
 * shown or hidden. A state change plays the frame and rewrites the caption through PrepSwitcher;
 * Update afterwards swaps the clips and flips the position after a release. The caption is built
 * from string ids at each call, so it follows the current language.
 */
#include "game/ui/widgets/FlashSwitchButtonCopSt.h"

#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/WidgetText.h"

FlashSwitchButtonCopSt::FlashSwitchButtonCopSt(bool on, int eventId, const char* onClip, const char* offClip,
                                               const char* backgroundClip, const char* captionClip,
                                               int onTextId, int offTextId, bool withStateWord)
    : FlashSwitchButton(on, eventId, onClip, offClip),
      m_backgroundClip(backgroundClip != nullptr ? backgroundClip : ""),
      m_captionClip(captionClip != nullptr ? captionClip : ""), m_onTextId(onTextId), m_offTextId(offTextId),
      m_withStateWord(withStateWord)
{
    vitrel::core::rect<int> background;
    FlashManager::GetInstance()->GetBounds(background, m_backgroundClip.c_str());
    const int w = background.getWidth();
    const int h = background.getHeight();
    // The rectangle is taken from the background once, at construction. The corner plus half the
    // size gives the centre SetBounds expects, and the clips are left where they are.
    SetBounds(background.UpperLeftCorner.X + w / 2, background.UpperLeftCorner.Y + h / 2, w, h, false);
    m_kind = KIND_SWITCH_BUTTON_COPST;
}

void FlashSwitchButtonCopSt::Update()
{
    if (m_state >= STATE_NORMAL && m_state <= STATE_RELEASED)
    {
        ShowCurrentClip();
        if (m_state == STATE_RELEASED)
        {
            // Assigned directly, so no state change is announced from here: the background frame
            // and the caption stay until the next OnStateChange or PrepSwitcher.
            m_state = STATE_NORMAL;
            Toggle();
        }
    }
    else if (m_state == STATE_HIDDEN)
    {
        HideBothClips();
    }
}

void FlashSwitchButtonCopSt::OnStateChange(eState /*previous*/)
{
    // Indexed by the state; the order must match the enum.
    static const char* const kFrames[] = {"activated", "disabled", "pressed", "released"};
    if (m_state >= STATE_NORMAL && m_state <= STATE_RELEASED)
        FlashManager::GetInstance()->GotoFrame(m_backgroundClip.c_str(), kFrames[m_state], true);
    PrepSwitcher();
}

void FlashSwitchButtonCopSt::SetVisible(bool v, bool setState)
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible(m_backgroundClip.c_str(), v, false);
    manager->SetVisible(m_captionClip.c_str(), v, false);
    if (setState)
        SetState(v ? STATE_NORMAL : STATE_HIDDEN);
}

void FlashSwitchButtonCopSt::SetSwitcherText(bool on)
{
    char buffer[1024];
    CopyWidgetString(buffer, sizeof(buffer), on ? m_onTextId : m_offTextId, true);
    std::string text = buffer;
    if (m_withStateWord)
    {
        // French typography puts a space before the colon.
        text += GetGameLanguage() == ELANG_FR ? " : " : ": ";
        // The buffer can be reused because the first text was already copied into the string.
        CopyWidgetString(buffer, sizeof(buffer), on ? kOnWordId : kOffWordId, true);
        text += buffer;
    }
    FlashManager::GetInstance()->SetText(m_captionClip.c_str(), text.c_str(), false);
}

void FlashSwitchButtonCopSt::PrepSwitcher()
{
    // Without this check, a change to hidden would show the background and caption again.
    if (m_state == STATE_HIDDEN)
        return;
    SetSwitcherText(IsOn());
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible(m_backgroundClip.c_str(), true, false);
    manager->SetVisible(m_captionClip.c_str(), true, true);
}
