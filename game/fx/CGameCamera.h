#pragma once

#include "game/objects/CGameObject.h"

/// The level's camera object (object template 13535), whose scene node is the camera the player
/// looks through. This form activates its camera; following the player comes with the camera's
/// modes.
class CGameCamera : public CGameObject
{
public:
    static constexpr short TEMPLATE_ID = 13535;

    CGameCamera();
    ~CGameCamera() override;

    /// Makes the object's camera node the game scene manager's active camera and sets snap, so the
    /// next player-camera update starts its smoothing afresh. Nothing without a camera node.
    void ActivateFromCurrentCamera();
    bool GetSnap() const { return m_snap; }

private:
    bool m_snap = false;
};
