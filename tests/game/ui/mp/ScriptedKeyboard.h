#pragma once

// The device keyboard as the multiplayer and online screens see it, scripted by the tests: what
// the player has typed is `typed`, and the fields keep what the screens give them.

#include "game/mp/screens/IMpKeyboard.h"

#include <memory>
#include <string>
#include <vector>

namespace mpscreens_test
{

/// A text field that keeps what the screen gives it.
class RecordingField : public IMpTextField
{
public:
    void setFlashName(const char* name) override { flashName = name; }
    void setBackgroundName(const char* name) override { backgroundName = name; }
    void setPasswordFlag(bool password) override { masked = password; }
    const char* getText() const override { return text.c_str(); }
    void setText(const char* value) override
    {
        if (value)
            text = std::string(value).substr(0, 127);
    }
    void setSelected(bool value) override { selected = value; }

    std::string flashName;
    std::string backgroundName;
    std::string text;
    bool masked = false;
    bool selected = false;
};

/// `typed` is the keyboard's text: set by the screen through `SetKeyboardText`, added to by the
/// player. Like the device keyboard it never holds more than the set length of typed keys.
class ScriptedKeyboard : public IMpKeyboard
{
public:
    void Activate() override { active = true; }
    void Deactivate() override { active = false; }
    void ShowKeyboard() override { shown = true; }
    void HideKeyboard() override { shown = false; }
    void SetKeyboardText(const char* text) override
    {
        if (text)
            typed = text;
    }
    void SetMaxTextLength(int length) override { maxLength = length; }
    void SetHook(char* buffer, int size) override
    {
        hook = buffer;
        hookSize = size;
    }
    void ReleaseHook() override
    {
        hook = nullptr;
        hookSize = 0;
    }
    void UpdateHook() override
    {
        if (!active || !hook || hookSize <= 0)
            return;
        const std::string cut = typed.substr(0, static_cast<std::size_t>(hookSize - 1));
        cut.copy(hook, cut.size());
        hook[cut.size()] = '\0';
    }
    std::unique_ptr<IMpTextField> CreateField() override
    {
        auto field = std::make_unique<RecordingField>();
        fields.push_back(field.get());
        return field;
    }

    /// The player types `text` after what the keyboard holds, up to the set length.
    void Type(const std::string& text)
    {
        typed += text;
        if (typed.size() > static_cast<std::size_t>(maxLength))
            typed.resize(static_cast<std::size_t>(maxLength));
    }

    std::string typed;
    int maxLength = kDefaultMaxTextLength;
    char* hook = nullptr;
    int hookSize = 0;
    bool active = false;
    bool shown = false;
    std::vector<RecordingField*> fields;
};

} // namespace mpscreens_test
