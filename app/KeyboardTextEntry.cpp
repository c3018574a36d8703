/*
 * Runs one text entry from Begin to End on the shared keyboard. The keyboard writes into m_text
 * through its hook, and Update carries changes from there to the visible field.
 */
#include "app/KeyboardTextEntry.h"

#include "app/Keyboard.h"

#include <cstring>

KeyboardTextEntry& KeyboardTextEntry::GetInstance()
{
    static KeyboardTextEntry instance;
    return instance;
}

void KeyboardTextEntry::Begin(const char* textClip, const char* backgroundClip, int maxLength)
{
    std::memset(m_text, 0, sizeof m_text);
    m_field.setFlashName(textClip);
    m_field.setBackgroundName(backgroundClip);
    m_field.setPasswordFlag(false);
    m_field.setSelected(true);
    m_field.setText(m_text);

    Keyboard& keyboard = Keyboard::GetInstance();
    keyboard.SetKeyboardText("");
    keyboard.SetMaxTextLength(maxLength);
    // The hook points into this object, which is static and so outlives the entry.
    keyboard.SetHook(m_text, static_cast<int>(sizeof m_text));
    keyboard.Activate();
    keyboard.ShowKeyboard(m_text);
    m_typing = true;
}

const char* KeyboardTextEntry::Update()
{
    // After End the buffer keeps the final text, so this still returns it.
    if (!m_typing)
        return m_text;
    Keyboard::GetInstance().UpdateHook();
    // The field is set only when the text has changed, not on each frame.
    if (std::strcmp(m_text, m_field.getText()) != 0)
        m_field.setText(m_text);
    return m_text;
}

void KeyboardTextEntry::End()
{
    if (!m_typing)
        return;
    Keyboard& keyboard = Keyboard::GetInstance();
    // The last copy has to come before Deactivate, since UpdateHook does nothing on an inactive
    // keyboard and keys typed after the last Update would be lost.
    keyboard.UpdateHook();
    keyboard.Deactivate();
    keyboard.ReleaseHook();
    // Other text fields (the online login) keep the keyboard's own limit.
    keyboard.SetMaxTextLength(Keyboard::kDefaultMaxTextLength);
    keyboard.HideKeyboard();
    m_field.setSelected(false);
    m_field.setText(m_text);
    m_typing = false;
}
