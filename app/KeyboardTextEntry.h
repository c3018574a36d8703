#pragma once

#include "app/AndroidInputFiled.h"
#include "game/mp/screens/IMpTextEntry.h"

/// The multiplayer screens' text entry over the virtual keyboard: the keyboard's text is copied
/// into the field's buffer each frame and shown in the field's text clip with a cursor. Main
/// thread only.
class KeyboardTextEntry : public IMpTextEntry
{
public:
    static KeyboardTextEntry& GetInstance();

    void Begin(const char* textClip, const char* backgroundClip, int maxLength) override;
    const char* Update() override;
    void End() override;
    bool IsTyping() const override { return m_typing; }

private:
    KeyboardTextEntry() = default;

    AndroidInputFiled m_field;
    char m_text[AndroidInputFiled::kTextSize] = {};
    bool m_typing = false;
};
