/*
 * Forwards the online screens' keyboard calls to the shell's `Keyboard` singleton, so no keyboard
 * state is held here. Text fields are the exception: `CreateField` makes a new wrapper around its
 * own `AndroidInputFiled`. `APP_InstallMpKeyboard` has to run before the screens can reach this
 * keyboard through `IMpKeyboard`.
 */
#include "app/MpKeyboard.h"

#include "app/AndroidInputFiled.h"
#include "app/Keyboard.h"

namespace
{
/// An `AndroidInputFiled` seen through the online screens' field interface.
class InputField : public IMpTextField
{
public:
    void setFlashName(const char* name) override { m_field.setFlashName(name); }
    void setBackgroundName(const char* name) override { m_field.setBackgroundName(name); }
    void setPasswordFlag(bool password) override { m_field.setPasswordFlag(password); }
    const char* getText() const override { return m_field.getText(); }
    void setText(const char* text) override { m_field.setText(text); }
    void setSelected(bool selected) override { m_field.setSelected(selected); }

private:
    AndroidInputFiled m_field;
};
} // namespace

void MpKeyboard::Activate()
{
    Keyboard::GetInstance().Activate();
}

void MpKeyboard::Deactivate()
{
    Keyboard::GetInstance().Deactivate();
}

void MpKeyboard::ShowKeyboard()
{
    // The screens' interface takes no argument here, so the shell's keyboard is given null.
    Keyboard::GetInstance().ShowKeyboard(nullptr);
}

void MpKeyboard::HideKeyboard()
{
    Keyboard::GetInstance().HideKeyboard();
}

void MpKeyboard::SetKeyboardText(const char* text)
{
    Keyboard::GetInstance().SetKeyboardText(text);
}

void MpKeyboard::SetMaxTextLength(int length)
{
    Keyboard::GetInstance().SetMaxTextLength(length);
}

void MpKeyboard::SetHook(char* buffer, int size)
{
    Keyboard::GetInstance().SetHook(buffer, size);
}

void MpKeyboard::ReleaseHook()
{
    Keyboard::GetInstance().ReleaseHook();
}

void MpKeyboard::UpdateHook()
{
    Keyboard::GetInstance().UpdateHook();
}

std::unique_ptr<IMpTextField> MpKeyboard::CreateField()
{
    // The caller owns the field; destroying it destroys the wrapped input field too.
    return std::make_unique<InputField>();
}

void APP_InstallMpKeyboard()
{
    // Static, so the pointer handed over stays valid after this function returns.
    static MpKeyboard keyboard;
    IMpKeyboard::Set(&keyboard);
}
