#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

namespace Menus
{
/// The multiplayer nickname screen of the main-menu movie, registered as "MpChangeNick". Tapping
/// the nickname field types on the virtual keyboard (at most 19 characters); leaving the screen
/// stores what was typed in the multiplayer profile and saves it.
class MpChangeNick : public MenuState
{
public:
    /// Size of the name buffer: 19 characters and the terminator.
    static constexpr int kNameSize = 20;

    MpChangeNick();
    ~MpChangeNick() override;

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }
    void HandleEvent(const SEventInfo& event) override;
    void SetInterrupted(bool /*interrupted*/) override {}

    /// The text fields are drawn by the Flash UI on this platform: nothing to show or set up.
    void ShowTextFields(bool /*show*/) {}
    void InitTextFields() {}

    /// What the screen will store: only what the player typed during this visit.
    const char* GetNameBuffer() const { return m_name; }

private:
    void EndTyping();

    FlashCharacter m_nickText;
    FlashCharacter m_supportText;
    char m_name[kNameSize] = {};
    int m_orientation = 0;
};
} // namespace Menus
