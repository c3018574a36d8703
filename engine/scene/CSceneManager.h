#pragma once

#include "engine/core/vector3d.h"
#include "engine/io/CAttributes.h"
#include "engine/io/IAttributeExchangingObject.h"
#include "engine/scene/ECullingTypes.h"
#include "engine/scene/ESceneNodeAnimatorTypes.h"
#include "engine/scene/ESceneNodeRenderPass.h"
#include "engine/scene/ESceneNodeTypes.h"
#include "engine/scene/IObject.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vitrel
{
struct SEvent;

namespace io
{
class IFileSystem;
class IReadFile;
class IWriteFile;
} // namespace io
namespace gui
{
class ICursorControl;
class IGUIEnvironment;
} // namespace gui
namespace video
{
class CBatchDriver;
class CMaterial;
class ITexture;
class IVideoDriver;
} // namespace video

namespace scene
{

class CBatchSceneNode;
class CSceneCollisionManager;
class CSceneManagerRootNode;
class IAnimatedMesh;
class ICameraSceneNode;
class IMeshCache;
class IMeshLoader;
class IMeshWriter;
class ISceneCollisionManager;
class ISceneUserDataSerializer;
class ISceneNode;
class ISceneNodeAnimatorFactory;
class ISceneNodeFactory;
class ISegmentCompileCallback;
class IShadowReceiverTarget;
class ISplitSegmentChoiceCallback;

/// The process-wide switch of dynamic lights: while set, the scene manager neither sorts nor draws
/// the light pass. The application sets it once at start-up.
extern std::uint8_t m_zor_DisableLight;

/// Owns a scene: the root node and the tree below it, the active camera, the node and animator
/// factories, the mesh loaders and cache, and the per-frame render lists. Every frame `drawAll`
/// lets each visible, unculled node register its draws, then draws the lists in a fixed order.
/// Reference-counted, 1 after construction. Main thread only.
class CSceneManager : public virtual io::IAttributeExchangingObject, public IObject
{
public:
    /// An entry of the camera, sky and shadow-caster lists.
    struct SUnsortedNodeEntry
    {
        ISceneNode* Node = nullptr;
        void* RenderData = nullptr;
    };
    /// An entry of the lists sorted by render-data address (shadow volumes, pass 6).
    struct SRenderDataSortNodeEntry
    {
        ISceneNode* Node = nullptr;
        void* RenderData = nullptr;
        bool operator<(const SRenderDataSortNodeEntry& other) const;
    };
    /// An entry of the light list, sorted by ascending key.
    struct SDistanceNodeEntry
    {
        ISceneNode* Node = nullptr;
        void* RenderData = nullptr;
        double Distance = 0.0;
        bool operator<(const SDistanceNodeEntry& other) const { return Distance < other.Distance; }
    };
    /// Kept for derived managers: the solid order without distances.
    struct SDefaultNodeEntry
    {
        SDefaultNodeEntry() = default;
        SDefaultNodeEntry(ISceneNode* node, const boost::intrusive_ptr<const video::CMaterial>& material,
                          void* renderData, int renderingLayer);
        ISceneNode* Node = nullptr;
        void* RenderData = nullptr;
        boost::intrusive_ptr<const video::CMaterial> Material;
        std::int32_t RenderingLayer = 0;
        /// Drawn before `other`: higher layer first, then the material order.
        bool operator<(const SDefaultNodeEntry& other) const;
    };
    /// An entry of the solid list.
    struct SSolidNodeEntry
    {
        SSolidNodeEntry() = default;
        /// The layer is `renderingLayer`, or the node's own for INT_MAX; the distance is the
        /// squared distance from `cameraPosition` to `*position` (the node's absolute position
        /// when null), plus the node's camera offset.
        SSolidNodeEntry(ISceneNode* node, const core::vector3d<float>& cameraPosition,
                        const boost::intrusive_ptr<const video::CMaterial>& material, void* renderData,
                        const core::vector3d<float>* position, int renderingLayer);
        ISceneNode* Node = nullptr;
        void* RenderData = nullptr;
        boost::intrusive_ptr<const video::CMaterial> Material;
        std::int32_t RenderingLayer = 0;
        float Distance = 0.0f;
        /// Drawn before `other`: higher layer, then the material order, nearer first among equal
        /// materials, then fewer vertices.
        bool operator<(const SSolidNodeEntry& other) const;
    };
    /// An entry of the transparent list, built as the solid one.
    struct STransparentNodeEntry : SSolidNodeEntry
    {
        using SSolidNodeEntry::SSolidNodeEntry;
        /// Drawn before `other`: higher layer, then farther, then the material order.
        bool operator<(const STransparentNodeEntry& other) const;
    };

    /// Builds the manager on `driver` (grabbed; may be null), stores the file system, cursor
    /// control (grabbed) and GUI environment, creates the root node, shares `meshCache` when given
    /// (grabbed) or else owns a new one, and creates its collision manager.
    CSceneManager(video::IVideoDriver* driver, const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                  gui::ICursorControl* cursorControl, IMeshCache* meshCache,
                  gui::IGUIEnvironment* guiEnvironment);

    /// "Name" and "Id" of the root, "AmbientLight".
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads what `serializeAttributes` writes, then resets the root's placement, visibility,
    /// culling and debug flag.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

    /// Processes the deletion queue and releases everything the manager holds; it does not `clear`.
    ~CSceneManager() override;

    /// Lookups in the subtree of `start` (the root when null), `start` first, then each child's
    /// subtree in child order; null when nothing matches.
    virtual ISceneNode* getSceneNodeFromId(int id, ISceneNode* start = nullptr);
    virtual ISceneNode* getSceneNodeFromUID(const char* uid, ISceneNode* start = nullptr);
    /// Compares names ignoring case.
    virtual ISceneNode* getSceneNodeFromName(const char* name, ISceneNode* start = nullptr);
    /// `ESNT_ANY` matches every node.
    virtual ISceneNode* getSceneNodeFromType(E_SCENE_NODE_TYPE type, ISceneNode* start = nullptr);
    /// Appends every matching node, parents before children; `out` is not cleared.
    virtual void getSceneNodesFromType(E_SCENE_NODE_TYPE type, std::vector<ISceneNode*>& out,
                                       ISceneNode* start = nullptr);

    /// Adds a draw of `node` to the list of `pass`; false (and counted as culled) for a camera
    /// already in the camera list or a pass beyond 8. `material` may hold null; `position`
    /// replaces the node's position for the distance when given; INT_MAX as layer means the
    /// node's own layer.
    virtual bool registerNodeForRendering(ISceneNode* node,
                                          const boost::intrusive_ptr<video::CMaterial>& material,
                                          void* renderData, E_SCENE_NODE_RENDER_PASS pass,
                                          const core::vector3d<float>* position = nullptr,
                                          int renderingLayer = 0x7FFFFFFF);
    /// Depth-first walk of `start` (the root when null) and its descendants without recursion; a
    /// node's children are visited only when it is visible, not culled, and its
    /// `onRegisterSceneNode` returns true.
    virtual void registerSceneNodes(ISceneNode* start = nullptr);
    virtual void registerSceneNodes(const std::vector<ISceneNode*>& nodes);
    /// One frame for the listed nodes, drawn to the current driver.
    virtual void drawAll(const std::vector<ISceneNode*>& nodes);
    /// One frame: set-up, camera, registration, shadow receivers, the lists; publishes "calls"
    /// and "culled" and zeroes both counters.
    virtual void drawAll(ISceneNode* start = nullptr);
    /// Makes `driver` current (not grabbed), zeroes "drawn" and drives the driver's depth writes
    /// on transparent geometry from "Allow_ZWrite_On_Transparent".
    virtual void drawInit(video::IVideoDriver* driver);
    /// Registers the active camera and takes its absolute position as the camera position.
    virtual void setupCamera();
    /// Compiles the static nodes under `root` (or under each listed node) into one batch node:
    /// `batchNode`, or a new one (id −1, the caller's reference) when null. The batch driver splits
    /// large draws into clusters of about `sizeLimit` bytes (0: none), or by a grid of `cellSize`
    /// (a zero vector: none). `skipPostCompile` is handed to the node's `setup`.
    virtual CBatchSceneNode* compile(ISceneNode* root, CBatchSceneNode* batchNode, bool skipPostCompile,
                                     ISegmentCompileCallback* segmentCallback,
                                     ISplitSegmentChoiceCallback* splitCallback, std::uint32_t sizeLimit);
    virtual CBatchSceneNode* compile(ISceneNode* root, CBatchSceneNode* batchNode, bool skipPostCompile,
                                     ISegmentCompileCallback* segmentCallback,
                                     ISplitSegmentChoiceCallback* splitCallback,
                                     const core::vector3d<float>& cellSize);
    virtual CBatchSceneNode* compile(const std::vector<ISceneNode*>& nodes, CBatchSceneNode* batchNode,
                                     bool skipPostCompile, ISegmentCompileCallback* segmentCallback,
                                     ISplitSegmentChoiceCallback* splitCallback, std::uint32_t sizeLimit);
    virtual CBatchSceneNode* compile(const std::vector<ISceneNode*>& nodes, CBatchSceneNode* batchNode,
                                     bool skipPostCompile, ISegmentCompileCallback* segmentCallback,
                                     ISplitSegmentChoiceCallback* splitCallback,
                                     const core::vector3d<float>& cellSize);
    /// The registration walk without culling: a node's subtree is visited when it is visible and
    /// its `onRegisterSceneNode` answers true.
    virtual void registerSceneNodesCompile(ISceneNode* start = nullptr);
    virtual void registerSceneNodesCompile(const std::vector<ISceneNode*>& nodes);
    /// The driver compilation draws into, made at construction; null without a video driver.
    video::CBatchDriver* getBatchDriver();
    /// Draws the lists in their fixed order and processes the deletion queue.
    virtual void renderLists(video::IVideoDriver* driver);
    /// Draws the frame's shadow casters (pass 7) into every shadow-receiver target, pass by pass,
    /// each through its target's camera with a horizontally mirrored projection, culled against
    /// that camera. The casters are kept until the last target's last pass, then dropped. Nothing
    /// without targets or casters. The active camera and the clear colour are restored.
    virtual void drawShadowReceivers();
    /// Appends `target` unless the list holds it already.
    void addShadowReceiverTarget(const boost::intrusive_ptr<IShadowReceiverTarget>& target);
    /// Removes the first entry equal to `target`; nothing when absent.
    void removeShadowReceiverTarget(const boost::intrusive_ptr<IShadowReceiverTarget>& target);
    /// Removes the first target drawing into `texture`; nothing when none does.
    void removeShadowReceiverTarget(const boost::intrusive_ptr<video::ITexture>& texture);
    std::size_t getShadowReceiverTargetCount() const { return m_shadowReceiverTargets.size(); }
    /// Animates the tree: `time` is added to the accumulated time, or the marker −123456 takes
    /// the timer's time instead; the root gets `onAnimate`, or `onUpdateTime` when `timeOnly`.
    virtual void update(float time, bool timeOnly);
    /// The active camera's answer; false without one.
    virtual bool postEventFromUser(const SEvent& event);
    /// Detaches and drops every node below the root, then every shadow-receiver target.
    virtual void clear();
    /// Asks the node factories, newest first; null when none makes the type.
    virtual ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent = nullptr);
    /// A new manager (one reference, the caller's) on the same driver, file system, cursor, mesh
    /// cache and GUI environment; with `cloneContent` its root is a clone of this one's.
    virtual CSceneManager* createNewSceneManager(bool cloneContent = false);

    /// Writes the tree below the root as an XML scene file ("dud_scene"); debug objects and their
    /// subtrees are left out. False when the file or its writer cannot be made. `serializer` may
    /// be null.
    virtual bool saveScene(const char* fileName, ISceneUserDataSerializer* serializer = nullptr);
    virtual bool saveScene(io::IWriteFile* file, ISceneUserDataSerializer* serializer = nullptr);
    /// Adds the nodes of an XML scene file under the root through the node factories, with their
    /// attributes and animators; false (logged) when the file cannot be opened or read as XML.
    /// Nesting deeper than `MaxSceneFileDepth` is skipped with a log line.
    virtual bool loadScene(const char* fileName, ISceneUserDataSerializer* serializer = nullptr);
    virtual bool loadScene(io::IReadFile* file, ISceneUserDataSerializer* serializer = nullptr);
    /// No mesh writers exist: always null.
    virtual IMeshWriter* createMeshWriter(std::uint32_t type);
    /// The mesh of a file, from the mesh cache or loaded (newest loader first) and then cached;
    /// null, logged, when the file cannot be opened or no loader reads it.
    boost::intrusive_ptr<IAnimatedMesh> getMesh(const char* fileName);
    /// The same for an open file, under its own name; the file is not dropped. Null for null.
    boost::intrusive_ptr<IAnimatedMesh> getMesh(io::IReadFile* file);
    ISceneCollisionManager* getSceneCollisionManager() const;

    /// The deepest "node" nesting a scene file may have: far above any real scene, and low enough
    /// that reading, walking and freeing such a tree stays well inside the stack in every build.
    static constexpr int MaxSceneFileDepth = 4096;

    /// Called by nodes when children are added or removed, and when visibility changes; the base
    /// keeps no state for them.
    virtual void notifyHierarchyChanged() {}
    virtual void notifyVisibilityChanged() {}

    /// True when `node` is outside the active camera's frustum by its own culling type; never
    /// while the culling switch is off or without an active camera.
    bool isCulled(const ISceneNode* node) const;
    /// The same tests on a world-space box by `culling`, whatever the culling switch.
    bool isCulled(const core::aabbox3d<float>& box, E_CULLING_TYPE culling) const;

    /// Grabs `camera` (null allowed) and drops the previous one; nothing when already active.
    void setActiveCamera(ICameraSceneNode* camera);
    ICameraSceneNode* getActiveCamera() const { return m_activeCamera; }
    const core::vector3d<float>& getCameraPosition() const { return m_cameraPosition; }

    /// Null arguments are ignored; otherwise grabbed and appended.
    void registerSceneNodeFactory(ISceneNodeFactory* factory);
    void registerSceneNodeAnimatorFactory(ISceneNodeAnimatorFactory* factory);
    void addExternalMeshLoader(IMeshLoader* loader);
    /// Newest factory first; null when none answers.
    const char* getSceneNodeTypeName(E_SCENE_NODE_TYPE type) const;
    /// Oldest factory first; null when none answers.
    const char* getAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const;
    std::size_t getRegisteredSceneNodeFactoryCount() const { return m_nodeFactories.size(); }
    std::size_t getRegisteredSceneNodeAnimatorFactoryCount() const { return m_animatorFactories.size(); }
    std::size_t getMeshLoaderCount() const { return m_meshLoaders.size(); }
    /// The mesh loader at `index` in registration order; null past the end.
    IMeshLoader* getMeshLoader(std::size_t index) const
    {
        return index < m_meshLoaders.size() ? m_meshLoaders[index] : nullptr;
    }

    /// Grabs `node` and queues it; the queue is processed at the end of `renderLists`. Null is
    /// ignored; a node queued twice is processed twice.
    void addToDeletionQueue(ISceneNode* node);
    /// Removes each queued node from its parent and drops it, in queue order.
    void clearDeletionList();

    void setAmbientLight(const video::SColorf& colour) { m_ambientLight = colour; }
    const video::SColorf& getAmbientLight() const { return m_ambientLight; }
    /// Sets the four corner colours of the shadow quad.
    void setShadowColor(video::SColor colour);
    video::SColor getShadowColor(int corner = 0) const { return m_shadowColors[corner & 3]; }
    /// Sets the current render pass; returns the previous one.
    E_SCENE_NODE_RENDER_PASS setSceneNodeRenderPass(E_SCENE_NODE_RENDER_PASS pass);
    E_SCENE_NODE_RENDER_PASS getSceneNodeRenderPass() const { return m_currentRenderPass; }

    /// The node being drawn, and the node drawn after it in the same list (null after the last),
    /// with their render data and integer (the layer for solid and transparent entries, else 0)
    /// written through the non-null pointers.
    ISceneNode* getCurrentRenderedNode(void** renderData = nullptr, int* value = nullptr) const;
    ISceneNode* getNextRenderedNode(void** renderData = nullptr, int* value = nullptr) const;

    ISceneNode* getRootSceneNode() const;
    video::IVideoDriver* getVideoDriver() const { return m_videoDriver; }
    /// The driver the current frame draws to.
    video::IVideoDriver* getCurrentDriver() const { return m_currentDriver; }
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const { return m_fileSystem; }
    gui::ICursorControl* getCursorControl() const { return m_cursorControl; }
    gui::IGUIEnvironment* getGUIEnvironment() const { return m_guiEnvironment; }
    IMeshCache* getMeshCache() const { return m_meshCache; }
    /// "Allow_ZWrite_On_Transparent" is read from it; "drawn", "calls" and "culled" are written.
    io::CAttributes* getParameters() { return &m_parameters; }

    void setCullingEnabled(bool on) { m_cullingEnabled = on ? 1 : 0; }
    bool isCullingEnabled() const { return m_cullingEnabled != 0; }
    /// While set, passes 3 and 8 go to the solid list.
    void setForceSolid(bool on) { m_forceSolid = on ? 1 : 0; }
    bool isForceSolid() const { return m_forceSolid != 0; }
    float getAccumulatedTime() const { return m_accumulatedTime; }

    /// Entries waiting in each list (for derived managers and diagnostics).
    std::size_t getRegisteredCount(E_SCENE_NODE_RENDER_PASS pass) const;

protected:
    /// The entry being drawn and the one after it, as `getCurrentRenderedNode` and
    /// `getNextRenderedNode` report them.
    struct SCursorEntry
    {
        ISceneNode* Node = nullptr;
        void* RenderData = nullptr;
        int Value = 0;
    };
    /// The frame's lists that a derived manager filters or draws itself.
    std::vector<SUnsortedNodeEntry>& getCameraList() { return m_cameraList; }
    std::vector<SDistanceNodeEntry>& getLightList() { return m_lightList; }
    /// Moves the render-entry window; clearing it empties both entries.
    void setRenderEntryWindow(const SCursorEntry& current, const SCursorEntry& next)
    {
        m_currentEntry = current;
        m_nextEntry = next;
    }
    void clearRenderEntryWindow();
    /// The registration walk from `start` (the root when null) with the culling test `culled`
    /// (a callable taking the node): depth first without recursion; a node's children are visited
    /// only when it is visible, not culled and its `onRegisterSceneNode` answers true. Defined in
    /// "engine/scene/CSceneManagerRegisterWalk.h".
    template <class Culled>
    void registerWalk(ISceneNode* start, Culled&& culled);

private:
    /// Draws `list` as `pass` with the end-marker protocol, then empties it.
    template <class Entry>
    void drawList(std::vector<Entry>& list, E_SCENE_NODE_RENDER_PASS pass);
    void drawLights(video::IVideoDriver* driver);
    /// Writes "calls" and "culled" into the parameters and zeroes both counters.
    void publishStatistics();
    void drawShadowVolumes(video::IVideoDriver* driver);

    CSceneManagerRootNode* m_root = nullptr;
    video::IVideoDriver* m_currentDriver;
    video::IVideoDriver* m_videoDriver;
    boost::intrusive_ptr<io::IFileSystem> m_fileSystem;
    gui::IGUIEnvironment* m_guiEnvironment;
    gui::ICursorControl* m_cursorControl;

    std::vector<SUnsortedNodeEntry> m_shadowCasterList;
    std::vector<SUnsortedNodeEntry> m_cameraList;
    std::vector<SDistanceNodeEntry> m_lightList;
    std::vector<SRenderDataSortNodeEntry> m_shadowList;
    std::vector<SRenderDataSortNodeEntry> m_renderDataList;
    std::vector<SUnsortedNodeEntry> m_skyList;
    std::vector<SSolidNodeEntry> m_solidList;
    std::vector<STransparentNodeEntry> m_transparentList;
    std::vector<boost::intrusive_ptr<IShadowReceiverTarget>> m_shadowReceiverTargets;

    /// The scene-file reader and writer.
    struct SSceneFile;
    friend struct SSceneFile;
    CBatchSceneNode* compileInternal(const std::vector<ISceneNode*>& nodes, CBatchSceneNode* batchNode,
                                     bool skipPostCompile, ISegmentCompileCallback* segmentCallback,
                                     ISplitSegmentChoiceCallback* splitCallback);
    /// Loading through the loaders, for both `getMesh` forms; `name` is the cache key.
    boost::intrusive_ptr<IAnimatedMesh> loadMesh(io::IReadFile* file, const char* name);

    SCursorEntry m_currentEntry;
    SCursorEntry m_nextEntry;

    std::vector<IMeshLoader*> m_meshLoaders;
    std::vector<ISceneNode*> m_deletionList;
    std::vector<ISceneNodeFactory*> m_nodeFactories;
    std::vector<ISceneNodeAnimatorFactory*> m_animatorFactories;
    ICameraSceneNode* m_activeCamera = nullptr;
    core::vector3d<float> m_cameraPosition{0.0f, 0.0f, 0.0f};
    video::SColor m_shadowColors[4];
    video::SColorf m_ambientLight{0.0f, 0.0f, 0.0f, 0.0f};
    io::CAttributes m_parameters;
    IMeshCache* m_meshCache = nullptr;
    CSceneCollisionManager* m_collisionManager = nullptr;
    boost::intrusive_ptr<video::CBatchDriver> m_batchDriver;
    E_SCENE_NODE_RENDER_PASS m_currentRenderPass = ESNRP_NONE;
    std::uint8_t m_cullingEnabled = 1;
    float m_accumulatedTime = 0.0f;
    std::uint8_t m_forceSolid = 0;
};

/// Lets the device make its scene manager through the default factory, pass it the user's events
/// and release it.
void installDeviceHooks();

} // namespace scene
} // namespace vitrel
