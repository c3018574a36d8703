#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"
#include "engine/scene/IMesh.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/EventManager.h"
#include "game/objects/IEventRecv.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

class CAIGroup;
class CComponentBase;
struct Capsule;
struct TTarget;
class CComponentBuiltinCover;
class CComponentMesh;
class CDamage;
class CCoverPoint;
class CMemoryStream;
class IComponent;
class IDamageReceiver;
class IHealthListeners;
class IObjectPool;
class ISoldierAI;
class ITargetable;
class IZone;

namespace vitrel
{
namespace core
{
class quaternion;
} // namespace core
namespace scene
{
class ISceneNode;
struct SViewFrustum;
} // namespace scene
} // namespace vitrel

/// Every placed or spawned thing of a level. Owns its components and holds one reference to its
/// scene node. It is an event hub: its components subscribe at it, and it relays their ids from
/// its zone (or from the global manager when it has no zone or is a player object) and passes what
/// it receives on to them while it is enabled. Main thread only.
class CGameObject : public EventManager, public IEventRecv
{
public:
    using vector3df = vitrel::core::vector3d<float>;

    /// Component ids the object model itself sends through the object's listeners.
    enum E_COMPONENT_EVENT
    {
        ECE_ZONE_CHANGED = 16,  ///< data: two `IZone*`, the old zone then the new one
        ECE_ACTIVATED = 17,     ///< no data
        ECE_DEACTIVATED = 18,   ///< no data
        ECE_ENABLE_CHANGED = 21 ///< data: one byte, 1 enabled, 0 disabled
    };

    /// The template id of the doors that link zones; the level keeps them in several zones.
    static constexpr short kZoneLinkDoorTemplateId = 20001;

    using MaterialPtr = boost::intrusive_ptr<vitrel::video::CMaterial>;
    using AttributeMapPtr = boost::intrusive_ptr<vitrel::video::CMaterialVertexAttributeMap>;

    /// Material feature flags of a mesh record.
    enum E_MATERIAL_FEATURE
    {
        EMF_SCROLLING = 0x01,      ///< "TexFactorY" follows the object's time
        EMF_FADE_IN = 0x02,        ///< "FadeFactor" grows from the near to the far fade distance
        EMF_FADE_OUT = 0x04,       ///< "FadeFactor" falls from the near to the far fade distance
        EMF_SCREEN_TEXTURE = 0x08, ///< the scene binds the post-effect screen texture
        EMF_POINT_LIGHT = 0x10     ///< "inPLightPos" and "inPLightColor" from the level's lights
    };

    /// A material whose parameters the object drives each frame.
    struct TMaterial
    {
        MaterialPtr m_material;
        /// The mesh node that draws with it; not owned.
        vitrel::scene::ISceneNode* m_node = nullptr;
        /// Set only for clones: the map built for the clone's renderer.
        AttributeMapPtr m_attributeMap;
        /// The entry whose material this one was cloned from, −1 for none.
        std::int32_t m_sourceIndex = -1;
    };

    /// One material of a material set.
    struct TMaterialPack
    {
        MaterialPtr m_material;
        AttributeMapPtr m_attributeMap;
    };

    /// One Collada mesh node of the scene with, for every material index of its mesh, the pack
    /// of each material set.
    struct TMaterialNode
    {
        vitrel::scene::ISceneNode* m_node = nullptr;
        boost::intrusive_ptr<vitrel::scene::IMesh> m_mesh;
        std::int32_t m_renderingLayer = 0;
        /// [material index][material set]
        std::vector<std::vector<TMaterialPack>> m_packs;
    };

    explicit CGameObject(short templateId);
    /// Deletes the components, an owned base record and the scene node reference; withdraws the
    /// object's subscriptions from the global manager. It does not leave its zone: whoever deletes
    /// an object in a zone takes it out first or deletes the zone's object list with it.
    ~CGameObject() override;

