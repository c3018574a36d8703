/*
 * Draws a frame in two parts: the engine's lists, then a refraction pass held back until the post
 * effects are done. In a level, drawAll sets up the camera, walks the scene with isCulled as its
 * filter, draws the lists through renderLists, which first thins out the lights, and ends in
 * drawAllRefraction. Each refraction entry holds a node reference taken at registration, and
 * releaseRefractionLists gives it back, so code that empties those lists must go through it.
 * Culling relies on a frustum list that is set from outside and may be null.
 */
#include "game/fx/CVeshSceneManager.h"

#include "engine/collada/CCameraSceneNode.h"
#include "engine/core/heapsort.h"
#include "engine/scene/CSceneManagerRegisterWalk.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/CCustomSceneNodeFactory.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/PostEffects.h"
#include "game/level/CLevel.h"
#include "game/level/CZonesManager.h"

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>

using namespace vitrel;
using namespace vitrel::scene;

CVeshSceneManager* g_sceneManager = nullptr;

namespace
{

/// Registrations this manager took for its refraction lists ("calls") and, as the level frame
/// publishes them, "culled"; both zeroed by each level frame.
struct SStats
{
    std::uint32_t Calls = 0;
    std::uint32_t Culled = 0;
} Stats;

/// True when `box` passes the culling test of `culling` against one frustum.
bool acceptedBy(const SViewFrustum& frustum, const core::aabbox3d<float>& box, E_CULLING_TYPE culling)
{
    // Applies to every culling type. EAC_BOX has no case of its own below, so for it this is the
    // whole test.
    if (frustum.missesBoundingBox(box))
        return false;
    switch (culling)
    {
    case EAC_FRUSTUM_BOX:
        for (int plane = 0; plane < SViewFrustum::VF_PLANE_COUNT; ++plane)
            if (frustum.isOutside(box, plane))
                return false;
        return true;
    // Only the left, right and far planes count here; a box that lies outside just one of the
    // other planes is kept if it passed the first test.
    case EAC_FRUSTUM_BOX_3:
        return !frustum.isOutside(box, SViewFrustum::VF_LEFT_PLANE) &&
               !frustum.isOutside(box, SViewFrustum::VF_RIGHT_PLANE) &&
               !frustum.isOutside(box, SViewFrustum::VF_FAR_PLANE);
    default:
        return true;
    }
}

} // namespace

CVeshSceneManager::CVeshSceneManager(video::IVideoDriver* driver,
                                     const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                     gui::ICursorControl* cursorControl, IMeshCache* meshCache,
                                     gui::IGUIEnvironment* guiEnvironment)
    : CSceneManager(driver, fileSystem, cursorControl, meshCache, guiEnvironment)
{
    m_globalRoot = new CGlobalRootSceneNode(0);
    m_globalRoot->setName("GlobalRoot");
    getRootSceneNode()->addChild(m_globalRoot);
    auto* factory = new CCustomSceneNodeFactory(this, cursorControl, fileSystem);
    registerSceneNodeFactory(factory);
    // Gives up the creator's reference, which leaves the factory to its registration.
    factory->drop();
}

CVeshSceneManager::~CVeshSceneManager()
{
    // Clears the global only if it still points here, so destroying an older manager does not
    // unset a newer one.
    if (g_sceneManager == this)
        g_sceneManager = nullptr;
    m_globalRoot->drop();
    m_globalRoot = nullptr;
    // The node references must be dropped while the entries still exist; the swaps after it then
    // free the storage, which a plain clear would keep.
    releaseRefractionLists();
    std::vector<SSolidNodeEntry>().swap(m_refractionSolid);
    std::vector<SDefaultNodeEntry>().swap(m_refractionTransparent);
}

