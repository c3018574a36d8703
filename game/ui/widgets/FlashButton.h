#pragma once

#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/FlashEventableObject.h"

/// The touch button of every screen and of the HUD: a button clip that plays a labelled frame per
/// state, an optional localised label and a touch rectangle in screen pixels.
class FlashButton : public FlashEventableObject
{
public:
    FlashButton(const char* clip, int eventId, const char* labelClip, int labelId, bool labelLetterSpacing,
                bool koreanShrink);
    ~FlashButton() override;

    bool IsFlashButtonInstance() const override { return true; }
    void Move(int /*x*/, int /*y*/) override {}
    bool IsPointIn(int x, int y) const override;
    void Update() override;
    void SetPos(int x, int y) override;
    vitrel::core::position2d<int> GetPos() const override;
    void OnStateChange(eState previous) override;
    vitrel::core::rect<int>* GetBounds() override { return &m_bounds; }
    void SetBounds(vitrel::core::rect<int>* r, int x, int y) override;
    virtual void LocalizeButton();

    bool IsVisible() const { return m_state != STATE_HIDDEN; }
    void SetVisible(bool v);
    /// Also from the hidden state; sets the clip's own enabled flag too.
    void SetEnable(bool e);
    bool AnimationPlaying();
    /// Wait predicate of the level scripts: true while `button` (a widget) is pressed (state 2).
    static bool IsButtonPressed(void* button);
    bool GetPos(int& x, int& y) const;
    void SetPos(int x, int y, bool refresh);
    void SetBounds(const vitrel::core::rect<int>& r) { m_bounds = r; }
    void SetBounds(int x, int y, int w, int h, bool move);
    void SetText(int stringId);
    void FillCache();

    bool m_useHitZone = false;
    FlashCharacter& GetButtonClip() { return m_button; }
    const FlashCharacter& GetButtonClip() const { return m_button; }
    FlashCharacter& GetLabelClip() { return m_label; }
    int GetLabelId() const { return m_labelId; }

protected:
    /// States 0, 1 and 2 show the button clip on their frame ("activated", "disabled", "pressed"),
    /// playing on from it or stopped there; state 4 hides the clip. False for the other states.
    bool ShowStateFrame(bool play);

    FlashCharacter m_button;
    FlashCharacter m_label;
    vitrel::core::rect<int> m_bounds;
    int m_labelId = -1;
    bool m_koreanShrink = false;
};
