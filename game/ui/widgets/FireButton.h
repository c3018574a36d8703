#pragma once

#include "game/ui/widgets/FlashButton.h"

/// The HUD's fire button: no label, stops on its state frames, drags "hint_primary" along.
class FireButton : public FlashButton
{
public:
    FireButton(const char* clip, int eventId);
    void SetPos(int x, int y) override;
    using FlashButton::SetPos;
    void OnStateChange(eState previous) override;

protected:
    FlashCharacter m_hint;
};