bool CVeshSceneManager::registerNodeForRendering(ISceneNode* node,
                                                 const boost::intrusive_ptr<video::CMaterial>& material,
                                                 void* renderData, E_SCENE_NODE_RENDER_PASS pass,
                                                 const core::vector3d<float>* position, int renderingLayer)
{
    // The test reads the node's own layer, not the renderingLayer argument, which is merely stored
    // in the entry. A refraction node that registers for some other pass still goes to the engine.
    if (!node || node->getRenderingLayer() != REFRACTION_LAYER ||
        (pass != ESNRP_AUTOMATIC && pass != ESNRP_SOLID && pass != ESNRP_TRANSPARENT))
        return CSceneManager::registerNodeForRendering(node, material, renderData, pass, position,
                                                       renderingLayer);
    const bool solid = pass == ESNRP_SOLID || (pass == ESNRP_AUTOMATIC && isForceSolid());
    // Solid entries are built with the camera position and the optional node position; transparent
    // entries take neither.
    if (solid)
        m_refractionSolid.emplace_back(node, getCameraPosition(), material, renderData, position,
                                       renderingLayer);
    else
        m_refractionTransparent.emplace_back(node, material, renderData, renderingLayer);
    // Held until the refraction pass: the engine's lists empty the deletion queue before it.
    node->grab();
    ++Stats.Calls;
    ++Stats.Culled;
    return true;
}

bool CVeshSceneManager::isCulled(const ISceneNode* node) const
{
    if (!isCullingEnabled())
        return false;
    // A node with a culling type other than these three is never culled, whatever the frustums
    // say.
    const E_CULLING_TYPE culling = node->getAutomaticCulling();
    if (culling != EAC_BOX && culling != EAC_FRUSTUM_BOX && culling != EAC_FRUSTUM_BOX_3)
        return false;
    if (!m_currentFrustums)
    {
        // Without a frustum list the active camera's frustum decides, and without a camera nothing
        // is culled.
        ICameraSceneNode* camera = getActiveCamera();
        return camera && !camera->getViewFrustum()->intersects3(node->getTransformedBoundingBox());
    }
    const core::aabbox3d<float>& box = node->getTransformedBoundingBox();
    // One accepting frustum is enough to keep the node. An empty list, unlike a null one, culls
    // each node that gets this far.
    for (const SViewFrustum& frustum : *m_currentFrustums)
        if (acceptedBy(frustum, box, culling))
            return false;
    return true;
}

void CVeshSceneManager::registerSceneNodes(ISceneNode* start)
{
    registerWalk(start, [this](const ISceneNode* node) { return isCulled(node); });
}

void CVeshSceneManager::setupCamera()
{
    // The engine's step goes first, so the zones are updated from the camera as it stands for this
    // frame. drawAll registers the nodes only afterwards.
    CSceneManager::setupCamera();
    ICameraSceneNode* camera = getActiveCamera();
    if (camera && CZonesManager::Singleton)
        CZonesManager::Singleton->UpdateVisibility(camera->getViewFrustum());
}

void CVeshSceneManager::filterLights()
{
    std::vector<SDistanceNodeEntry>& lights = getLightList();
    if (m_zor_DisableLight)
    {
        std::vector<SDistanceNodeEntry>().swap(lights);
        return;
    }
    if (lights.size() < 2)
        return;
    // The first loop gathers the largest and smallest static distance and the smallest distance of
    // all lights. Example: static lights at 9 and 4, dynamic ones at 1 and 25 give maxD 9,
    // nearestD 4 and minAll 1.
    float maxD = -1.0f;
    float nearestD = FLT_MAX;
    float minAll = FLT_MAX;
    ISceneNode* nearest = nullptr;
    for (const SDistanceNodeEntry& entry : lights)
    {
        const float distance = static_cast<float>(entry.Distance);
        if (distance < minAll)
            minAll = distance;
        if (entry.Node->getRenderingLayer() == DYNAMIC_LIGHT_LAYER)
            continue;
        if (distance > maxD)
            maxD = distance;
        // The strict comparison lets the first of several equally near lights win.
        if (distance < nearestD)
        {
            nearestD = distance;
            nearest = entry.Node;
        }
    }
    // Moves the dynamic lights behind the static ones while keeping their order. In the example
    // the shift is 10, so the result is 4, 11, 35. A negative minimum is added on top: with minAll
    // -3 the shift is 13 and that light lands at 10, still past 9. With no static light maxD stays
    // -1 and the shift is 0 for non-negative distances.
    const float shift = (maxD + 1.0f) - (minAll < 0.0f ? minAll : 0.0f);
    // Lets a single entry of the nearest light through, even if its node is listed more than once.
    bool nearestKept = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lights.size(); ++i)
    {
        SDistanceNodeEntry entry = lights[i];
        if (entry.Node->getRenderingLayer() == DYNAMIC_LIGHT_LAYER)
            entry.Distance += shift;
        else if (entry.Node == nearest && !nearestKept)
            nearestKept = true;
        else
            continue;
        // Compacts in place; kept never runs ahead of i, so no unread entry is overwritten.
        lights[kept++] = entry;
    }
    lights.resize(kept);
    core::heapsort(lights.data(), static_cast<int>(lights.size()));
}

