#pragma once

/// True while the game itself has shown the virtual keyboard; only then do typed keys reach
/// `Keyboard::HandleChar`. Set by `Keyboard::ShowKeyboard`, cleared by the event pump when the
/// keyboard reports that it was hidden. Main thread only.
extern bool called_by_code;

/// The virtual keyboard and the short text typed on it. While active and hooked, `UpdateHook`
/// copies the text into the caller's buffer once per frame. Main thread only.
class Keyboard
{
public:
    static constexpr int kTextSize = 128;
    static constexpr int kDefaultMaxTextLength = 15;

    static Keyboard& GetInstance();

    /// Sets `called_by_code` and shows the virtual keyboard; the argument is not used.
    void ShowKeyboard(char* text);
    /// Does nothing: the keyboard closes on Return or through the platform.
    void HideKeyboard() {}
    /// Copies at most 127 characters; null changes nothing.
    void SetKeyboardText(const char* text);
    /// `size` is the size of the caller's buffer in bytes; the text copied into it is cut to fit.
    void SetHook(char* hook, int size);
    /// The most characters typed keys may add, 1 to 127 (15 until set).
    void SetMaxTextLength(int length);
    void ReleaseHook();
    void Activate() { m_bActive = true; }
    void Deactivate() { m_bActive = false; }
    /// When active and hooked, copies the text with its terminator into the hook.
    void UpdateHook();
    /// One typed key: Return hides the keyboard, Backspace removes the last character, letters,
    /// digits, '_' and '.' are appended below the maximum length; anything else is ignored.
    void HandleChar(int keySymbol);

    const char* GetText() const { return m_text; }
    int GetLength() const { return m_length; }
    bool IsActive() const { return m_bActive; }

private:
    Keyboard() = default;

    char m_text[kTextSize] = {};
    char* m_hook = nullptr;
    int m_hookSize = 0;
    int m_maxTextLength = kDefaultMaxTextLength;
    int m_length = 0;
    bool m_bActive = false;
};
