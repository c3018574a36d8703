/*
 * Keeps the one text buffer behind the virtual keyboard and edits it one key at a time.
 * SetKeyboardText fills it, HandleChar changes it, and UpdateHook copies it to the hooked buffer
 * while the keyboard is active.
 */
#include "app/Keyboard.h"

#include "platform/PlatformEvents.h"

#include <cstring>

bool called_by_code = false;

Keyboard& Keyboard::GetInstance()
{
    static Keyboard instance;
    return instance;
}

void Keyboard::ShowKeyboard(char*)
{
    called_by_code = true;
    platform::showVirtualKeyboard();
}

void Keyboard::SetKeyboardText(const char* text)
{
    if (!text)
        return;
    std::memset(m_text, 0, sizeof m_text);
    std::strncpy(m_text, text, kTextSize - 1);
    m_length = static_cast<int>(std::strlen(m_text));
}

void Keyboard::SetHook(char* hook, int size)
{
    // A hook without room is dropped, so UpdateHook can count on a size of at least 1 for the
    // terminator.
    m_hook = size > 0 ? hook : nullptr;
    m_hookSize = m_hook ? size : 0;
}

void Keyboard::SetMaxTextLength(int length)
{
    m_maxTextLength = length < 1 ? 1 : (length > kTextSize - 1 ? kTextSize - 1 : length);
}

void Keyboard::ReleaseHook()
{
    m_hook = nullptr;
    m_hookSize = 0;
}

void Keyboard::UpdateHook()
{
    if (!m_bActive || !m_hook)
        return;
    // One byte is kept for the terminator: a 16-byte buffer receives at most 15 characters.
    const int length = m_length < m_hookSize - 1 ? m_length : m_hookSize - 1;
    std::memcpy(m_hook, m_text, static_cast<std::size_t>(length));
    m_hook[length] = '\0';
}

void Keyboard::HandleChar(int keySymbol)
{
    if (keySymbol == platform::KEYCODE_RETURN)
    {
        // Return only hides the keyboard; the text, the hook and the active flag stay until the
        // user of the keyboard ends the entry.
        platform::hideVirtualKeyboard();
        return;
    }
    const bool typed = (keySymbol >= 'a' && keySymbol <= 'z') || (keySymbol >= 'A' && keySymbol <= 'Z') ||
                       (keySymbol >= '0' && keySymbol <= '9') || keySymbol == '_' || keySymbol == '.';
    if (typed)
    {
        // No terminator is written because the bytes from m_length on are already zero:
        // SetKeyboardText clears the buffer and Backspace zeroes what it removes.
        if (m_length < m_maxTextLength)
            m_text[m_length++] = static_cast<char>(keySymbol);
        return;
    }
    if (keySymbol == platform::KEYCODE_BACKSPACE && m_length > 0)
        m_text[--m_length] = '\0';
}
