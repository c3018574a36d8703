#pragma once

#include "engine/core/plane3d.h"
#include "engine/core/vector3d.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentBuiltinPlane.h"
#include "game/objects/CComponentZonesLink.h"

#include <set>

class CMemoryStream;
class CZone;

namespace vitrel
{
namespace scene
{
struct SViewFrustum;
}
} // namespace vitrel

/// The level record of a portal: placement, the two zones it joins and its rectangle.
class CTemplatePortal : public CComponentBase, public CComponentZonesLink, public CComponentBuiltinPlane
{
public:
    /// Reads the whole record; false when the stream ends inside it (logged).
    bool Load(CMemoryStream* stream);
};

/// The opening between two zones: a flat convex quadrilateral placed as a rectangle. The
/// visibility traversal looks through it (narrowing the view frustum to its outline), movements
/// that pass through it change zone, and it carries the ambiance cross-fade distance of its zones.
/// A disabled portal lets neither sight nor movement through. The zones manager owns every portal.
class CZonePortal
{
public:
    /// Signed distances within this of a plane count as on it.
    static constexpr float kPlaneEpsilon = 1e-6f;

    /// Enabled, every vertex and the centre at 0, no zones, plane (0, 1, 0) with distance 0.
    CZonePortal();
    /// Deletes the template.
    virtual ~CZonePortal();

    CZonePortal(const CZonePortal&) = delete;
    CZonePortal& operator=(const CZonePortal&) = delete;

    /// Reads the portal record into a new template; false when it is cut off (logged). Nothing is
    /// computed until `Init`.
    bool Create(CMemoryStream* stream);
    /// Builds the outline, centre and plane from the template, takes its zone ids, enabled and
    /// link flags, joins both zones (a zone id that names no zone leaves that side unjoined and the
    /// portal closed for good) and empties the occluding set.
    void Init();

    /// Quick test: false when disabled or when all four vertices lie in front of one of the top,
    /// bottom, right, left or far planes of `frustum`.
    bool IntersectsWithFrustum(const vitrel::scene::SViewFrustum& frustum) const;
    /// The same test, and narrows `frustum` to the portal: side planes that hold the whole portal
    /// behind them are replaced by planes through the camera and the portal's edges, then the
    /// frustum's box is rebuilt from its far corners. Unchanged when false.
    bool IntersectsFrustum(vitrel::scene::SViewFrustum& frustum) const;
    /// True when the segment from `from` to `to` crosses the plane strictly from one side to the
    /// other inside the quadrilateral (edges included). The crossing point goes to `hit` (when
    /// given) as soon as it is known, also when it then lies outside.
    bool PassedTroughPortal(const vitrel::core::vector3d<float>& from,
                            const vitrel::core::vector3d<float>& to,
                            vitrel::core::vector3d<float>* hit) const;
    /// True when p1 and p2 lie on the same side of the line through a and b (either on it counts).
    static bool isOnSameSide(const vitrel::core::vector3d<float>& p1, const vitrel::core::vector3d<float>& p2,
                             const vitrel::core::vector3d<float>& a, const vitrel::core::vector3d<float>& b);

    /// The distance over which the ambiance sounds of the two zones cross-fade.
    int GetAmbianceCrossfadeDistance() const
    {
        return m_template != nullptr ? m_template->CComponentZonesLink::m_value : 0;
    }
    /// Takes the portal out of the occluding set; nothing happens when it is not there.
    void RemoveOcclusion(const CZonePortal* portal) { m_occluding.erase(portal); }
    void AddOcclusion(const CZonePortal* portal) { m_occluding.insert(portal); }
    bool IsOccludedBy(const CZonePortal* portal) const { return m_occluding.count(portal) != 0; }

    /// The checkpoint block: the enabled flag.
    void SaveSave(CMemoryStream* stream) const;
    void SaveLoad(CMemoryStream* stream);

    /// Debug view: the quadrilateral as two green triangles.
    void Draw() const;

    int GetId() const { return m_id; }
    const CTemplatePortal* GetTemplate() const { return m_template; }
    bool IsEnabled() const { return m_enabled; }
    /// Both zone ids named zones at the last `Init`; a portal that is not joined is never crossed
    /// or looked through.
    bool IsJoined() const { return m_joined; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsLink() const { return m_link; }
    int GetZoneId1() const { return m_zoneId1; }
    int GetZoneId2() const { return m_zoneId2; }
    CZone* GetZone1() const { return m_zone1; }
    CZone* GetZone2() const { return m_zone2; }
    /// The zone on the other side from `zone` (the second when `zone` is the first, else the first).
    CZone* GetOtherZone(const CZone* zone) const { return m_zone1 == zone ? m_zone2 : m_zone1; }
    const vitrel::core::vector3d<float>& GetVertex(int i) const { return m_vertices[i]; }
    const vitrel::core::vector3d<float>& GetCenter() const { return m_center; }
    const vitrel::core::plane3d<float>& GetPlane() const { return m_plane; }
    const std::set<const CZonePortal*>& GetOccludingPortals() const { return m_occluding; }

private:
    CTemplatePortal* m_template = nullptr;
    int m_id = 0;
    bool m_enabled = true;
    bool m_link = false;
    bool m_joined = false;
    vitrel::core::vector3d<float> m_vertices[4];
    vitrel::core::vector3d<float> m_center;
    CZone* m_zone1 = nullptr;
    CZone* m_zone2 = nullptr;
    int m_zoneId1 = 0;
    int m_zoneId2 = 0;
    vitrel::core::plane3d<float> m_plane;
    std::set<const CZonePortal*> m_occluding;
};
