#pragma once

#include "app/gxGameState.h"

class CLevel;

/// The state in which the game is played: runs the level it owns every frame and draws it.
class GS_Test : public gxGameState
{
public:
    GS_Test() = default;
    ~GS_Test() override;

    bool isKindOf(int kind) const override;
    int Create() override;
    /// Deletes the level, puts the Flash UI in its menu state and frees unused driver resources.
    void Release() override;
    void Update() override;
    void Render() override;
    void Pause() override {}
    /// Re-arms the death handling.
    void Resume() override { m_bDeathHandled = false; }

    /// The running level; owned, deleted by `Release`.
    CLevel* m_level = nullptr;
    bool m_bDeathHandled = false;
    int m_mpFrameCounter = 0;
};
