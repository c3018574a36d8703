#pragma once

#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/FlashEventableObject.h"

/// The HUD's crouch/stand toggle: two clips, the one for the current posture shown, stopping on
/// each state's frame. The HUD's touch routing toggles the posture on a release.
class StanceButton : public FlashEventableObject
{
public:
    /// Clips "btn_stand" and "btn_crouch" on the HUD; the touch rectangle comes from the crouch clip.
    StanceButton(const char* standClip, const char* crouchClip, int eventId);

    void Move(int /*x*/, int /*y*/) override {}
    bool IsPointIn(int x, int y) const override;
    void Update() override {}
    /// Moves both clips.
    void SetPos(int x, int y) override;
    /// Position of the stand clip.
    vitrel::core::position2d<int> GetPos() const override;
    void OnStateChange(eState previous) override;
    vitrel::core::rect<int>* GetBounds() override { return &m_bounds; }
    /// Recentres the given rectangle on (x, y), keeping its size.
    void SetBounds(vitrel::core::rect<int>* r, int x, int y) override;

    /// The virtual `SetPos`, then with `refreshBounds` the touch rectangle from the crouch clip.
    void SetPos(int x, int y, bool refreshBounds);
    void SetCrouching(bool crouching, bool refresh);
    bool IsCrouching() const { return m_crouching; }
    void Show();
    void Hide();
    bool GetPos(int& x, int& y) const;
    void SetBounds(const vitrel::core::rect<int>& r) { m_bounds = r; }
    /// A w × h rectangle centred on (x, y); with `move` the clips go there too.
    void SetBounds(int x, int y, int w, int h, bool move);

private:
    /// Both clips stop on `label`.
    void StopOn(const char* label);

    FlashCharacter m_stand;
    FlashCharacter m_crouch;
    bool m_crouching = false;
    vitrel::core::rect<int> m_bounds;
};
