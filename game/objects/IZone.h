#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/vector3d.h"
#include "game/objects/EventManager.h"

#include <cstdint>
#include <vector>

class CCoverPoint;
class CGameObject;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// What a game object needs of the level zone it lives in. A zone is an event manager: objects
/// subscribe their receivers at it for the ids their components want. The level's zone class
/// implements this interface.
class IZone : public EventManager
{
public:
    /// Queues the object for addition to the zone's object list (applied at the zone's update).
    virtual void AddObject(CGameObject* object) = 0;
    /// Queues the object for removal from the zone's object list.
    virtual void RemoveObject(CGameObject* object) = 0;
    /// The zone is active while its active count is above 0.
    virtual int GetActiveCount() const = 0;
    /// Follows the segment from `from` to `to` through the zone's portals and returns the zone
    /// that holds its end (this zone when the segment crosses no portal).
    virtual IZone* CheckChangedZone(const vitrel::core::vector3d<float>& from,
                                    const vitrel::core::vector3d<float>& to) = 0;
    /// Shows or hides the given entries of the zone's static batch mesh.
    virtual void SetBatchVisibility(const std::vector<std::int32_t>& ids, bool visible) = 0;
    /// Initialises an object's cover points for the zone and keeps those it accepts. The object
    /// still owns them.
    virtual void AddCoverPoints(const std::vector<CCoverPoint*>& coverPoints) = 0;
    /// The parent node of the zone's objects' nodes; may be null.
    virtual vitrel::scene::ISceneNode* GetSceneNode() const = 0;
    virtual std::int32_t GetZoneId() const = 0;
    /// The zone's object with that level object id, or null (a zone without an object list finds
    /// none).
    virtual CGameObject* FindObject(int id) = 0;

    // Activity held by objects and batch boxes
    /// One more party keeps the zone active.
    virtual void RegisterActive() = 0;
    /// One party less keeps the zone active.
    virtual void UnregisterActive() = 0;
    /// Grows `box` (not reset first) by the world boxes of the given entries of the zone's static
    /// batch mesh.
    virtual void GetBatchTransformedBoundingBox(const std::vector<std::int32_t>& ids,
                                                vitrel::core::aabbox3d<float>& box) const = 0;
};
