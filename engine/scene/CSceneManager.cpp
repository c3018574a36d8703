/*
 * Builds and tears down a scene manager, runs its frame steps and keeps its node tree, factories,
 * loaders and deletion queue. A frame goes through drawInit, setupCamera, node registration, the
 * shadow receivers and the lists, in that order, because registration culls and sorts with the
 * camera that setupCamera has just set. Lookups and updates start at the root node unless the
 * caller names another start. Collaborators are kept as raw pointers with one manual reference
 * taken on storing and given back in the destructor, except the GUI environment and the current
 * driver, which are not held. The hooks at the end let the device create, feed and release a
 * manager through plain callables.
 */
#include "engine/scene/CSceneManager.h"

#include "engine/core/ICursorControl.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/Timer.h"
#include "engine/scene/CBatchDriver.h"
#include "engine/scene/CDefaultSceneNodeAnimatorFactory.h"
#include "engine/scene/CDefaultSceneNodeFactory.h"
#include "engine/scene/CMeshCache.h"
#include "engine/scene/CSceneCollisionManager.h"
#include "engine/scene/CSceneManagerRegisterWalk.h"
#include "engine/scene/CSceneManagerRootNode.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/IMeshCache.h"
#include "engine/scene/IMeshLoader.h"
#include "engine/scene/ISceneNodeAnimatorFactory.h"
#include "engine/scene/ISceneNodeFactory.h"
#include "engine/scene/IShadowReceiverTarget.h"
#include "engine/video/CMaterial.h"
#include "engine/video/IVideoDriver.h"

#include <strings.h>

