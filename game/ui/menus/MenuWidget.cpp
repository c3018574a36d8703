#include "game/ui/menus/MenuWidget.h"

#include "flashrt/character.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MainMenuWidgets.h"
#include "game/ui/menus/MyMenuFX.h"

MenuWidget::MenuWidget(const char* clipName)
{
    m_flumex = FlashManager::GetInstance()->GetMenuFX();
    m_clip = m_flumex ? m_flumex->Find(clipName) : nullptr;
    m_visible = false;
    if (m_clip)
        m_clip->set_visible(false);
}

MenuWidget::~MenuWidget() = default;

flashrt::character* MenuWidget::GetCharacter() const
{
    return m_clip;
}

void MenuWidget::Show()
{
    m_visible = true;
    if (!m_clip)
        return;
    m_clip->set_visible(true);
    m_flumex->PlayAnim(m_clip, "fade_in", 0);
}

void MenuWidget::Hide(bool animate)
{
    m_visible = false;
    if (!m_clip)
        return;
    // The clip stays visible while its fade-out plays; the manager hides it once it stops.
    if (animate && m_flumex->PlayAnim(m_clip, "fade_out", 0))
        return;
    m_clip->set_visible(false);
}

void MenuWidget::Enable()
{
    if (!m_clip)
        return;
    flashrt::array<flashrt::character*>& buttons = m_flumex->FindCharacters(m_clip, "btn", 1);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->get_visible())
            m_flumex->SetEnabled(buttons[i], true);
}

void MenuWidget::Disable()
{
    if (!m_clip)
        return;
    flashrt::array<flashrt::character*>& buttons = m_flumex->FindCharacters(m_clip, "btn", 2);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->get_visible())
            m_flumex->SetEnabled(buttons[i], false);
}

FadeInOnceWidget::FadeInOnceWidget(const char* clipName) : MenuWidget(clipName)
{
    m_fadeInOnce = true;
}

void FadeInOnceWidget::Show()
{
    m_visible = true;
    if (!m_clip)
        return;
    m_clip->set_visible(true);
    if (m_fadeInOnce)
        m_flumex->PlayAnim(m_clip, "fade_in", 0);
    m_fadeInOnce = false;
}
