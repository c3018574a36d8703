#pragma once

#include <vector>

class IZone;

/// The level's collision world: one collision zone per zone and meta zone, plus collision zone 0
/// for objects without a zone. The collision components that fill the zones come later; until then
/// every zone is empty and every query finds nothing. Main thread only.
class CCollisionManager
{
public:
    /// Makes collision zone 0, the zone of objects without a zone.
    CCollisionManager();
    virtual ~CCollisionManager() = default;

    CCollisionManager(const CCollisionManager&) = delete;
    CCollisionManager& operator=(const CCollisionManager&) = delete;

    /// Appends an empty collision zone and returns its index (1 for the first level zone).
    int AddCollisionZone();
    /// How many collision zones exist, zone 0 included.
    int GetCollisionZoneCount() const { return static_cast<int>(m_zones.size()); }
    /// Number of collision components registered in collision zone `index`; 0 for an index out of
    /// range.
    int GetComponentCount(int index) const;

    /// Makes `zone` searched even while it is inactive (null ends that).
    void ForceCheckZone(IZone* zone) { m_forcedZone = zone; }
    IZone* GetForcedZone() const { return m_forcedZone; }

private:
    /// One collision zone: the collision components standing in it (none yet).
    struct SCollisionZone
    {
        std::vector<void*> components;
    };

    std::vector<SCollisionZone> m_zones;
    IZone* m_forcedZone = nullptr;
};
