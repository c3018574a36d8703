/*
 * Fills a game object from its mesh and cover records. A mesh record takes one of two routes: a
 * non-empty batch id text yields ids and no scene, while an empty one has the installed
 * constructor build a scene node, from which the materials and LOD nodes are then set up. Cover
 * points are placed with the object's current position, rotation and scale, so these must be set
 * before the cover record is applied.
 */
#include "engine/core/matrix4.h"
#include "engine/scene/ISceneNode.h"
#include "game/objects/CComponentBuiltinCover.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CGameObject.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

CGameObject::SceneConstructor g_sceneConstructor = nullptr;

} // namespace

void CGameObject::SetSceneConstructor(SceneConstructor constructor)
{
    g_sceneConstructor = constructor;
}

CGameObject::SceneConstructor CGameObject::GetSceneConstructor()
{
    return g_sceneConstructor;
}

void CGameObject::InitComponentMesh(CComponentMesh* record)
{
    if (record == nullptr)
        return;
    m_meshFile = record->m_meshFile;
    if (!record->m_batchIds.empty())
    {
        m_batchIds.clear();
        const vitrel::core::stringc& text = record->m_batchIds;
        std::size_t start = 0;
        // Each id is followed by ", "; text after the last separator is not an id.
        for (std::size_t separator = text.find(", ", start); separator != vitrel::core::stringc::npos;
             separator = text.find(", ", start))
        {
            // With "12, 7, " the separators at 2 and 5 give the ids 12 and 7; with "12, 7" only 12
            // is kept.
            const std::string number(text.data() + start, separator - start);
            m_batchIds.push_back(static_cast<std::int32_t>(std::strtol(number.c_str(), nullptr, 10)));
            start = separator + 2;
        }
        m_batched = !m_batchIds.empty();
        return;
    }
    if (m_meshFile.empty() || g_sceneConstructor == nullptr)
        return;
    vitrel::scene::ISceneNode* node = g_sceneConstructor(m_meshFile.c_str());
    // Nothing of the old scene has been touched yet, so a failed construction leaves the object
    // with the node it had.
    if (node == nullptr)
        return;
    if (m_sceneNode != nullptr)
    {
        // The materials and nodes kept from the old scene go with it.
        ReleaseMaterials();
        m_sceneNode->remove();
        m_sceneNode->drop();
        m_sceneNode = nullptr;
    }
    node->removeAnimators();
    SetNode(node);
    m_materials.clear();
    m_materialFeatures = 0;
    if (record->m_scrolling)
        m_materialFeatures |= EMF_SCROLLING;
    if (record->m_fadeIn)
        m_materialFeatures |= EMF_FADE_IN;
    else if (record->m_fadeOut)
        m_materialFeatures |= EMF_FADE_OUT;
    // Fades exclude the point light, and fade-in wins over fade-out: a record with all three flags
    // set gets only EMF_FADE_IN from them.
    if (record->m_pointLight && !record->m_fadeIn && !record->m_fadeOut)
        m_materialFeatures |= EMF_POINT_LIGHT;
    if (m_materialFeatures != 0)
        InitMaterials(node);
    if (record->m_screenTexture)
    {
        // Added after the InitMaterials test, so a screen texture alone does not trigger that
        // call.
        m_materialFeatures |= EMF_SCREEN_TEXTURE;
        BindParamsFromRTT(node);
    }
    m_lodNodes.clear();
    for (int n = 0;; ++n)
    {
        char uid[32];
        // Names run "lod_00-node", "lod_01-node" and so on; the first missing number ends the
        // search, so nodes 00, 01 and 03 give two entries.
        std::snprintf(uid, sizeof uid, "lod_%02d-node", n);
        vitrel::scene::ISceneNode* lod = node->getSceneNodeFromUID(uid);
        if (lod == nullptr)
            break;
        m_lodNodes.push_back(lod);
    }
}

void CGameObject::InitComponentCover(CComponentBuiltinCover* record)
{
    if (record == nullptr || record->m_coverPoints.empty())
        return;
    vitrel::core::CMatrix4<float> rotation;
    rotation.setRotationDegrees(m_rotation);
    // The placement: the rotation with axis j scaled by scale component j, then the position.
    vitrel::core::CMatrix4<float> placement = rotation;
    const float scale[3] = {m_scale.X, m_scale.Y, m_scale.Z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // Axis 1 covers M[4], M[5] and M[6]; the fourth element of each group is left alone.
        for (int element = 0; element < 3; ++element)
            placement.M[4 * axis + element] *= scale[axis];
    }
    placement.setTranslation(m_position);
    placement.setIdentityFlag(false);
    for (const CContainerCoverPoint& element : record->m_coverPoints)
    {
        CCoverPoint* coverPoint = new CCoverPoint(this);
        // Both matrices are passed because `rotation` is still free of scale and position.
        coverPoint->InitFrom(&element, placement, rotation);
        m_coverPoints.push_back(coverPoint);
    }
}
