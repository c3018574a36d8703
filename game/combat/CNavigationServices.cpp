#include "game/combat/CombatServices.h"

#include "game/combat/CNavMesh.h"
#include "game/combat/CNavPath.h"
#include "game/level/CZone.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/INavigationServices.h"
#include "game/objects/IWeaponServices.h"

#include <memory>

using vitrel::core::vector3d;

namespace
{

using Vec = vector3d<float>;

CNavMesh* MeshOf(IZone* zone)
{
    CZone* level = dynamic_cast<CZone*>(zone);
    return level != nullptr ? level->GetNavMesh() : nullptr;
}

/// How the characters' motion plans and follows paths and finds the mesh under a point: over
/// `CNavPath` and the zone's current `CNavMesh`. It also gives the zones their mesh hooks.
class CNavigationServices final : public INavigationServices
{
public:
    ~CNavigationServices() override
    {
        if (INavigationServices::Get() == this)
            INavigationServices::Set(nullptr);
    }

    CNavPath* CreatePath() override { return new CNavPath(); }
    void DeletePath(CNavPath* path) override { delete path; }
    void ClearPath(CNavPath* path) override
    {
        if (path != nullptr)
            path->ClearPath();
    }
    void AddPoint(CNavPath* path, const Vec& point) override
    {
        if (path != nullptr)
            path->AddPoint(point);
    }
    bool GetNextPoint(CNavPath* path, Vec& out) override
    {
        return path != nullptr && path->GetNextPoint(out);
    }
    int GetPointCount(const CNavPath* path) const override
    {
        return path != nullptr ? static_cast<int>(path->points.size()) : 0;
    }
    int GetNextIndex(const CNavPath* path) const override { return path != nullptr ? path->nextIndex : 0; }
    bool SetPath(CNavPath* path, IZone* fromZone, const Vec& from, IZone* toZone, const Vec& to,
                 bool closestEnd) override
    {
        if (path == nullptr)
            return false;
        CZone* start = dynamic_cast<CZone*>(fromZone);
        CZone* target = dynamic_cast<CZone*>(toZone);
        if (start == nullptr || target == nullptr)
        {
            path->ClearPath();
            return false;
        }
        return path->Set(start, from, target, to, closestEnd);
    }
    bool HasNavMesh(IZone* zone) const override { return MeshOf(zone) != nullptr; }
    bool GetClosestPointOnMesh(IZone* zone, const Vec& point, Vec& out) const override
    {
        const CNavMesh* mesh = MeshOf(zone);
        return mesh != nullptr && mesh->GetClosestPointOnMesh(point, out, -1) >= 0;
    }

    /// The zones' nav-mesh hook: a mesh built from `record`, or null for a damaged or empty one.
    static CNavMesh* CreateMesh(CMemoryStream* record)
    {
        auto mesh = std::make_unique<CNavMesh>();
        // A damaged record leaves the mesh empty, and a mesh without vertices is not given to a
        // zone.
        if (!mesh->Create(record) || mesh->GetVertexCount() < 1)
            return nullptr;
        return mesh.release();
    }
};

CNavigationServices s_navigationServices;

} // namespace

INavigationServices* COMBAT_GetNavigationServices()
{
    return &s_navigationServices;
}

void COMBAT_InstallServices()
{
    SZoneNavMeshHooks hooks;
    hooks.create = &CNavigationServices::CreateMesh;
    hooks.destroy = [](CNavMesh* mesh) { delete mesh; };
    hooks.setVisible = [](CNavMesh* mesh, bool visible) { mesh->SetVisible(visible); };
    CZone::SetNavMeshHooks(hooks);
    INavigationServices::Set(&s_navigationServices);
    IBulletTimeServices::Set(COMBAT_GetBulletTimeServices());
    IWeaponServices::Set(COMBAT_GetWeaponServices());
}