void CVeshSceneManager::renderLists(video::IVideoDriver* driver)
{
    // Has to run after registration has filled the light list and before the engine uses it.
    filterLights();
    CSceneManager::renderLists(driver);
}

void CVeshSceneManager::clear()
{
    m_globalRoot->removeAll();
    // The engine's clear detaches the global root with everything else; it comes straight back.
    m_globalRoot->grab();
    CSceneManager::clear();
    getRootSceneNode()->addChild(m_globalRoot);
    m_globalRoot->drop();
    std::vector<SUnsortedNodeEntry>().swap(getCameraList());
    // The zone nodes whose frustum lists culling may still point at are gone.
    m_currentFrustums = nullptr;
    // Registrations made outside a level frame (a compile) wait in the refraction lists for the
    // next one; their nodes are gone from the scene now.
    releaseRefractionLists();
}

void CVeshSceneManager::drawAll(ISceneNode* start)
{
    CLevel* level = CLevel::GetLevel();
    if (!level)
    {
        CSceneManager::drawAll(start);
        // The engine's frame has no refraction pass: what registered for it is dropped rather than
        // kept, unbounded, for a later level frame that may find the nodes gone.
        drawAllRefraction(false);
        return;
    }
    drawInit(getVideoDriver());
    setupCamera();
    registerSceneNodes(start);
    PostEffects* effects = level->GetPostEffects();
    const int active = effects ? effects->GetActiveEffect() : -1;
    // Refraction is drawn with no effect object, with no active effect, or with one of the three
    // effects named here. Under another effect the entries are still released, just not drawn.
    const bool drawRefraction = hasRefractionObjects() &&
                                (active == -1 || active == PostEffects::EPE_NULL ||
                                 active == PostEffects::EPE_PHOTO || active == PostEffects::EPE_RADIAL_BLUR);
    if (effects)
        effects->PreDraw();
    // Skipping the scene leaves out only the lists and the collision display; PostDraw and the
    // refraction step still run.
    if (!effects || !effects->SkipDraw())
    {
        renderLists(getVideoDriver());
        level->RenderActiveCollisions();
    }
    setSceneNodeRenderPass(ESNRP_NONE);
    // Published before the reset. Refraction registrations made between level frames are counted
    // in the next one.
    getParameters()->setAttribute("calls", static_cast<int>(Stats.Calls));
    getParameters()->setAttribute("culled", static_cast<int>(Stats.Culled));
    Stats.Calls = 0;
    Stats.Culled = 0;
    if (effects)
        effects->PostDraw(false);
    // Called even when the flag is false, because this call also releases the node references and
    // empties the camera list.
    drawAllRefraction(drawRefraction);
}

bool CVeshSceneManager::hasRefractionObjects() const
{
    return !m_refractionSolid.empty() || !m_refractionTransparent.empty();
}

