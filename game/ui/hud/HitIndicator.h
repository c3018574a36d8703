#pragma once

#include "engine/core/vector3d.h"
#include "game/ui/widgets/FlashCharacter.h"

/// One marker of the crosshair that shows where the player was hit from: a HUD clip kept over the
/// screen projection of the hit's source for a short time. Inactive while its time left is 0.
class HitIndicator
{
public:
    /// How long a marker stays up, ms.
    static constexpr int kDuration = 333;

    /// Binds the marker clip (`clip`, a dotted path of the HUD movie).
    explicit HitIndicator(const char* clip);

    /// Starts (or restarts) the marker at the world point `position`: full time, clip shown and
    /// moved to the point's screen projection ((−1, −1) when it cannot be projected).
    void Start(const vitrel::core::vector3d<float>& position);
    /// Counts `elapsedMs` down; while time is left the clip follows the source's projection, at
    /// the end it is hidden and the marker inactive. Nothing while inactive.
    void Update(int elapsedMs);

    bool IsActive() const { return m_timeLeft != 0; }
    int GetTimeLeft() const { return m_timeLeft; }
    const vitrel::core::vector3d<float>& GetPosition() const { return m_position; }
    FlashCharacter& GetClip() { return m_clip; }

private:
    /// Moves the clip to the screen projection of `m_position`.
    void Place();

    FlashCharacter m_clip;
    vitrel::core::vector3d<float> m_position;
    int m_timeLeft = 0;
};
