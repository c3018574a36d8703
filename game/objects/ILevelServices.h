#pragma once

#include "engine/core/vector3d.h"

class CGameObject;
class IZone;

/// The services of the current level that game objects and scripts call: zone and object lookup,
/// collision and the screen flash. The level installs itself with `Set` while it exists; without one
/// installed the calls find nothing and do nothing.
class ILevelServices
{
public:
    virtual ~ILevelServices() = default;

    /// The zone with that id, or null.
    virtual IZone* FindZone(int id) = 0;
    /// The object with that level object id (0 is the player), searching the active zones before
    /// the inactive ones; null if none.
    virtual CGameObject* FindObject(int id) = 0;
    /// Tests the segment from `start` to `end` against the zone's collision (or the world without
    /// a zone); true on a hit. `hitPoint` receives the reported collision point either way.
    virtual bool CollisionCheck(const vitrel::core::vector3d<float>& start, IZone* zone,
                                const vitrel::core::vector3d<float>& end,
                                vitrel::core::vector3d<float>& hitPoint) = 0;
    /// Starts the level's screen flash for `duration` milliseconds.
    virtual void StartFlash(int duration) = 0;

    /// The installed level, or null.
    static ILevelServices* Get() { return s_instance; }
    /// Installs the current level; null removes it.
    static void Set(ILevelServices* level) { s_instance = level; }

private:
    inline static ILevelServices* s_instance = nullptr;
};