namespace vitrel
{
namespace scene
{

std::uint8_t m_zor_DisableLight = 0;

namespace
{

/// The `update` argument that takes the timer's time instead of adding.
constexpr float TimerTimeMarker = -123456.0f;

const video::SColor ShadowColor(0, 0, 0, 150);

} // namespace

// The initialisers just store the pointers; the body takes the references. The video driver must
// already be stored when the body starts, because getBatchDriver reads it there.
CSceneManager::CSceneManager(video::IVideoDriver* driver,
                             const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                             gui::ICursorControl* cursorControl, IMeshCache* meshCache,
                             gui::IGUIEnvironment* guiEnvironment)
    : m_currentDriver(driver), m_videoDriver(driver), m_fileSystem(fileSystem),
      m_guiEnvironment(guiEnvironment), m_cursorControl(cursorControl), m_parameters(nullptr),
      m_meshCache(meshCache)
{
    if (driver)
        driver->setClearStencil(127);
    // The recording driver static-geometry compilation draws into.
    getBatchDriver();
    m_root = new CSceneManagerRootNode(this);
    m_root->setSceneManager(this);
    m_cullingEnabled = 1;
    // One reference covers both driver members, which start out equal; the destructor gives it
    // back through m_videoDriver alone.
    if (driver)
        driver->grab();
    if (cursorControl)
        cursorControl->grab();
    // The GUI environment is kept and passed on but not held: this platform has none.
    if (meshCache)
        meshCache->grab();
    else
        m_meshCache = new CMeshCache(driver);
    m_collisionManager = new CSceneCollisionManager(this, driver);
    // The built-in loader of resource files comes from the asset library when it is present.
    if (getDeviceHooks().createColladaMeshLoader)
        if (IMeshLoader* loader = getDeviceHooks().createColladaMeshLoader(this, fileSystem))
        {
            addExternalMeshLoader(loader);
            // addExternalMeshLoader has taken its own reference, so this gives up the one from
            // creation and leaves the manager as holder.
            loader->drop();
        }
    // The manager's registrations hold the default factories' only references.
    auto* nodeFactory = new CDefaultSceneNodeFactory(this, cursorControl, fileSystem);
    registerSceneNodeFactory(nodeFactory);
    nodeFactory->drop();
    auto* animatorFactory = new CDefaultSceneNodeAnimatorFactory(this, cursorControl);
    registerSceneNodeAnimatorFactory(animatorFactory);
    animatorFactory->drop();
    setShadowColor(ShadowColor);
}

// The order matters. Queued nodes are removed first, while the root, the camera and the driver are
// still there, and the driver goes last because the batch driver and the tree were built on it.
CSceneManager::~CSceneManager()
{
    clearDeletionList();
    // The particle kinds' shared billboard geometry lives in a library above this one.
    if (getDeviceHooks().deleteParticleSharedBuffers)
        getDeviceHooks().deleteParticleSharedBuffers();
    // From here on members are set to null once dropped. The tree is released further down, so a
    // node that asks for the cursor control, the mesh cache or the active camera during its own
    // destruction gets null instead of a dangling pointer.
    if (m_cursorControl)
        m_cursorControl->drop();
    m_cursorControl = nullptr;
    if (m_collisionManager)
        m_collisionManager->drop();
    m_collisionManager = nullptr;
    for (IMeshLoader* loader : m_meshLoaders)
        loader->drop();
    m_meshLoaders.clear();
    if (m_activeCamera)
        m_activeCamera->drop();
    m_activeCamera = nullptr;
    if (m_meshCache)
        m_meshCache->drop();
    m_meshCache = nullptr;
    for (ISceneNodeFactory* factory : m_nodeFactories)
        factory->drop();
    m_nodeFactories.clear();
    for (ISceneNodeAnimatorFactory* factory : m_animatorFactories)
        factory->drop();
    m_animatorFactories.clear();
    m_root->drop();
    m_root = nullptr;
    m_batchDriver.reset();
    // Targets hold textures of the driver: they go while it is surely alive.
    std::vector<boost::intrusive_ptr<IShadowReceiverTarget>>().swap(m_shadowReceiverTargets);
    if (m_videoDriver)
        m_videoDriver->drop();
    m_videoDriver = nullptr;
    // Just cleared, not dropped: drawInit makes a driver current without grabbing it.
    m_currentDriver = nullptr;
}

video::CBatchDriver* CSceneManager::getBatchDriver()
{
    // Made at construction with the device's compile-batch capacities (defaults without a
    // device); a manager without a video driver has none.
    if (!m_batchDriver && m_videoDriver)
    {
        // The capacities are read once, by the call that creates the batch driver; later calls
        // return the same object, which the manager keeps owning.
        const IDevice* device = m_videoDriver->getDevice();
        const SCreationParameters defaults;
        const SCreationParameters& parameters = device ? device->getCreationParameters() : defaults;
        m_batchDriver.reset(
            new video::CBatchDriver(parameters.BatchVertexSize, parameters.BatchIndexSize, m_videoDriver));
    }
    return m_batchDriver.get();
}

ISceneNode* CSceneManager::getRootSceneNode() const
{
    return m_root;
}

// Lookups.

ISceneNode* CSceneManager::getSceneNodeFromId(int id, ISceneNode* start)
{
    if (!start)
        start = m_root;
    // The node itself is tested before its children, so with duplicate ids the first one in
    // depth-first order wins: a grandchild under the first child is found before the second child.
    if (start->getID() == id)
        return start;
    for (auto it = start->getChildren().begin(); it != start->getChildren().end(); ++it)
        if (ISceneNode* found = getSceneNodeFromId(id, const_cast<ISceneNode*>(&*it)))
            return found;
    return nullptr;
}

ISceneNode* CSceneManager::getSceneNodeFromUID(const char* uid, ISceneNode* start)
{
    if (!start)
        start = m_root;
    // Unlike the other lookups, this one leaves the search to the start node's own method.
    return start->getSceneNodeFromUID(uid);
}

ISceneNode* CSceneManager::getSceneNodeFromName(const char* name, ISceneNode* start)
{
    if (!start)
        start = m_root;
    // The null test comes first because strcasecmp must not be given a null pointer; a null name
    // therefore matches nothing and the search ends with null.
    if (name && strcasecmp(start->getName(), name) == 0)
        return start;
    for (auto it = start->getChildren().begin(); it != start->getChildren().end(); ++it)
        if (ISceneNode* found = getSceneNodeFromName(name, const_cast<ISceneNode*>(&*it)))
            return found;
    return nullptr;
}

ISceneNode* CSceneManager::getSceneNodeFromType(E_SCENE_NODE_TYPE type, ISceneNode* start)
{
    if (!start)
        start = m_root;
    // With ESNT_ANY this returns the start node at once, without looking at its children.
    if (type == ESNT_ANY || start->getType() == type)
        return start;
    for (auto it = start->getChildren().begin(); it != start->getChildren().end(); ++it)
        if (ISceneNode* found = getSceneNodeFromType(type, const_cast<ISceneNode*>(&*it)))
            return found;
    return nullptr;
}

void CSceneManager::getSceneNodesFromType(E_SCENE_NODE_TYPE type, std::vector<ISceneNode*>& out,
                                          ISceneNode* start)
{
    if (!start)
        start = m_root;
    // For a root with children A and B, where A has a child A1, ESNT_ANY appends root, A, A1, B.
    // Since nothing is cleared, several calls can collect into one vector.
    if (type == ESNT_ANY || start->getType() == type)
        out.push_back(start);
    for (auto it = start->getChildren().begin(); it != start->getChildren().end(); ++it)
        getSceneNodesFromType(type, out, const_cast<ISceneNode*>(&*it));
}

// Frame steps other than the lists.

void CSceneManager::drawAll(ISceneNode* start)
{
    // Draws to the manager's own video driver and makes it current again, whatever driver an
    // earlier drawInit had chosen.
    drawInit(m_videoDriver);
    setupCamera();
    registerSceneNodes(start);
    drawShadowReceivers();
    renderLists(m_videoDriver);
    m_currentRenderPass = ESNRP_NONE;
    publishStatistics();
}

void CSceneManager::drawAll(const std::vector<ISceneNode*>& nodes)
{
    // Keeps the driver that is already current, so a caller can pick another one with drawInit
    // beforehand; the overload above would switch back.
    drawInit(m_currentDriver);
    setupCamera();
    registerSceneNodes(nodes);
    drawShadowReceivers();
    renderLists(m_currentDriver);
    m_currentRenderPass = ESNRP_NONE;
    publishStatistics();
}

void CSceneManager::drawInit(video::IVideoDriver* driver)
{
    m_currentDriver = driver;
    m_parameters.setAttribute("drawn", 0);
    // The parameter is read again at each drawInit, so a changed "Allow_ZWrite_On_Transparent"
    // takes effect with the next frame.
    if (driver)
        driver->setOption(video::EVDO_ALLOW_ZWRITE_ON_TRANSPARENT,
                          m_parameters.getBool("Allow_ZWrite_On_Transparent"));
}

void CSceneManager::setupCamera()
{
    // Without an active camera the position stays at the origin, and solid and transparent entries
    // then get their distances from there.
    m_cameraPosition = core::vector3d<float>(0.0f, 0.0f, 0.0f);
    if (m_activeCamera)
    {
        // The camera is registered directly, so it takes part even when the walk starts at a node
        // that is not above it. If the walk meets it again, registerNodeForRendering refuses the
        // second entry.
        m_activeCamera->onRegisterSceneNode();
        m_cameraPosition = m_activeCamera->getAbsolutePosition();
    }
}

void CSceneManager::registerSceneNodes(ISceneNode* start)
{
    registerWalk(start, [this](const ISceneNode* node) { return isCulled(node); });
}

void CSceneManager::registerSceneNodes(const std::vector<ISceneNode*>& nodes)
{
    // Each entry gets a walk of its own, so a node listed together with one of its ancestors can
    // be registered twice, and a null entry walks the whole tree.
    for (ISceneNode* node : nodes)
        registerSceneNodes(node);
}

void CSceneManager::update(float time, bool timeOnly)
{
    // The exact comparison works because a float holds −123456 without rounding. The value is
    // thereby reserved and cannot be used as a time step.
    if (time == TimerTimeMarker)
        m_accumulatedTime = static_cast<float>(os::Timer::getTime());
    else
        m_accumulatedTime += time;
    // The total may fall below zero (or beyond 32 bits): the nodes get it clamped, as the
    // converting instruction of the target saturates.
    unsigned int ms = 0;
    // Converting a float outside the unsigned range is undefined in C++, hence the tests before
    // the cast. The limit is 2^32 because a float cannot hold 4294967295 exactly. A total of −5
    // gives 0, 16.7 gives 16 and 5000000000 gives 0xFFFFFFFF.
    if (m_accumulatedTime >= 4294967296.0f)
        ms = 0xFFFFFFFFu;
    else if (m_accumulatedTime > 0.0f)
        ms = static_cast<unsigned int>(m_accumulatedTime);
    if (timeOnly)
        m_root->onUpdateTime(ms);
    else
        m_root->onAnimate(ms);
}

bool CSceneManager::postEventFromUser(const SEvent& event)
{
    return m_activeCamera ? m_activeCamera->onEvent(event) : false;
}

void CSceneManager::setActiveCamera(ICameraSceneNode* camera)
{
    if (camera == m_activeCamera)
        return;
    // The new camera is grabbed before the old one is dropped, so it survives even if the old
    // camera's release would have given up its last other reference.
    if (camera)
        camera->grab();
    if (m_activeCamera)
        m_activeCamera->drop();
    m_activeCamera = camera;
}

// Factories and loaders.

void CSceneManager::registerSceneNodeFactory(ISceneNodeFactory* factory)
{
    if (!factory)
        return;
    // One reference goes with one list entry, and the destructor drops once per entry, so
    // registering a factory twice stays balanced.
    factory->grab();
    m_nodeFactories.push_back(factory);
}

void CSceneManager::registerSceneNodeAnimatorFactory(ISceneNodeAnimatorFactory* factory)
{
    if (!factory)
        return;
    factory->grab();
    m_animatorFactories.push_back(factory);
}

void CSceneManager::addExternalMeshLoader(IMeshLoader* loader)
{
    if (!loader)
        return;
    loader->grab();
    m_meshLoaders.push_back(loader);
}

ISceneNode* CSceneManager::addSceneNode(const char* typeName, ISceneNode* parent)
{
    if (!parent)
        parent = m_root;
    // Newest first, so that a later factory takes over type names of an earlier one.
    for (auto it = m_nodeFactories.rbegin(); it != m_nodeFactories.rend(); ++it)
        if (ISceneNode* node = (*it)->addSceneNode(typeName, parent))
            return node;
    return nullptr;
}

const char* CSceneManager::getSceneNodeTypeName(E_SCENE_NODE_TYPE type) const
{
    // The constructor registers the default factory first, so it is asked last here and factories
    // added later take precedence.
    for (auto it = m_nodeFactories.rbegin(); it != m_nodeFactories.rend(); ++it)
        if (const char* name = (*it)->getCreateableSceneNodeTypeName(type))
            return name;
    return nullptr;
}

const char* CSceneManager::getAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const
{
    // The opposite order to the node factories: here the default animator factory is asked first,
    // and a later one answers just for types the earlier ones do not name.
    for (ISceneNodeAnimatorFactory* factory : m_animatorFactories)
        if (const char* name = factory->getCreateableSceneNodeAnimatorTypeName(type))
            return name;
    return nullptr;
}

// Deletion queue and other operations.

void CSceneManager::addToDeletionQueue(ISceneNode* node)
{
    if (!node)
        return;
    // The reference keeps the node alive until the queue is processed, even if its parent lets go
    // of it before then. A node queued twice is grabbed twice, which matches the two drops later.
    node->grab();
    m_deletionList.push_back(node);
}

void CSceneManager::clearDeletionList()
{
    // Taken out first: removing a node may queue others.
    std::vector<ISceneNode*> queued;
    // The swap leaves the member list empty, so the loop does not run over a vector that is
    // growing. Nodes queued meanwhile wait for the next call.
    queued.swap(m_deletionList);
    for (ISceneNode* node : queued)
    {
        // Removal must come before the drop: detaching may give up the parent's reference, and the
        // queue's own is what keeps the node valid until the next line.
        node->remove();
        node->drop();
    }
    std::vector<ISceneNode*>().swap(queued);
}

void CSceneManager::clear()
{
    // The root itself stays. The active camera is not reset here: if it was in the tree, the
    // manager's reference keeps it alive and active.
    m_root->removeAll();
    std::vector<boost::intrusive_ptr<IShadowReceiverTarget>>().swap(m_shadowReceiverTargets);
}

CSceneManager* CSceneManager::createNewSceneManager(bool cloneContent)
{
    // The mesh cache is shared by reference, so both managers find the same meshes. Ambient light,
    // shadow receivers and factories added later are not copied by this method.
    auto* manager =
        new CSceneManager(m_videoDriver, m_fileSystem, m_cursorControl, m_meshCache, m_guiEnvironment);
    if (cloneContent)
    {
        // The new root stays the new manager's own root node (its type and owner), takes this
        // root's members and clones of its subtree; the cloned nodes belong to the new manager.
        manager->m_root->cloneMembers(m_root);
        manager->m_root->setSceneManager(manager);
    }
    return manager;
}

void CSceneManager::setShadowColor(video::SColor colour)
{
    for (video::SColor& corner : m_shadowColors)
        corner = colour;
}

E_SCENE_NODE_RENDER_PASS CSceneManager::setSceneNodeRenderPass(E_SCENE_NODE_RENDER_PASS pass)
{
    const E_SCENE_NODE_RENDER_PASS previous = m_currentRenderPass;
    m_currentRenderPass = pass;
    return previous;
}

void CSceneManager::clearRenderEntryWindow()
{
    // A default entry has a null node, null render data and the value 0, which the two getters
    // then report.
    m_currentEntry = SCursorEntry();
    m_nextEntry = SCursorEntry();
}

ISceneNode* CSceneManager::getCurrentRenderedNode(void** renderData, int* value) const
{
    // The outputs are written even when there is no current node, so the caller gets null and 0
    // rather than old values.
    if (renderData)
        *renderData = m_currentEntry.RenderData;
    if (value)
        *value = m_currentEntry.Value;
    return m_currentEntry.Node;
}

ISceneNode* CSceneManager::getNextRenderedNode(void** renderData, int* value) const
{
    if (renderData)
        *renderData = m_nextEntry.RenderData;
    if (value)
        *value = m_nextEntry.Value;
    return m_nextEntry.Node;
}

// Attributes.

void CSceneManager::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addString("Name", m_root->getName());
    out->addInt("Id", m_root->getID());
    out->addColorf("AmbientLight", m_ambientLight);
}

void CSceneManager::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    m_root->setName(in->getString("Name"));
    m_root->setID(in->getInt("Id"));
    m_ambientLight = in->getColorf("AmbientLight");
    // The placement is not stored in the attributes, so the root goes back to the identity
    // transform: no offset, the quaternion (0, 0, 0, 1) and scale 1.
    m_root->setPosition(core::vector3d<float>(0.0f, 0.0f, 0.0f));
    m_root->setRotation(core::quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    m_root->setScale(core::vector3d<float>(1.0f, 1.0f, 1.0f));
    // The registration walk skips the children of an invisible or culled node, so a hidden or
    // culled root would take the whole scene out of the frame.
    m_root->setVisible(true);
    m_root->setAutomaticCulling(EAC_OFF);
    m_root->setIsDebugObject(false);
    // Comes after the setters, so that the absolute transform is computed from the reset values.
    m_root->updateAbsolutePosition(false);
}

// Has to run before the device asks for a scene manager. It fills three hooks and leaves the mesh
// loader and particle hooks as they are.
void installDeviceHooks()
{
    SDeviceHooks& hooks = getDeviceHooks();
    // The null mesh cache makes the new manager create its own. The caller receives the single
    // starting reference, which dropSceneManager later gives back.
    hooks.createSceneManager = [](video::IVideoDriver* driver,
                                  const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                  gui::ICursorControl* cursor, gui::IGUIEnvironment* gui) -> CSceneManager*
    { return new CSceneManager(driver, fileSystem, cursor, nullptr, gui); };
    hooks.dropSceneManager = [](CSceneManager* manager) { manager->drop(); };
    hooks.postEventToSceneManager = [](CSceneManager* manager, const SEvent& event)
    { return manager->postEventFromUser(event); };
}

} // namespace scene
} // namespace vitrel
