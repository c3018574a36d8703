#pragma once

#include "engine/core/SAllocator.h"
#include "engine/core/aabbox3d.h"
#include "engine/core/matrix4.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"
#include "engine/io/IAttributeExchangingObject.h"
#include "engine/scene/ECullingTypes.h"
#include "engine/scene/ESceneNodeTypes.h"
#include "engine/scene/IObject.h"

#include <boost/intrusive/list.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <list>
#include <vector>

namespace vitrel
{
namespace video
{
class CMaterial;
} // namespace video

namespace scene
{

class CSceneManager;
class ISceneNode;
class ISceneNodeAnimator;
class ITriangleSelector;

/// The hook that puts a node in its parent's child list: two pointers, cleared on unlinking.
using SceneNodeListHook =
    boost::intrusive::list_base_hook<boost::intrusive::tag<ISceneNode>,
                                     boost::intrusive::link_mode<boost::intrusive::safe_link>>;

/// A node of the scene graph: a place in a tree, a name and id, a local position, rotation and
/// scale with the relative and absolute transformations cached behind dirty flags, the animators
/// that move it and those that merely target it, a cached world-space box, a culling mode, a
/// rendering layer, a camera offset and an opaque pointer for the game.
///
/// Reference-counted, 1 after construction. A parent holds one reference on each child; the
/// animator lists hold one on each entry. When the last reference goes, `onDelete` unbinds the
/// animators on the complete node, then the destructor releases the children. Putting a node in
/// a child list allocates nothing. Main thread only.
class ISceneNode : public virtual io::IAttributeExchangingObject, public SceneNodeListHook, public IObject
{
public:
    using ChildList = boost::intrusive::list<ISceneNode, boost::intrusive::base_hook<SceneNodeListHook>,
                                             boost::intrusive::constant_time_size<false>>;
    using AnimatorList = std::list<ISceneNodeAnimator*, core::SAllocator<ISceneNodeAnimator*, 0>>;
    using NodeArray = std::vector<ISceneNode*, core::SAllocator<ISceneNode*, 0>>;

    /// Builds the relative and absolute transformations from the arguments at once; the flags
    /// are then `ESNF_VISIBLE`, `ESNF_ABSOLUTE_CHANGED`, `ESNF_BOX_CHANGED`, `ESNF_ANIMATED` and
    /// `ESNF_ANIMATE_ONLY_VISIBLE` (0x721). No parent, no scene manager, no name.
    explicit ISceneNode(int id = -1, const core::vector3d<float>& position = core::vector3d<float>(0, 0, 0),
                        const core::quaternion& rotation = core::quaternion(),
                        const core::vector3d<float>& scale = core::vector3d<float>(1, 1, 1));
    ISceneNode(const ISceneNode&) = delete;
    ISceneNode& operator=(const ISceneNode&) = delete;

    /// Writes "Name", "Id", "Position", "Rotation", "Scale", "Visible", "AutomaticCulling",
    /// "IsDebugObject", and with options whose flags are exactly 2 "Camera Offset" and
    /// "Rendering Layer". Nothing for a null container.
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads the keys `serializeAttributes` writes ("Rotation" also as Euler angles in degrees)
    /// and updates the absolute transformation. Nothing for a null container.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

    /// Releases the children (those held elsewhere survive without a parent) and the selector.
    ~ISceneNode() override;

    /// Registers the node's draws with the scene manager; true lets the manager descend into the
    /// children. The base registers nothing.
    virtual bool onRegisterSceneNode() { return true; }
    /// Runs the animators, updates the absolute transformation, then animates the children. Skips
    /// the whole subtree while the node is not animated, or invisible with `ESNF_ANIMATE_ONLY_VISIBLE`.
    virtual void onAnimate(unsigned int timeMs);
    /// Passes the time to the animators, then the children; only while visible and animated.
    virtual void onUpdateTime(unsigned int timeMs);
    /// Draws one registered entry; `data` is what the node registered with.
    virtual void render(void* data) = 0;
    virtual int getRenderVertexCount(void* data) const { return -1; }

    virtual const char* getName() const { return m_name.c_str(); }
    virtual void setName(const char* name);
    virtual void setName(const core::stringc& name);

    /// The local box, in the node's own space.
    virtual const core::aabbox3d<float>& getBoundingBox() const = 0;
    /// The local box transformed by the absolute transformation as stored, recomputed only after
    /// `ESNF_BOX_CHANGED`.
    virtual const core::aabbox3d<float>& getTransformedBoundingBox() const;

