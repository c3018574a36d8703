#pragma once

#include "engine/core/vector3d.h"

#include <vector>

class CGameObject;
class IZone;

namespace vitrel
{
namespace scene
{
struct SViewFrustum;
}
} // namespace vitrel

/// The level's zones and their visibility through portals. This form has no zones yet: the
/// visibility update finds no camera zone and marks nothing.
class CZonesManager
{
public:
    /// Becomes the singleton.
    CZonesManager();
    virtual ~CZonesManager();

    CZonesManager(const CZonesManager&) = delete;
    CZonesManager& operator=(const CZonesManager&) = delete;

    /// The zones manager, or null.
    static CZonesManager* Singleton;

    /// Finds the camera's zone and marks the zones seen through portals visible, giving each its
    /// list of portal frustums. `cameraFrustum` may be null (nothing is done).
    void UpdateVisibility(const vitrel::scene::SViewFrustum* cameraFrustum);

    /// Stores the chain of points, which starts inside `zone`, for the next visibility update,
    /// which finds the camera's zone by following it through the portals from that zone.
    void SetCamPath(const std::vector<vitrel::core::vector3d<float>>& points, IZone* zone)
    {
        m_camPath = points;
        m_camPathZone = zone;
    }
    const std::vector<vitrel::core::vector3d<float>>& GetCamPath() const { return m_camPath; }
    IZone* GetCamPathZone() const { return m_camPathZone; }

    /// How many visibility updates ran (one per drawn level frame).
    unsigned GetVisibilityUpdateCount() const { return m_visibilityUpdates; }

    /// The object with that id, or null. The zones do not hold their objects yet, so the lookup is
    /// the installed level's (`ILevelServices::FindObject`).
    CGameObject* FindObject(int id);
    /// Makes `zone` the current zone, from which the next visibility update starts.
    void TeleportInZone(IZone* zone);
    IZone* GetCurrentZone() const { return m_currentZone; }

    /// After loading and after a respawn: the zones start their content.
    void Init() { ++m_initCount; }
    /// The zones advance by `dt` ms (the scaled step).
    void Update(int) {}
    /// Before a respawn: back to no current zone.
    void Reset() { m_currentZone = nullptr; }
    /// `CZone::Reset` of every zone.
    void ResetZones() {}
    unsigned GetInitCount() const { return m_initCount; }

private:
    unsigned m_visibilityUpdates = 0;
    IZone* m_currentZone = nullptr;
    std::vector<vitrel::core::vector3d<float>> m_camPath;
    IZone* m_camPathZone = nullptr;
    unsigned m_initCount = 0;
};
