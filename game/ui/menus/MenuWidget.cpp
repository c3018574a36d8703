/*
 * Drives one movie clip per widget through a weak pointer, pairing changes of visibility with fade
 * animations and switching the clip's buttons on and off. Each operation fetches the clip anew and
 * stops if it is gone, while m_visible records what was last asked for, even without a clip.
 */
#include "game/ui/menus/MenuWidget.h"

#include "flashrt/character.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MainMenuWidgets.h"
#include "game/ui/menus/MyMenuFX.h"

MenuWidget::MenuWidget(const char* clipName)
{
    m_flumex = FlashManager::GetInstance()->GetMenuFX();
    // With no front end the clip stays null too, so the clip tests in the other methods also keep
    // them from using a null m_flumex.
    m_clip = m_flumex ? m_flumex->Find(clipName) : nullptr;
    m_visible = false;
    if (flashrt::character* clip = m_clip.get_ptr())
        clip->set_visible(false);
}

MenuWidget::~MenuWidget() = default;

flashrt::character* MenuWidget::GetCharacter() const
{
    return m_clip.get_ptr();
}

void MenuWidget::Show()
{
    m_visible = true;
    flashrt::character* clip = m_clip.get_ptr();
    if (!clip)
        return;
    clip->set_visible(true);
    m_flumex->PlayAnim(clip, "fade_in", 0);
}

void MenuWidget::Hide(bool animate)
{
    // Cleared before the fade-out starts, so IsVisible is already false while the clip can still
    // be seen.
    m_visible = false;
    flashrt::character* clip = m_clip.get_ptr();
    if (!clip)
        return;
    // The clip stays visible while its fade-out plays; the manager hides it once it stops.
    if (animate && m_flumex->PlayAnim(clip, "fade_out", 0))
        return;
    // Reached when no animation was wanted or when PlayAnim reported that none started.
    clip->set_visible(false);
}

void MenuWidget::Enable()
{
    flashrt::character* clip = m_clip.get_ptr();
    if (!clip)
        return;
    flashrt::array<flashrt::character*>& buttons = m_flumex->FindCharacters(clip, "btn", 1);
    // Only buttons that are visible at this moment change; hidden ones keep their enabled state.
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->get_visible())
            m_flumex->SetEnabled(buttons[i], true);
}

void MenuWidget::Disable()
{
    flashrt::character* clip = m_clip.get_ptr();
    if (!clip)
        return;
    flashrt::array<flashrt::character*>& buttons = m_flumex->FindCharacters(clip, "btn", 2);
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
    flashrt::character* clip = m_clip.get_ptr();
    if (!clip)
        return;
    clip->set_visible(true);
    if (m_fadeInOnce)
        m_flumex->PlayAnim(clip, "fade_in", 0);
    // Not reached when the clip is gone, so the fade-in is still due at a later Show.
    m_fadeInOnce = false;
}
