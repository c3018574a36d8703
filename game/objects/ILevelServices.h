#pragma once

#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"

class CGameObject;
class IZone;

namespace vitrel
{
namespace video
{
class ITexture;
} // namespace video
} // namespace vitrel

/// The services of the current level that game objects and scripts call: zone and object lookup,
/// collision, the screen flash, and what object materials read of the level (lights, the sun, the
/// fade distances and the post-effect screen texture). The level installs itself with `Set` while
/// it exists; without one installed the calls find nothing and do nothing, and the material
/// values are the `kDefault…` ones below.
class ILevelServices
{
public:
    /// One light of the level as an object's blended point light reads it.
    struct SLight
    {
        vitrel::core::vector3d<float> Position;
        /// Full weight up to `Near`, none from `Far` on.
        float Near = 0.0f;
        float Far = 0.0f;
    };

    /// The fade distances without level properties.
    static constexpr float kDefaultFadeNear = 100.0f;
    static constexpr float kDefaultFadeFar = 1000.0f;
    /// The direction to the sun without a sun node: (0.3, 0.4, 1.0) normalised.
    static vitrel::core::vector3d<float> DefaultDirectionToSun()
    {
        return vitrel::core::vector3d<float>(0.3f, 0.4f, 1.0f).normalize();
    }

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

    /// The number of the level's light components; 0 while lights are switched off.
    virtual int getLightsCount() = 0;
    /// Light `index` (below `getLightsCount`); false, `out` untouched, for another index.
    virtual bool getLight(int index, SLight& out) = 0;
    /// Unit vector towards the sun: from the sun's lens-flare node when the level has one, else
    /// `DefaultDirectionToSun()`.
    virtual vitrel::core::vector3d<float> GenDirectionToSun() = 0;
    /// The fade distances of the level properties (`kDefaultFadeNear`/`Far` without them).
    virtual float GetFadeNear() = 0;
    virtual float GetFadeFar() = 0;
    /// The post-effect manager's screen texture and its two screen-size values; false, with
    /// nothing written, when the level has no post-effect manager.
    virtual bool GetPostEffectsScreen(vitrel::video::ITexture*& texture,
                                      vitrel::core::vector2d<float>& screenSize) = 0;

    /// The installed level, or null.
    static ILevelServices* Get() { return s_instance; }
    /// Installs the current level; null removes it.
    static void Set(ILevelServices* level) { s_instance = level; }

private:
    inline static ILevelServices* s_instance = nullptr;
};
