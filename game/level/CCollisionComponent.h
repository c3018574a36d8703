#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/line3d.h"
#include "engine/core/matrix4.h"
#include "engine/core/triangle3d.h"
#include "engine/core/vector3d.h"
#include "game/objects/IComponent.h"

#include <cstdint>
#include <vector>

class CComponentCollision;
class CTriLooseOctTree;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// One collision triangle's facing normal and surface type.
struct SCollisionTriangleInfo
{
    /// (C − A) × (B − A) of the world triangle, not normalised.
    vitrel::core::vector3d<float> normal;
    /// The `ECollisionTypes` value as stored in the record; 255 counts as not set.
    std::uint8_t collisionType = 0;

    /// Whether the camera and visible-only queries see the triangle: its type is neither
    /// `ECT_NotSet` nor 255.
    bool IsVisible() const { return collisionType != 0 && collisionType != 255; }
};

/// An object's collision mesh (component id 14): world-space triangles with surface types that the
/// level's collision manager moves, sweeps and casts rays through. A static mesh is placed once from
/// the object's position, rotation and scale and indexed by a loose octree; a dynamic one keeps its
/// local triangles and follows a scene node. It registers in the collision zone of its owner's zone
/// on its first `Init`, stops colliding when its owner dies and unregisters when destroyed. Game
/// thread only.
class CCollisionComponent : public IComponent
{
public:
    static constexpr int Id = 14;
    /// Objects of this template never collide through this component.
    static constexpr short kNoCollisionTemplateId = 405;
    /// Component event the health component sends its death listeners.
    static constexpr int kDeathEvent = 10;

    using vector3df = vitrel::core::vector3d<float>;
    using triangle3df = vitrel::core::triangle3d<float>;

    explicit CCollisionComponent(CGameObject* owner);
    ~CCollisionComponent() override;
    CCollisionComponent(const CCollisionComponent&) = delete;
    CCollisionComponent& operator=(const CCollisionComponent&) = delete;

    /// Event 10 (the owner died) switches collision off; every other event is ignored.
    void OnEvent(int eventId, const void* data) override;
    int GetType() const override { return Id; }
    /// Reads the record and the triangles that follow it from the object's level record, places them
    /// in world space and, for a static mesh, builds the octree. Without a stream the template record
    /// stays in force and the mesh is empty. A record or triangle list that does not fit the bytes
    /// left sets the stream's error flag (the object is then not made).
    void Load(CMemoryStream* stream) override;
    /// First call: registers with the collision manager and chooses the collision node. Every call:
    /// sets the collision flag from the record, joins the owner's health component's death
    /// listeners and re-places a dynamic mesh.
    void Init() override;
    void Update(int elapsedMs) override;
    bool CanBeParalyzed() override { return false; }
    /// Draws every world triangle in green through the video driver.
    void RenderDebug() override;

    /// The collision flag is on and the owner (if any) is visible and enabled.
    bool IsCollisionEnabled() const;
    bool IsStatic() const;
    /// The flag other components (doors, destroyables) switch.
    bool GetCollisionEnabledFlag() const { return m_collisionEnabled; }
    void SetCollisionEnabledFlag(bool on) { m_collisionEnabled = on; }

    /// Empties `out`, releasing its storage, then appends the indices of the triangles that may
    /// touch `box`; with `visibleOnly` only visible ones.
    void SelectColTris(const vitrel::core::aabbox3d<float>& box, std::vector<int>& out, bool visibleOnly);
    /// The same for a segment.
    void SelectColTris(const vitrel::core::line3d<float>& segment, std::vector<int>& out, bool visibleOnly);

    /// A dynamic mesh follows the owner's descendant node "collision-node", else the owner's node.
    void InitDinamicCollision();
    /// Re-places a dynamic mesh when its node's absolute transformation changed.
    void UpdateDinamicCollision();

    const vitrel::core::aabbox3d<float>& GetWorldBox() const { return m_worldBox; }
    const std::vector<triangle3df>& GetWorldTriangles() const { return m_worldTriangles; }
    const std::vector<SCollisionTriangleInfo>& GetTriangleInfos() const { return m_triangleInfos; }
    /// The record in force: the component's own once `Load` read one, else the template's; may be
    /// null.
    const CComponentCollision* GetRecord() const;
    /// The collision zone it registered in; −1 before.
    int GetCollisionZoneIndex() const { return m_collisionZoneIndex; }
    vitrel::scene::ISceneNode* GetCollisionNode() const { return m_collisionNode; }

private:
    vitrel::core::aabbox3d<float> m_worldBox;
    /// The record read by `Load`; owned.
    CComponentCollision* m_ownRecord = nullptr;
    std::vector<triangle3df> m_localTriangles;
    std::vector<triangle3df> m_worldTriangles;
    std::vector<SCollisionTriangleInfo> m_triangleInfos;
    bool m_collisionEnabled = false;
    CTriLooseOctTree* m_octree = nullptr;
    vitrel::scene::ISceneNode* m_collisionNode = nullptr;
    vitrel::core::CMatrix4<float> m_lastTransform;
    int m_collisionZoneIndex = -1;
};
