#pragma once

#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/FlashEventableObject.h"

/// The HUD's movement stick: a base clip in a lower corner with a stick clip that follows the
/// finger up to 45 pixels out, two hint clips that move with the stick, and a fade-out after use.
/// Finger offsets become `EvStickMove` (12) and `EvStickReleased` (13) events queued on the global
/// event manager. A touch counts when it lands in a ring around the screen's bottom corner (the
/// left one, or the right one for left-handed play).
class FlashJoystick : public FlashEventableObject
{
public:
    /// Longest drawn stick offset, screen pixels.
    static constexpr int STICK_RADIUS = 45;
    /// Offset that gives full deflection.
    static constexpr int FULL_DEFLECTION = 40;
    /// Inner radius of the activation ring (a touch must be strictly farther).
    static constexpr int DEAD_ZONE = 55;
    /// Fade-out length: one second unchanged, then one second fading.
    static constexpr int FADE_TIME = 2000;

    FlashJoystick(const char* stick, const char* padHint, const char* arrowsHint, const char* base);

    void Move(int x, int y) override;
    bool IsPointIn(int x, int y) const override;
    void Update() override;
    /// Clamped so that the base stays on screen; moves all clips and the HUD radar.
    void SetPos(int x, int y) override;
    /// The rest position.
    vitrel::core::position2d<int> GetPos() const override;
    void OnStateChange(eState previous) override;
    virtual void RaiseReleaseEvent();
    virtual void RaiseMoveEvent(int dx, int dy);

    /// Rest position (x, y) for all four clips and the radar; with `fromClip`, the rest position
    /// and radius are then read back from the base clip.
    void SetPosition(int x, int y, bool fromClip);
    void SetLeftBoarder(int x) { m_anchorX = x; }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    void FadeIn();
    void FadeOut();
    void ForceActiveState();
    /// Sends the release and puts the stick and hints back at the rest position.
    void ReturnToInitPos();

    int GetActivationDistance() const { return m_activationDistance; }
    int GetAnchorX() const { return m_anchorX; }
    int GetRadius() const { return m_radius; }
    int GetFadeTime() const { return m_fadeTime; }
    float GetAlpha() const { return m_alpha; }

    /// The size-dependent activation distance the last constructor computed.
    static int GetMaxActivationDistance();

private:
    /// Alpha of stick and base.
    void SetClipsAlpha(float alpha);
    void MoveHandles(int x, int y);

    int m_centreX = 0;
    int m_centreY = 0;
    FlashCharacter m_padHint;
    FlashCharacter m_arrowsHint;
    int m_radius = 0;
    FlashCharacter m_stick;
    FlashCharacter m_base;
    int m_fadeTime = FADE_TIME;
    float m_alpha = 0.75f;
    int m_anchorX = 0;
    int m_activationDistance = 0;
};
