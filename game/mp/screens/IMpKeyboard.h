#pragma once

#include <memory>

/// A text field of the Flash UI that shows typed text: its text (or one '*' per character when
/// masked) in a text clip, with a "|" cursor while selected, over a background clip whose selected
/// form is named like it followed by "_sel". Made by the shell's keyboard service.
class IMpTextField
{
public:
    virtual ~IMpTextField() = default;
    virtual void setFlashName(const char* name) = 0;
    virtual void setBackgroundName(const char* name) = 0;
    virtual void setPasswordFlag(bool password) = 0;
    /// The unmasked text; never null.
    virtual const char* getText() const = 0;
    /// Stores the text (cut to 127 bytes; null is ignored) and shows it in the text clip.
    virtual void setText(const char* text) = 0;
    /// Shows the background clip when not selected, its "_sel" form when selected.
    virtual void setSelected(bool selected) = 0;
};

/// The device's virtual keyboard as the multiplayer and online screens drive it: while active and
/// hooked, the typed text (letters, digits, '_' or '.', at most 15 unless a screen sets another
/// length) is copied into the screen's buffer once per frame. The application shell installs its
/// implementation at start-up; without one nothing can be typed and no field is drawn. Main thread
/// only.
class IMpKeyboard
{
public:
    /// The most characters typed keys may add until a screen sets another length.
    static constexpr int kDefaultMaxTextLength = 15;

    virtual ~IMpKeyboard() = default;

    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    /// Opens the platform's keyboard.
    virtual void ShowKeyboard() = 0;
    virtual void HideKeyboard() = 0;
    /// Sets the text being typed (at most 127 bytes; null changes nothing).
    virtual void SetKeyboardText(const char* text) = 0;
    /// The most characters typed keys may add, 1 to 127. A screen that sets it sets
    /// `kDefaultMaxTextLength` back when it stops typing.
    virtual void SetMaxTextLength(int length) = 0;
    /// Names the buffer of `size` bytes that `UpdateHook` fills.
    virtual void SetHook(char* buffer, int size) = 0;
    virtual void ReleaseHook() = 0;
    /// When active and hooked, copies the typed text with its terminator into the hook.
    virtual void UpdateHook() = 0;
    /// A new, empty, unselected text field.
    virtual std::unique_ptr<IMpTextField> CreateField() = 0;

    /// The installed keyboard, or null.
    static IMpKeyboard* Get() { return s_instance; }
    /// Installs `keyboard` (not owned; null removes it).
    static void Set(IMpKeyboard* keyboard) { s_instance = keyboard; }

private:
    inline static IMpKeyboard* s_instance = nullptr;
};
