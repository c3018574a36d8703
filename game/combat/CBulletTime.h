#pragma once

/// The slow-motion singleton, reached through `CBulletTime::Singleton` (null while no level
/// exists). This form holds the state that others ask about; the level creates it when a level
/// starts loading and destroys it with the level.
class CBulletTime
{
public:
    /// 0 inactive, 1 entering, 2 active, 3 leaving.
    enum BULLET_TIME_STATE
    {
        BT_INACTIVE = 0,
        BT_ENTERING = 1,
        BT_ACTIVE = 2,
        BT_LEAVING = 3
    };

    static CBulletTime* Singleton;

    CBulletTime();
    ~CBulletTime();
    CBulletTime(const CBulletTime&) = delete;
    CBulletTime& operator=(const CBulletTime&) = delete;

    /// True while bullet time is enabled and entering or running.
    bool IsActive() const { return enabled && (state == BT_ENTERING || state == BT_ACTIVE); }

    BULLET_TIME_STATE state = BT_INACTIVE;
    /// False in multiplayer: bullet time is never active.
    bool enabled = true;

    /// The scaled step of this frame, at least 1.
    int GetTimeDelta() const { return timeDelta; }
    /// Set once per frame by whoever advances the level's clock.
    int timeDelta = 1;
};
