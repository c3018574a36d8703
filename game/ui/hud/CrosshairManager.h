#pragma once

#include "engine/core/vector3d.h"
#include "game/ui/hud/HitIndicator.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <vector>

/// The HUD's aiming crosshair and the six markers that show where hits came from. The weapons set
/// the crosshair's type, position, colour and scale every frame; the player's targetable part
/// reports hits. Drawn by clips of the HUD movie. Main thread only.
class CrosshairManager
{
public:
    /// What lies under the aim point, and so which clips show.
    enum ECrosshairType
    {
        CROSSHAIR_PLAIN = 0,
        CROSSHAIR_AIM = 1,
        CROSSHAIR_INACTIVE = 2,
        CROSSHAIR_HEADSHOT = 3,
        CROSSHAIR_NONE = 4
    };

    /// The number of hit markers ("pointer_multi1" … "pointer_multi6").
    static constexpr int kHitIndicators = 6;

    CrosshairManager();
    ~CrosshairManager();
    CrosshairManager(const CrosshairManager&) = delete;
    CrosshairManager& operator=(const CrosshairManager&) = delete;

    /// Stores `show` and shows the clips of the current type (none when `show` is false).
    void ShowCrosshair(bool show);
    /// Stores the type and shows its clips under the stored shown flag.
    void SetCrosshairType(ECrosshairType type);
    /// Moves the four crosshair clips to the screen point (x, y).
    void SetCrosshairPosition(int x, int y);
    /// Scales the aim and head-shot clips to (s, s); the others keep their size.
    void SetCrosshairScale(float s);
    /// Colour transform of the four crosshair clips (packed 0xAARRGGBB multiply and add).
    void SetCrosshairColorTransform(unsigned multiply, unsigned add);
    /// Starts a hit marker for a hit from the world point `position`: the first inactive one, or
    /// when all are up the one with the least time left (the earlier on ties).
    void ShowHitIndicator(const vitrel::core::vector3d<float>& position);
    /// Advances the hit markers by the application's frame step (not slowed by bullet time).
    void Update();

    ECrosshairType GetCrosshairType() const { return m_type; }
    bool IsShown() const { return m_shown; }
    const std::vector<HitIndicator>& GetHitIndicators() const { return m_hitIndicators; }

private:
    std::vector<HitIndicator> m_hitIndicators;
    ECrosshairType m_type = CROSSHAIR_PLAIN;
    bool m_shown = true;
    FlashCharacter m_pointer;
    FlashCharacter m_pointerAim;
    FlashCharacter m_pointerInactive;
    FlashCharacter m_pointerHeadshot;
};