template <class Entry>
void CVeshSceneManager::drawRefractionList(std::vector<Entry>& list, E_SCENE_NODE_RENDER_PASS pass)
{
    // The count is taken before the marker is added, so the marker is never rendered but always
    // gives the last entry a valid successor. The references into the list are taken after the
    // marker is added, as growth may move the storage. For the same reason a render call here must
    // not register into this list.
    setSceneNodeRenderPass(pass);
    const std::size_t count = list.size();
    // The end marker: the entry after the last is a null node.
    list.emplace_back();
    for (std::size_t i = 0; i < count; ++i)
    {
        const Entry& entry = list[i];
        const Entry& next = list[i + 1];
        setRenderEntryWindow({entry.Node, entry.RenderData, entry.RenderingLayer},
                             {next.Node, next.RenderData, next.RenderingLayer});
        entry.Node->render(entry.RenderData);
    }
    clearRenderEntryWindow();
    list.pop_back();
}

void CVeshSceneManager::drawAllRefraction(bool draw)
{
    if (draw)
    {
        ICameraSceneNode* camera = getActiveCamera();
        if (hasRefractionObjects() && camera)
        {
            // The camera registers again to refill the camera list, and is then rendered ahead of
            // the refraction nodes.
            camera->onRegisterSceneNode();
            setSceneNodeRenderPass(ESNRP_CAMERA);
            std::vector<SUnsortedNodeEntry>& cameras = getCameraList();
            for (std::size_t i = 0; i < cameras.size(); ++i)
            {
                const SUnsortedNodeEntry& entry = cameras[i];
                // A copy, because the last camera has no successor in the list and gets a default
                // entry as its end marker.
                const SUnsortedNodeEntry next =
                    i + 1 < cameras.size() ? cameras[i + 1] : SUnsortedNodeEntry();
                setRenderEntryWindow({entry.Node, entry.RenderData, 0}, {next.Node, next.RenderData, 0});
                entry.Node->render(entry.RenderData);
            }
            clearRenderEntryWindow();
            cameras.clear();
        }
        // Solid entries are sorted and drawn before the transparent ones.
        if (!m_refractionSolid.empty())
        {
            core::heapsort(m_refractionSolid.data(), static_cast<int>(m_refractionSolid.size()));
            drawRefractionList(m_refractionSolid, ESNRP_SOLID);
        }
        if (!m_refractionTransparent.empty())
        {
            core::heapsort(m_refractionTransparent.data(), static_cast<int>(m_refractionTransparent.size()));
            // Drawn as solid, as the refraction shaders expect.
            drawRefractionList(m_refractionTransparent, ESNRP_SOLID);
        }
    }
    getCameraList().clear();
    releaseRefractionLists();
}

void CVeshSceneManager::releaseRefractionLists()
{
    // One drop per entry matches one grab per registration, so a node registered twice is dropped
    // twice. The drops come before the clears, which would lose the pointers.
    for (const SSolidNodeEntry& entry : m_refractionSolid)
        entry.Node->drop();
    for (const SDefaultNodeEntry& entry : m_refractionTransparent)
        entry.Node->drop();
    m_refractionSolid.clear();
    m_refractionTransparent.clear();
}

void CVeshSceneManager::switchToCinematicCamera(collada::CCameraSceneNode* camera)
{
    setActiveCamera(camera);
    // The null check guards only the name comparison; a null camera is still passed on as the
    // active one and the flag is still set.
    if (camera && std::strcmp(camera->getUID(), "Camera_shot01-camera") == 0)
        camera->setNearValue(50.0f);
    m_cinematicCameraActive = true;
}

void CVeshSceneManager::switchToNormalCamera()
{
    CLevel* level = CLevel::GetLevel();
    // Without a level or a game camera the active camera stays as it is, yet the cinematic flag is
    // cleared all the same.
    if (CGameCamera* camera = level ? level->GetGameCamera() : nullptr)
    {
        camera->ActivateFromCurrentCamera();
        if (ISceneNode* node = camera->GetSceneNode())
            node->setVisible(true);
    }
    m_cinematicCameraActive = false;
}