    void OnReceiverAttached(unsigned int id, bool first) override;
    void OnReceiverDetached(unsigned int id, bool last) override;
    /// One frame: follows the attach parent, flushes the object's events, advances its time and
    /// updates the enabled components in list order. Nothing while disabled.
    virtual void Update(int elapsedMs);
    /// Whether the object must be updated while its zone is inactive: with an enemy spawn point,
    /// or with a soldier AI whose keep-updating value is above 0.
    virtual bool ForceUpdate();
    /// Debug drawing of the enabled components, then of the debug-draw component, while the
    /// object is enabled.
    virtual void Draw();
    /// Places the object in `zone` at level start and initialises its components.
    virtual void Init(IZone* zone);
    /// Re-initialises the components of a reused object; the zone is not used.
    virtual void ReInit(IZone* zone);
    /// Brings the object back to its start state.
    virtual void ResetObject();
    /// Shows or hides the object's visual and tells every component.
    virtual void SetVisible(bool visible);
    virtual bool IsVisible();
    /// Writes the checkpoint record. False (logged, and the stream's error set) when a component's
    /// block is longer than a block can hold.
    virtual bool SaveSave(CMemoryStream* stream);
    /// Reads a checkpoint record. Each component reads only its own block; a block for a
    /// component the object does not have is skipped. False (logged) when the record is damaged.
    virtual bool SaveLoad(CMemoryStream* stream);
    /// Starts the level's screen flash when this is the player object.
    virtual void ReceiveFlash(int duration);
    /// Gives the hit to the health component, or without one to the destroyable component; then
    /// tells the affectable component, when there is one.
    virtual void ReceiveDamage(CDamage& damage);
    /// With a destroyable component, whether it is destroyed; otherwise dead when there is no
    /// health component or its health is at most 0.
    bool IsDead() const;
    /// The health component's hit points; 0 without one.
    float GetHealth() const;
    /// Sets the health component's hit points; nothing without one.
    void SetHealth(float health);
    /// The health component's maximum; 0 without one.
    float GetMaxHealth() const;
    /// The targetable component's targetable flag; false without one.
    bool IsTargetable() const;
    /// The targetable component's target-visible flag; false without one.
    bool IsTargetVisible() const;
    /// When the object is targetable: its targetable component's ray test (a dead object is not
    /// hit) overwrites `target`; true on a hit. False otherwise.
    bool CheckCollisionWithRay(const Capsule& ray, TTarget& target, bool force);
    /// When the object is targetable: its targetable component's frustum test; false otherwise.
    bool CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& frustum, TTarget& target);
    /// Passes the event on to the object's own receivers at once while the object is enabled.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// Appends the component (the object now owns it) and fills its quick-access slot.
    void AddComponent(IComponent* component);
    /// The first component of that id in list order, or null.
    IComponent* GetComponent(int id) const;
    const std::vector<IComponent*>& GetComponents() const { return m_components; }

    /// Sends a component event to the object's listeners.
    void OnEvent(int eventId, const void* data);
    CComponentListenerArray& GetListeners() { return m_listeners; }

    void AttachAllEventsFromZone(IZone* zone);
    void DetachAllEventsFromZone(IZone* zone);
    void DetachEventsFromGlobalEventManager();
    void DetachPlayerEventsFromGlobalEventManager();

    /// Moves the object's zone membership and subscriptions to `zone` (null: no zone).
    void SetZone(IZone* zone);
    /// `SetZone` preceded by the zone-changed component event, when the zone differs. While the
    /// object keeps its zone active, the activity registration moves from the old zone to the new.
    void ChangeZone(IZone* zone);
    /// Makes the object keep its current zone (and every zone `ChangeZone` takes it into) active,
    /// or gives that registration up. Asking twice for the same state changes nothing.
    void KeepCrtZoneActive(bool keep);
    bool KeepsCrtZoneActive() const { return m_keepCrtZoneActive; }
    IZone* GetZone() const { return m_zone; }
    IZone* GetHomeZone() const { return m_homeZone; }
    void SetHomeZone(IZone* zone) { m_homeZone = zone; }

    void Validate();
    void Invalidate();
    /// Gives a handed-out pooled object back to its pool.
    void ReqInvalidate();
    void SetPool(IObjectPool* pool) { m_pool = pool; }
    IObjectPool* GetPool() const { return m_pool; }
    bool IsValid() const { return m_valid; }

    /// Changes the enabled state: visibility, then the activation event when the zone is active,
    /// then the enable-changed event.
    void Enable(bool on);
    bool IsEnabled() const { return m_enabled; }

    /// Applies a placement record: id, transform and visibility. With `owned` the object deletes
    /// the record.
    void InitComponentBase(CComponentBase* record, bool owned);
    CComponentBase* GetBaseRecord() const { return m_baseRecord; }

    /// Builds a scene from a scene file; returns a node holding one reference for the caller, or
    /// null when the file cannot be loaded.
    using SceneConstructor = vitrel::scene::ISceneNode* (*)(const char* fileName);
    /// Installs the scene builder that mesh records use (the scene library installs it at start-up;
    /// null removes it). Without one, mesh records with a file name give the object no node.
    static void SetSceneConstructor(SceneConstructor constructor);
    /// The installed scene constructor, or null.
    static SceneConstructor GetSceneConstructor();
    /// Applies a mesh record: keeps the file name; a non-empty batch-id text makes the object a
    /// batched one (ids read as decimal integers, each followed by ", "; no scene of its own); else
    /// builds the scene from the file and uses it as the object's node: animators removed, the
    /// object's placement given to it, the record's material features applied, and the
    /// level-of-detail nodes "lod_00-node", "lod_01-node", ... collected up to the first missing
    /// one. The record is not kept.
    void InitComponentMesh(CComponentMesh* record);
    /// Adds the materials of the tree's Collada mesh nodes that use one of the object's material
    /// features to the material list; a fading material shared by several buffers or nodes is
    /// cloned so that each gets its own fade value.
    void InitMaterials(vitrel::scene::ISceneNode* node);
    /// Binds the post-effect screen texture into the materials of the tree's Collada mesh nodes;
    /// a node with at least one such material goes to rendering layer 10000.
    void BindParamsFromRTT(vitrel::scene::ISceneNode* node);
    /// Sets "ScreenTexture" (and "size", to twice the screen size) of `material` from the level's
    /// post effects; false without post effects or without a "ScreenTexture" parameter.
    bool SetMaterialParamsFromRTT(MaterialPtr& material);
    /// Once per object: records every Collada mesh node of the scene with its materials as
    /// material set 0.
    void CollectNodesWithMaterial();
    /// Adds a material set in which every mesh material is the material `materialName` of the
    /// scene file `colladaFile`; the new set's index, or −1 (logged, nothing changed) when an
    /// argument is null or empty, the file does not open or has no such material.
    int AddMaterialToAllNodes(const char* colladaFile, const char* materialName);
    /// Gives every mesh the materials of `set`; nothing when it is already current. A set that
    /// does not exist is refused with a log line.
    void SwitchMaterials(int set);
    /// Sets the parameter `name` of every material of `set` that has it. A set that does not
    /// exist is refused with a log line.
    void SetMaterialsParamf(int set, const char* name, float value);
    const std::vector<vitrel::scene::ISceneNode*>& GetLodNodes() const { return m_lodNodes; }
    const std::vector<TMaterial>& GetMaterials() const { return m_materials; }
    const std::vector<TMaterialNode>& GetMaterialNodes() const { return m_materialNodes; }
    std::int32_t GetMaterialSetCount() const { return m_materialSetCount; }
    std::int32_t GetCurrentMaterialSet() const { return m_currentMaterialSet; }
    /// Builds one cover point per element of the record, placed by the object's current
    /// placement. Null or an empty list adds nothing. The object owns the cover points.
    void InitComponentCover(CComponentBuiltinCover* record);
    const std::vector<CCoverPoint*>& GetCoverPoints() const { return m_coverPoints; }
    const vitrel::core::stringc& GetMeshFile() const { return m_meshFile; }
    bool IsBatched() const { return m_batched; }
    const std::vector<std::int32_t>& GetBatchIds() const { return m_batchIds; }
    std::int32_t GetMaterialFeatures() const { return m_materialFeatures; }

    // Placement and orientation.
    void SetPosition(const vector3df& position);
    /// Stores the position and follows zone portals; the scene node is left where it was.
    void SetPositionInternal(const vector3df& position);
    void SetScale(const vector3df& scale);
    /// Euler degrees: x pitch, y roll, z yaw.
    void SetRotation(const vector3df& degrees);
    void SetRotationInternal(const vector3df& degrees);
    /// Recomputes the axes and the node's rotation from the stored rotation.
    void UpdateRotation();
    void RotateYaw(float degrees);
    void RotatePitch(float degrees);
    void RotateRoll(float degrees);
    void SetRotationQauternion(const vitrel::core::quaternion& rotation);
    void GetQuaternionRotation(vitrel::core::quaternion& out) const;
    /// Faces `direction`, with up derived from `upHint`.
    void SetOrientation(const vector3df& direction, const vector3df& upHint);
    /// Gives `node` the object's transform and id, then uses it as the object's node.
    void SetNode(vitrel::scene::ISceneNode* node);
    /// Stores the node pointer only.
    void SetSceneNode(vitrel::scene::ISceneNode* node) { m_sceneNode = node; }
    vitrel::scene::ISceneNode* GetSceneNode() const { return m_sceneNode; }
    /// Drops the object onto the level's collision below it.
    void SnapToCollision();
    /// Follows `parent`'s node, or its node named `nodeName`, keeping the current relative
    /// transform. Does nothing when either object has no node or the named node is missing.
    void AttachToObject(CGameObject* parent, const char* nodeName);
    void DetachFromObject();
    void UpdateAttachToObject();

    const vector3df& GetPosition() const { return m_position; }
    const vector3df& GetRotation() const { return m_rotation; }
    const vector3df& GetScale() const { return m_scale; }
    const vector3df& GetPreviousPosition() const { return m_previousPosition; }
    /// The previous position becomes the current one (no movement is seen since), as after a teleport.
    void ResetOldPosition() { m_previousPosition = m_position; }
    const vector3df& GetSide() const { return m_side; }
    const vector3df& GetFront() const { return m_front; }
    const vector3df& GetUp() const { return m_up; }
    CGameObject* GetAttachParent() const { return m_attachParent; }

    /// The actors-collision component's height and radius; 0 without one.
    float GetHeight() const;
    float GetRadius() const;
    bool HasActorsCollision() const { return m_actorsCollisionComponent != nullptr; }

    /// The soldier AI's team when the object has one, else the object's own team (-1 unset).
    int GetTeam() const;
    /// Sets the object's own team.
    void SetTeam(char team);
    /// Whether this object counts `other` as an enemy: with a soldier AI, whether it lists the
    /// other's team as an enemy team; without one, true.
    bool IsEnemy(const CGameObject* other) const;
    /// Whether an object of `team` is an enemy of this one (what `IsEnemy` asks of the other's team).
    bool IsEnemyTeam(int team) const;
    /// The AI group the object's group component put it in, or null.
    CAIGroup* GetGroup() const { return m_group; }
    /// Set by the group component (null: no group).
    void SetGroup(CAIGroup* group) { m_group = group; }
    /// Nothing to do for a plain object.
    void GiveUp();

    // Animation of the object: its animation component, else its NPC animation component.

    /// Plays the clip named `name`, cross-fading over `blendMs`.
    void PlayAnimation(const char* name, int blendMs);
    /// Plays the clip named `name` with `blendMs`, then sets its loop flag and a speed of −1 when
    /// `reverse`, else 1 (the play position mirrored when the direction changes). Nothing without
    /// an animation or NPC animation component.
    void PlayAnimation(const char* name, bool loop, bool reverse, int blendMs);
    /// Length in ms of the current clip of the animation or NPC animation component; 0 without.
    int GetCurrentAnimationLength();
    void SetCurrentAnimationLoop(bool loop);
    /// True when the current clip has finished (also without an animation component).
    bool IsCurrentAnimFinished();

    std::int32_t GetId() const { return m_id; }
    /// Renames the object: a pooled object made for every player of a match takes its replicated id.
    void SetId(std::int32_t id) { m_id = id; }
    short GetTemplateId() const { return m_templateId; }
    bool IsPlayer() const { return m_isPlayer; }
    /// The surface (an `ECollisionTypes` value) last found under the object by a player's
    /// footstep or landing test; 0 until one ran.
    std::int32_t GetGroundSurface() const { return m_groundSurface; }
    void SetGroundSurface(std::int32_t surface) { m_groundSurface = surface; }
    std::int32_t GetTimeAccumulator() const { return m_timeAccumulator; }

    // Quick-access component pointers, not owned; other subsystems read them directly.
    IComponent* m_animationComponent = nullptr;       // 12
    IComponent* m_playerAnimationComponent = nullptr; // 32
    IComponent* m_npcAnimationComponent = nullptr;    // 13
    IComponent* m_automatAIComponent = nullptr;       // 44 or 45
    IComponent* m_soldierAIComponent = nullptr;       // 45
    IComponent* m_enemySpawnPointComponent = nullptr; // 59
    IComponent* m_motionComponent = nullptr;          // 19
    IComponent* m_targetableComponent = nullptr;      // 18
    IComponent* m_healthComponent = nullptr;          // 17
    IComponent* m_actorsCollisionComponent = nullptr; // 16
    IComponent* m_awarenessComponent = nullptr;       // 21
    IComponent* m_jumpComponent = nullptr;            // 24
    IComponent* m_interactiveComponent = nullptr;     // 42
    IComponent* m_debugDrawComponent = nullptr;       // 36
    IComponent* m_footstepSoundsComponent = nullptr;  // 52
    IComponent* m_destroyableComponent = nullptr;     // 47
    IComponent* m_affectableComponent = nullptr;      // 53

