/*
 * Drives the text-hint panel by passing clip names to FlashManager. Whoever sets the widget state
 * does not touch the clips; the next Update compares the state with m_shown and calls Show or Hide
 * only on a change. SetText and SetPos write to the clips at once, shown or not. The touch
 * rectangle is kept apart from the clips, so moving them with SetPos leaves it where it was.
 */
#include "game/ui/hud/InteractableText.h"

#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/TouchRect.h"
#include "game/ui/widgets/WidgetText.h"

InteractableText::InteractableText(const char* background, const char* text, const char* warning, int eventId)
    : m_background(background != nullptr ? background : ""), m_text(text != nullptr ? text : ""),
      m_warning(warning != nullptr ? warning : "")
{
    // These members belong to the base class, so they are assigned here and not in the initialiser
    // list. STATE_NONE matches neither branch of Update, which leaves the clips alone until a
    // state is set.
    m_eventId = eventId;
    m_kind = KIND_BUTTON;
    m_state = STATE_NONE;
    FlashManager::GetInstance()->GetBounds(m_rect, m_background.c_str());
}

bool InteractableText::IsPointIn(int x, int y) const
{
    return TouchRect::Contains(m_rect, x, y);
}

void InteractableText::Update()
{
    if (m_state == STATE_NORMAL)
    {
        if (!m_shown)
            Show();
    }
    else if (m_state == STATE_DISABLED || m_state == STATE_HIDDEN)
    {
        if (m_shown)
            Hide();
    }
}

void InteractableText::SetPos(int x, int y)
{
    FlashManager* flash = FlashManager::GetInstance();
    flash->SetPosition(m_background.c_str(), x, y);
    flash->SetPosition(m_text.c_str(), x, y);
    // The title clip is not moved with the other three.
    flash->SetPosition(m_warning.c_str(), x, y);
}

vitrel::core::position2d<int> InteractableText::GetPos() const
{
    vitrel::core::position2d<int> p(0, 0);
    GetPos(p.X, p.Y);
    return p;
}

void InteractableText::GetPos(int& x, int& y) const
{
    FlashManager::GetInstance()->GetPosition(m_background.c_str(), x, y);
}

void InteractableText::SetText(const char* text, bool asWarning, bool /*unused*/)
{
    if (text == nullptr)
        text = "";
    // Fixed buffer as the other widget titles; the copy is cut at a character boundary.
    char title[256];
    CopyWidgetString(title, sizeof title, TITLE_STRING, false);
    FlashCharacter(TITLE_CLIP, true).SetText(title, false);
    FlashCharacter hint(m_text.c_str(), true);
    FlashCharacter warning(m_warning.c_str(), true);
    // Both clips are written on each call, so a hint never stays on screen beside a later warning,
    // or the reverse.
    hint.SetText(asWarning ? "" : text, false);
    warning.SetText(asWarning ? text : "", false);
}

void InteractableText::Show()
{
    m_shown = true;
    FlashManager* flash = FlashManager::GetInstance();
    flash->GotoFrame(m_background.c_str(), 1, true);
    flash->SetVisible(m_background.c_str(), true, false);
    flash->SetVisible(m_text.c_str(), true, false);
    flash->SetVisible(m_warning.c_str(), true, false);
    flash->SetVisible(TITLE_CLIP, true, false);
}

void InteractableText::Hide()
{
    m_shown = false;
    FlashManager* flash = FlashManager::GetInstance();
    flash->SetVisible(m_background.c_str(), false, false);
    flash->SetVisible(m_text.c_str(), false, false);
    flash->SetVisible(m_warning.c_str(), false, false);
    flash->SetVisible(TITLE_CLIP, false, false);
}

void InteractableText::SetBounds(int x, int y, int w, int h, bool move)
{
    // For example, 40 by 20 round (100, 50) spans x 80 to 120 and y 40 to 60.
    m_rect = TouchRect::Centred(x, y, w, h);
    if (move)
        SetPos(x, y);
}
