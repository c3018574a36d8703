#pragma once

#include "game/ui/menus/MenuState.h"

class FlashButton;

namespace Menus
{
/// The language-selection screen, registered as "LanguageSelectMenu". A released language becomes
/// the application's language at once (main string pack reloaded, settings saved); once the
/// highlight laid over the chosen button has played, the screen pops and the main menu is rebuilt
/// in the new language, reopening the options when the screen was opened from them.
class LanguageSelectMenu : public MenuState
{
public:

    LanguageSelectMenu();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    void HandleEvent(const SEventInfo& event) override;

    /// Lays the highlight over the button of `eventId` and plays it from "start".
    void ShowHighlight(int eventId);

    bool IsChoicePending() const { return m_bChoicePending; }

private:
    FlashButton* m_pBack = nullptr;
    FlashButton* m_pHighlight = nullptr;
    /// A language was released during this visit; back is ignored until the screen pops.
    bool m_bChoicePending = false;
};
} // namespace Menus