    /// The world transformation as stored (no update).
    virtual const core::CMatrix4<float>& getAbsoluteTransformation() const
    {
        return m_absoluteTransformation;
    }
    /// Sets the world transformation and derives the relative transformation, position, rotation
    /// and scale from it. Under a parent without an inverse the relative transformation is `m`.
    virtual void setAbsoluteTransformation(const core::CMatrix4<float>& m);
    /// Rebuilds the relative transformation when position, rotation or scale changed.
    virtual const core::CMatrix4<float>& getRelativeTransformation() const;
    /// Sets position, rotation and scale from `m` and keeps `m` as the relative transformation.
    virtual void setRelativeTransformation(const core::CMatrix4<float>& m);

    virtual void setVisible(bool visible);
    virtual int getID() const { return m_id; }
    virtual void setID(int id) { m_id = id; }
    /// The asset UID; empty for engine nodes.
    virtual const char* getUID() const { return ""; }
    /// The asset scope id; empty for engine nodes.
    virtual const char* getScopeID() const { return ""; }

    /// Appends `child` to the children (moving it to the end when it is one already), taking a
    /// reference and detaching it from its previous parent. Nothing for null or this node; an
    /// ancestor of this node is refused with a log line, as it would close a cycle.
    virtual void addChild(ISceneNode* child);
    /// Detaches and releases `child`; false when it is not a child of this node.
    virtual bool removeChild(ISceneNode* child);
    virtual void removeAll();
    /// Detaches the node from its parent, which releases its reference.
    virtual void remove();

    /// Appends `animator` (duplicates allowed), takes a reference and calls its `onBind`.
    virtual void addAnimator(ISceneNodeAnimator* animator);
    /// Unbinds and releases the first entry of `animator`; nothing when absent.
    virtual void removeAnimator(ISceneNodeAnimator* animator);
    virtual void removeAnimators();
    /// Keeps an animator that targets this node alive; no `onBind`, no duplicates.
    virtual void addBindedAnimator(ISceneNodeAnimator* animator);
    virtual void removeBindedAnimator(ISceneNodeAnimator* animator);
    virtual void removeBindedAnimators();

    /// The base node has no materials.
    virtual boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const;
    virtual unsigned int getMaterialCount() const { return 0; }
    virtual void notifyMaterialChanged() {}

    virtual const core::vector3d<float>& getScale() const { return m_scale; }
    virtual void setScale(const core::vector3d<float>& scale);
    virtual const core::quaternion& getRotation() const { return m_rotation; }
    virtual void setRotation(const core::quaternion& rotation);
    virtual const core::vector3d<float>& getPosition() const { return m_position; }
    virtual void setPosition(const core::vector3d<float>& position);

    virtual void setDebugDataVisible(int state) {}
    /// The asset's user-property record; null for engine nodes.
    virtual const void* getUserProperty() const { return nullptr; }
    virtual const char* getUserPropertyStr() const { return nullptr; }

    virtual ITriangleSelector* getTriangleSelector() const { return m_triangleSelector; }
    /// Takes a reference on the new selector, then releases the old one.
    virtual void setTriangleSelector(ITriangleSelector* selector);

    /// Recomputes the absolute transformation when this node or its parent changed; with
    /// `recursive` every child follows, changed or not.
    virtual void updateAbsolutePosition(bool recursive = false);

    virtual E_SCENE_NODE_TYPE getType() const { return ESNT_UNKNOWN; }
    /// A new node (count 1) copied through `cloneMembers`; null for the base.
    virtual ISceneNode* clone() { return nullptr; }

    virtual void setGameData(void* data) { m_gameData = data; }
    virtual void* getGameData() const { return m_gameData; }
    virtual void setCameraOffset(float offset) { m_cameraOffset = offset; }
    virtual float getCameraOffset() const { return m_cameraOffset; }
    virtual void setRenderingLayer(int layer) { m_renderingLayer = layer; }
    virtual int getRenderingLayer() const { return m_renderingLayer; }
    virtual void onMaterialChanged() {}
    /// Asset nodes restore their loaded placement; the base does nothing.
    virtual void resetTransform(bool recursive) {}
    /// Passes the call to each child; mesh nodes also set or clear `ESNF_SHADOW_CASTER`.
    virtual void setNodeHierarchyAsShadowCaster(bool value);

protected:
    /// Unbinds and releases the binded animators, then the animators, on the complete node.
    void onDelete() override;

public:
    virtual void notifyVisibilityChanged(bool visible) {}
    /// Called after the node (and its subtree) got another scene manager.
    virtual void onChangedSceneManager() {}