protected:
    /// The receiver through which the object is subscribed at the manager above it.
    IEventRecv* AsReceiver() { return this; }
    /// Where the object's subscriptions live: its zone, or the global manager.
    EventManager* UpperManager() const;
    void ClearQuickAccess();
    void SetAxesFrom(const vitrel::core::CMatrix4<float>& rotation);
    /// The soldier AI slot seen as a soldier AI, or null.
    const ISoldierAI* SoldierAI() const;

    /// A quick-access slot seen through one of the interfaces its components may implement, with
    /// the cast kept for the slot value it was made from. Health, death and targetability are asked
    /// of every candidate by every perceiving actor each pass; a component lives as long as its
    /// object, so the same pointer in the slot is the same component and the same cast.
    template <class Interface>
    struct SlotCast
    {
        mutable const IComponent* from = nullptr;
        mutable Interface* cast = nullptr;
        Interface* Of(IComponent* slot) const;
    };
    /// Shows the level-of-detail node for the active camera's distance and hides the others.
    void UpdateLevelOfDetail();
    /// Writes the per-frame values of the material list: blended light, scrolling and fading.
    void UpdateMaterialParams();
    /// Drops the scene's materials, level-of-detail nodes and material sets.
    void ReleaseMaterials();

    IObjectPool* m_pool = nullptr;
    bool m_valid = false;
    std::int32_t m_id = -1;
    vector3df m_position{0.0f, 0.0f, 0.0f};
    vector3df m_rotation{0.0f, 0.0f, 0.0f};
    vector3df m_scale{1.0f, 1.0f, 1.0f};
    short m_templateId;
    bool m_visible = true;
    std::int32_t m_team = -1;
    vitrel::scene::ISceneNode* m_sceneNode = nullptr;
    vitrel::core::stringc m_meshFile;
    std::vector<vitrel::scene::ISceneNode*> m_lodNodes;
    std::int32_t m_materialFeatures = 0;
    vector3df m_side{1.0f, 0.0f, 0.0f};
    vector3df m_front{0.0f, 1.0f, 0.0f};
    vector3df m_up{0.0f, 0.0f, 1.0f};
    vector3df m_previousPosition{0.0f, 0.0f, 0.0f};
    IZone* m_zone = nullptr;
    IZone* m_homeZone = nullptr;
    /// Whether the object holds an activity registration on `m_zone`.
    bool m_keepCrtZoneActive = false;
    std::vector<IComponent*> m_components;
    CComponentBase* m_baseRecord = nullptr;
    bool m_ownsBaseRecord = false;
    std::vector<TMaterial> m_materials;
    std::int32_t m_timeAccumulator = 0;
    bool m_enabled = true;
    CComponentListenerArray m_listeners;
    bool m_isPlayer = false;
    CGameObject* m_attachParent = nullptr;
    vitrel::scene::ISceneNode* m_attachNode = nullptr;
    vitrel::core::CMatrix4<float> m_attachOffset;
    std::vector<CCoverPoint*> m_coverPoints;
    bool m_batched = false;
    std::vector<std::int32_t> m_batchIds;
    std::vector<TMaterialNode> m_materialNodes;
    bool m_materialNodesCollected = false;
    std::int32_t m_materialSetCount = 0;
    std::int32_t m_currentMaterialSet = 0;
    std::int32_t m_groundSurface = 0;
    /// Not owned (the AI controller owns its groups).
    CAIGroup* m_group = nullptr;
    /// `SoldierAI`'s cast of the soldier AI slot, and the slot value it was made from.
    mutable const IComponent* m_soldierAICastFrom = nullptr;
    mutable const ISoldierAI* m_soldierAICast = nullptr;
    SlotCast<IDamageReceiver> m_healthAsDamage;
    SlotCast<IDamageReceiver> m_destroyableAsDamage;
    SlotCast<IDamageReceiver> m_affectableAsDamage;
    SlotCast<IHealthListeners> m_healthAsHealth;
    SlotCast<ITargetable> m_targetableAsTargetable;
};
