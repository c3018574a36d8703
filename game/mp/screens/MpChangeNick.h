#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <memory>

class IMpTextField;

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
    /// The nickname field drawn while typing; null until a keyboard is installed.
    IMpTextField* GetField() const { return m_field.get(); }
    bool IsTyping() const { return m_typing; }

private:
    /// Hooks the keyboard to the name buffer, from an empty text, and selects the field.
    void BeginTyping();
    /// Takes the last typed text, unhooks the keyboard and gives it back its usual length.
    void EndTyping();

    FlashCharacter m_nickText;
    FlashCharacter m_supportText;
    std::unique_ptr<IMpTextField> m_field;
    char m_name[kNameSize] = {};
    int m_orientation = 0;
    bool m_typing = false;
};
} // namespace Menus