    /// Gives the node and its whole subtree `manager`: each child's manager is set and its own
    /// subtree handled before its `onChangedSceneManager`; this node's is called last.
    void setSceneManager(CSceneManager* manager);
    CSceneManager* getSceneManager() const { return m_sceneManager; }

    ISceneNode* getParent() const { return m_parent; }
    const ChildList& getChildren() const { return m_children; }
    std::uint32_t getChildCount() const { return m_childCount; }
    const AnimatorList& getAnimators() const { return m_animators; }
    const AnimatorList& getBindedAnimators() const { return m_bindedAnimators; }

    /// Elements 12 to 14 of the absolute transformation as stored.
    core::vector3d<float> getAbsolutePosition() const { return m_absoluteTransformation.getTranslation(); }
    void setPosition(float x, float y, float z) { setPosition(core::vector3d<float>(x, y, z)); }

    void setAutomaticCulling(E_CULLING_TYPE culling) { m_automaticCulling = culling; }
    E_CULLING_TYPE getAutomaticCulling() const { return m_automaticCulling; }
    bool isVisible() const { return (m_flags & ESNF_VISIBLE) != 0; }
    void setIsDebugObject(bool debug);
    bool isDebugObject() const { return (m_flags & ESNF_DEBUG_OBJECT) != 0; }

    /// The first node of the subtree, depth first with a parent before its children, whose name
    /// equals `name` ignoring case; null when none.
    ISceneNode* getSceneNodeFromName(const char* name);
    const ISceneNode* getSceneNodeFromName(const char* name) const;
    /// The same by `getUID` (compared ignoring case).
    ISceneNode* getSceneNodeFromUID(const char* uid);
    const ISceneNode* getSceneNodeFromUID(const char* uid) const;
    /// The same by `getScopeID` (compared ignoring case).
    ISceneNode* getSceneNodeFromScopeID(const char* scopeId);
    const ISceneNode* getSceneNodeFromScopeID(const char* scopeId) const;
    /// The first node of that type; "any_" answers this node.
    ISceneNode* getSceneNodeFromType(E_SCENE_NODE_TYPE type);
    /// Appends every node of that type (every node for "any_") in search order; `out` is not cleared.
    void getSceneNodesFromType(E_SCENE_NODE_TYPE type, NodeArray& out);

    /// Copies `source`'s members into this new node: name, transformations, position, rotation,
    /// scale, id, selector, culling and flags, then clones of its children and animators. Game
    /// data, camera offset, rendering layer and binded animators are not copied; the scene
    /// manager stays null.
    void cloneMembers(ISceneNode* source);

    /// Prints one line per node of the subtree (at most 255 characters each) through the engine
    /// printer, `depth` spaces deep; stops at `maxDepth` unless it is 0.
    void logTree(int depth, int maxDepth) const;

protected:
    /// Attaches the node to `parent` after the parent's list took it: sets the parent and
    /// `ESNF_PARENT_CHANGED`, and hands the subtree the parent's scene manager when it differs.
    void setParent(ISceneNode* parent);
    void notifyHierarchyChanged() const;
    /// Writes the rotation, scale and position into the relative transformation.
    void rebuildRelativeTransformation() const;

    core::stringc m_name;
    core::CMatrix4<float> m_absoluteTransformation;
    mutable core::CMatrix4<float> m_relativeTransformation;
    core::vector3d<float> m_position;
    core::quaternion m_rotation;
    core::vector3d<float> m_scale;
    mutable core::aabbox3d<float> m_transformedBoundingBox;
    ISceneNode* m_parent = nullptr;
    ChildList m_children;
    std::uint32_t m_childCount = 0;
    AnimatorList m_animators;
    AnimatorList m_bindedAnimators;
    int m_id;
    CSceneManager* m_sceneManager = nullptr;
    ITriangleSelector* m_triangleSelector = nullptr;
    E_CULLING_TYPE m_automaticCulling = EAC_OFF;
    mutable std::uint32_t m_flags;
    void* m_gameData = nullptr;
    float m_cameraOffset = 0.0f;
    int m_renderingLayer = 0;
};

} // namespace scene
} // namespace vitrel
