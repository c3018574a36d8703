#pragma once

#include "game/mp/screens/IMpKeyboard.h"

/// The multiplayer and online screens' keyboard over the shell's `Keyboard` singleton, with text fields drawn
/// by `AndroidInputFiled`. Main thread only.
class MpKeyboard : public IMpKeyboard
{
public:
    void Activate() override;
    void Deactivate() override;
    void ShowKeyboard() override;
    void HideKeyboard() override;
    void SetKeyboardText(const char* text) override;
    void SetMaxTextLength(int length) override;
    void SetHook(char* buffer, int size) override;
    void ReleaseHook() override;
    void UpdateHook() override;
    std::unique_ptr<IMpTextField> CreateField() override;
};

/// Installs the shell's keyboard for the multiplayer and online screens (kept for the run).
void APP_InstallMpKeyboard();
