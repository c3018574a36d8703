/*
 * Collects what the nodes want drawn in a frame and draws it pass by pass.
 * registerNodeForRendering puts a node into the list of its pass; distances used for sorting are
 * fixed at that moment, so m_cameraPosition has to be current before nodes register. renderLists
 * then walks the lists in a fixed order, sorting those that need it, and drawList calls render on
 * the nodes while the manager's cursor holds the current and the next entry. Lists are emptied
 * after use. The culling tests stand apart: registration does not call them.
 */
#include "engine/core/heapsort.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/IShadowVolumeSceneNode.h"
#include "engine/scene/SceneManagerMaterialOrder.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <functional>

namespace vitrel
{
namespace scene
{

boost::intrusive_ptr<video::CMaterial> IShadowVolumeSceneNode::Material;
std::uint8_t IShadowVolumeSceneNode::TechniqueDraw = 0;

namespace
{

/// Registrations ("calls") and rejected registrations ("culled") since the last frame ended.
struct SStats
{
    // One pair of counters for the whole process: several scene managers add to the same numbers,
    // and publishing from one resets them for all.
    std::uint32_t Calls = 0;
    std::uint32_t Culled = 0;
} Stats;

float squaredDistance(const core::vector3d<float>& a, const core::vector3d<float>& b)
{
    // The root is left out, as it would not change the order: (0, 0, 0) and (3, 4, 0) give 25.
    // Whatever is compared with the result or added to it counts in squared units.
    const float x = a.X - b.X;
    const float y = a.Y - b.Y;
    const float z = a.Z - b.Z;
    return x * x + y * y + z * z;
}

/// Step 2 of the solid order: only for entries where a material is null. Null first, both null
/// by node address.
template <class Entry>
bool nullMaterialBefore(const Entry& a, const Entry& b)
{
    if (a.Material != b.Material)
        return std::less<const video::CMaterial*>()(a.Material.get(), b.Material.get());
    return std::less<const ISceneNode*>()(a.Node, b.Node);
}

template <class Entry>
int vertexCount(const Entry& e)
{
    return e.Node->getRenderVertexCount(e.RenderData);
}

} // namespace

// Entries and their orders.

bool CSceneManager::SRenderDataSortNodeEntry::operator<(const SRenderDataSortNodeEntry& other) const
{
    return std::less<const void*>()(RenderData, other.RenderData);
}

// INT_MAX stands for no layer given and takes the node's own, so INT_MAX itself cannot be
// requested as a layer.
CSceneManager::SDefaultNodeEntry::SDefaultNodeEntry(
    ISceneNode* node, const boost::intrusive_ptr<const video::CMaterial>& material, void* renderData,
    int renderingLayer)
    : Node(node), RenderData(renderData), Material(material),
      RenderingLayer(renderingLayer == INT_MAX ? node->getRenderingLayer() : renderingLayer)
{
}

// Higher layers come first. Null materials must be settled before compareMaterials, because both
// pointers are dereferenced for it.
bool CSceneManager::SDefaultNodeEntry::operator<(const SDefaultNodeEntry& other) const
{
    if (RenderingLayer != other.RenderingLayer)
        return RenderingLayer > other.RenderingLayer;
    if (!Material || !other.Material)
        return nullMaterialBefore(*this, other);
    const int order = detail::compareMaterials(*Material, *other.Material);
    if (order == 0)
        return vertexCount(*this) < vertexCount(other);
    return order < 0;
}

CSceneManager::SSolidNodeEntry::SSolidNodeEntry(ISceneNode* node, const core::vector3d<float>& cameraPosition,
                                                const boost::intrusive_ptr<const video::CMaterial>& material,
                                                void* renderData, const core::vector3d<float>* position,
                                                int renderingLayer)
    : Node(node), RenderData(renderData), Material(material),
      RenderingLayer(renderingLayer == INT_MAX ? node->getRenderingLayer() : renderingLayer)
{
    const core::vector3d<float> where =
        position ? *position : node->getAbsoluteTransformation().getTranslation();
    // The offset is added to a squared distance: a node 10 units away with an offset of 21 gets
    // 121 and sorts as if it were 11 units away. A negative offset brings it nearer.
    Distance = squaredDistance(cameraPosition, where) + node->getCameraOffset();
}

// Material ranks above distance, so entries whose materials compare equal stay together within a
// layer; inside such a group the nearer one is drawn first, 25 before 100.
bool CSceneManager::SSolidNodeEntry::operator<(const SSolidNodeEntry& other) const
{
    if (RenderingLayer != other.RenderingLayer)
        return RenderingLayer > other.RenderingLayer;
    if (!Material || !other.Material)
        return nullMaterialBefore(*this, other);
    const int order = detail::compareMaterials(*Material, *other.Material);
    if (order != 0)
        return order < 0;
    if (Distance != other.Distance)
        return Distance < other.Distance;
    return vertexCount(*this) < vertexCount(other);
}

// Distance ranks above material here, and the farther entry comes first, 100 before 25, because
// blending needs what lies behind to be drawn already. Material only decides at equal distance.
bool CSceneManager::STransparentNodeEntry::operator<(const STransparentNodeEntry& other) const
{
    if (RenderingLayer != other.RenderingLayer)
        return RenderingLayer > other.RenderingLayer;
    if (Distance != other.Distance)
        return Distance > other.Distance;
    if (!Material || !other.Material)
        return nullMaterialBefore(*this, other);
    const int order = detail::compareMaterials(*Material, *other.Material);
    if (order == 0)
        return vertexCount(*this) < vertexCount(other);
    return order < 0;
}

// Registration.

bool CSceneManager::registerNodeForRendering(ISceneNode* node,
                                             const boost::intrusive_ptr<video::CMaterial>& material,
                                             void* renderData, E_SCENE_NODE_RENDER_PASS pass,
                                             const core::vector3d<float>* position, int renderingLayer)
{
    ++Stats.Calls;
    switch (pass)
    {
    case ESNRP_CAMERA:
        // Only this pass rejects a node that is already listed; in the others a node may register
        // several times.
        for (const SUnsortedNodeEntry& entry : m_cameraList)
        {
            if (entry.Node == node)
            {
                ++Stats.Culled;
                return false;
            }
        }
        m_cameraList.push_back({node, renderData});
        return true;
    case ESNRP_LIGHT:
    {
        const core::vector3d<float> where = node->getAbsoluteTransformation().getTranslation();
        const double dx = static_cast<double>(m_cameraPosition.X) - where.X;
        const double dy = static_cast<double>(m_cameraPosition.Y) - where.Y;
        const double dz = static_cast<double>(m_cameraPosition.Z) - where.Z;
        const core::aabbox3d<float>& box = node->getBoundingBox();
        const double ex = static_cast<double>(box.MaxEdge.X) - box.MinEdge.X;
        const double ey = static_cast<double>(box.MaxEdge.Y) - box.MinEdge.Y;
        const double ez = static_cast<double>(box.MaxEdge.Z) - box.MinEdge.Z;
        SDistanceNodeEntry entry;
        entry.Node = node;
        entry.RenderData = renderData;
        // Half the squared box diagonal is taken off, so of two lights at the same place the
        // larger ranks nearer. With the light 10 units away and a box of 4 by 4 by 4 this is 100 -
        // 0.5 * 48 = 76; for a camera close to a big light the value can go negative.
        entry.Distance = (dx * dx + dy * dy + dz * dz) - 0.5 * (ex * ex + ey * ey + ez * ez);
        m_lightList.push_back(entry);
        return true;
    }
    case ESNRP_SKY_BOX:
        m_skyList.push_back({node, renderData});
        return true;
    case ESNRP_SHADOW:
        m_shadowList.push_back({node, renderData});
        return true;
    case ESNRP_RENDER_DATA_SORTED:
        m_renderDataList.push_back({node, renderData});
        return true;
    case ESNRP_SHADOW_CASTER:
        m_shadowCasterList.push_back({node, renderData});
        return true;
    case ESNRP_AUTOMATIC:
        // A null material cannot be asked about blending and counts as solid. m_forceSolid sends
        // blending entries to the solid list as well, here and for ESNRP_TRANSPARENT.
        if (material && !m_forceSolid && detail::blendsInFirstPass(*material))
            m_transparentList.emplace_back(node, m_cameraPosition, material, renderData, position,
                                           renderingLayer);
        else
            m_solidList.emplace_back(node, m_cameraPosition, material, renderData, position, renderingLayer);
        return true;
    case ESNRP_SOLID:
        m_solidList.emplace_back(node, m_cameraPosition, material, renderData, position, renderingLayer);
        return true;
    case ESNRP_TRANSPARENT:
        if (m_forceSolid)
            m_solidList.emplace_back(node, m_cameraPosition, material, renderData, position, renderingLayer);
        else
            m_transparentList.emplace_back(node, m_cameraPosition, material, renderData, position,
                                           renderingLayer);
        return true;
    default:
        ++Stats.Culled;
        return false;
    }
}

void CSceneManager::publishStatistics()
{
    m_parameters.setAttribute("calls", static_cast<int>(Stats.Calls));
    m_parameters.setAttribute("culled", static_cast<int>(Stats.Culled));
    Stats.Calls = 0;
    Stats.Culled = 0;
}

// ESNRP_AUTOMATIC has no list of its own and gives 0; its entries count as solid or transparent.
std::size_t CSceneManager::getRegisteredCount(E_SCENE_NODE_RENDER_PASS pass) const
{
    switch (pass)
    {
    case ESNRP_CAMERA:
        return m_cameraList.size();
    case ESNRP_LIGHT:
        return m_lightList.size();
    case ESNRP_SKY_BOX:
        return m_skyList.size();
    case ESNRP_SOLID:
        return m_solidList.size();
    case ESNRP_SHADOW:
        return m_shadowList.size();
    case ESNRP_RENDER_DATA_SORTED:
        return m_renderDataList.size();
    case ESNRP_SHADOW_CASTER:
        return m_shadowCasterList.size();
    case ESNRP_TRANSPARENT:
        return m_transparentList.size();
    default:
        return 0;
    }
}

// Drawing.

namespace
{

// Fallback for entries whose layer is not passed on. The overloads below must stay above drawList:
// lookup by argument type does not search the unnamed namespace, so one declared later would be
// missed and this template silently used instead.
template <class Entry>
int cursorValue(const Entry&)
{
    return 0;
}
int cursorValue(const CSceneManager::SSolidNodeEntry& entry)
{
    return entry.RenderingLayer;
}
int cursorValue(const CSceneManager::STransparentNodeEntry& entry)
{
    return entry.RenderingLayer;
}

} // namespace

template <class Entry>
void CSceneManager::drawList(std::vector<Entry>& list, E_SCENE_NODE_RENDER_PASS pass)
{
    m_currentRenderPass = pass;
    // Taken before the marker is added. Entries that a node registers in this same list while it
    // draws lie beyond count, are not drawn and go with the clear at the end.
    const std::size_t count = list.size();
    // The end marker: the entry after the last is a null node.
    list.emplace_back();
    for (std::size_t i = 0; i < count; ++i)
    {
        const Entry& entry = list[i];
        const Entry& next = list[i + 1];
        m_currentEntry = {entry.Node, entry.RenderData, cursorValue(entry)};
        m_nextEntry = {next.Node, next.RenderData, cursorValue(next)};
        // render may grow the list and so move its storage; entry and next must not be used after
        // this call.
        entry.Node->render(entry.RenderData);
    }
    m_currentEntry = SCursorEntry();
    m_nextEntry = SCursorEntry();
    list.clear();
}

void CSceneManager::drawLights(video::IVideoDriver* driver)
{
    if (m_zor_DisableLight)
    {
        // Light nodes still register while lights are off; the list must not grow every frame.
        m_lightList.clear();
        return;
    }
    // The driver's lights from the previous frame go first, so that they do not take up room meant
    // for this frame's.
    driver->deleteAllDynamicLights();
    if (video::CGlobalMaterialParameterManager* globals = driver->getGlobalMaterialParameterManager())
        globals->setParameter(driver->getSceneAmbientLightID(), 0, m_ambientLight);
    if (m_lightList.size() > 1)
        core::heapsort(m_lightList.data(), static_cast<int>(m_lightList.size()));
    // Sorted first, then cut: with 12 lights and room for 8 the last 4 in sort order are left out.
    if (m_lightList.size() > driver->getDynamicLightCapacity())
        m_lightList.resize(driver->getDynamicLightCapacity());
    drawList(m_lightList, ESNRP_LIGHT);
    // Swapping with an empty vector also gives up the storage, which clear alone would keep.
    std::vector<SDistanceNodeEntry>().swap(m_lightList);
}

void CSceneManager::drawShadowVolumes(video::IVideoDriver* driver)
{
    // Has to be noted now, because drawList leaves the list empty.
    const bool any = !m_shadowList.empty();
    // Colour writing is off while the volumes draw, so they leave no picture of their own; it must
    // be on again before the quad, which would otherwise be invisible.
    driver->setColorMask(false, false, false, false);
    if (m_shadowList.size() > 1)
        core::heapsort(m_shadowList.data(), static_cast<int>(m_shadowList.size()));
    drawList(m_shadowList, ESNRP_SHADOW);
    driver->setColorMask(true, true, true, true);
    const boost::intrusive_ptr<video::CMaterial>& material = IShadowVolumeSceneNode::Material;
    // Without the shared material there is nothing to draw the quad with.
    if (any && material)
    {
        material->getState().BaseTechnique = IShadowVolumeSceneNode::TechniqueDraw;
        driver->setMaterial(material, material->getTechnique(), nullptr);
        driver->drawFullScreenQuad(m_shadowColors);
    }
}

// The order matters: cameras and lights come before the objects that depend on them, solid entries
// before the shadow volumes that fall on them, and transparent entries last, to blend over what is
// there. Without a driver the lights are discarded, while shadow entries are still rendered, but
// without colour mask or quad.
void CSceneManager::renderLists(video::IVideoDriver* driver)
{
    drawList(m_cameraList, ESNRP_CAMERA);
    if (driver)
        drawLights(driver);
    else
        m_lightList.clear();
    drawList(m_skyList, ESNRP_SKY_BOX);
    if (m_solidList.size() > 1)
        core::heapsort(m_solidList.data(), static_cast<int>(m_solidList.size()));
    drawList(m_solidList, ESNRP_SOLID);
    if (driver)
        drawShadowVolumes(driver);
    else
        drawList(m_shadowList, ESNRP_SHADOW);
    if (m_renderDataList.size() > 1)
        core::heapsort(m_renderDataList.data(), static_cast<int>(m_renderDataList.size()));
    drawList(m_renderDataList, ESNRP_RENDER_DATA_SORTED);
    if (m_transparentList.size() > 1)
        core::heapsort(m_transparentList.data(), static_cast<int>(m_transparentList.size()));
    drawList(m_transparentList, ESNRP_TRANSPARENT);
    // Waits until the last list is drawn, so nothing it releases is still needed by a drawList
    // call.
    clearDeletionList();
    // Casters that no shadow-receiver step consumed this frame are not kept for the next.
    m_shadowCasterList.clear();
}

// Culling.

namespace
{

bool cullBox(const SViewFrustum& frustum, const core::aabbox3d<float>& box, std::int32_t culling)
{
    switch (culling)
    {
    case EAC_BOX:
        return frustum.missesBoundingBox(box);
    case EAC_FRUSTUM_BOX:
        if (frustum.missesBoundingBox(box))
            return true;
        // A box wholly outside a single plane cannot be visible. One beyond a corner of the
        // frustum may be outside no single plane and is then kept, which costs a needless draw but
        // loses nothing visible.
        for (int plane = 0; plane < SViewFrustum::VF_PLANE_COUNT; ++plane)
            if (frustum.isOutside(box, plane))
                return true;
        return false;
    case EAC_FRUSTUM_BOX_3:
        return !frustum.intersects3(box);
    default:
        return false;
    }
}

} // namespace

bool CSceneManager::isCulled(const ISceneNode* node) const
{
    // Without an active camera nothing is culled. m_cullingEnabled is honoured only here; the
    // overload that takes a box tests it whatever the switch says.
    if (!m_cullingEnabled || !m_activeCamera)
        return false;
    const E_CULLING_TYPE culling = node->getAutomaticCulling();
    // Types without a test need no box.
    if (culling != EAC_BOX && culling != EAC_FRUSTUM_BOX && culling != EAC_FRUSTUM_BOX_3)
        return false;
    return cullBox(*m_activeCamera->getViewFrustum(), node->getTransformedBoundingBox(), culling);
}

bool CSceneManager::isCulled(const core::aabbox3d<float>& box, E_CULLING_TYPE culling) const
{
    if (!m_activeCamera)
        return false;
    return cullBox(*m_activeCamera->getViewFrustum(), box, culling);
}

} // namespace scene
} // namespace vitrel
