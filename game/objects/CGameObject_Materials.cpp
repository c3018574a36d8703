/*
 * Finds the materials on the Collada mesh nodes of an object's scene tree and drives them in two
 * separate ways. InitMaterials registers those with shader inputs for the enabled features, and
 * UpdateMaterialParams then writes light, scrolling and fade values to them. The material sets
 * work apart from that list: the first added set makes CollectNodesWithMaterial record the
 * installed materials as set 0, and SwitchMaterials installs one set on the recorded buffers.
 * InitMaterials may put clones on the meshes, so set 0 holds those clones only if it ran before
 * the collection. ReleaseMaterials empties both stores.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ESceneNodeTypes.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/IMeshSceneNode.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/ITexture.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IActorsCollision.h"
#include "game/objects/IComponent.h"
#include "game/objects/ILevelServices.h"

#include <cmath>

using vitrel::os::Printer;
using vitrel::scene::ISceneNode;

namespace
{

// Stands for "the shader has no such input"; each parameter write in this code is skipped when a
// lookup gives this value.
constexpr std::uint16_t kNoParameter = 0xFFFF;

/// The rendering layer of a node whose materials read the post-effect screen texture.
constexpr int kScreenTextureLayer = 10000;

/// The mesh of a Collada mesh node ("daem", "daes" or "daeM"); null for any other node.
boost::intrusive_ptr<vitrel::scene::IMesh> ColladaMeshOf(ISceneNode* node)
{
    using vitrel::scene::makeSceneNodeTypeCode;
    // The type code is tested before the cast, so a mesh node of another kind is left out even
    // though it would cast to IMeshSceneNode.
    const std::uint32_t type = node->getType();
    if (type != makeSceneNodeTypeCode('d', 'a', 'e', 'm') &&
        type != makeSceneNodeTypeCode('d', 'a', 'e', 's') &&
        type != makeSceneNodeTypeCode('d', 'a', 'e', 'M'))
        return nullptr;
    auto* meshNode = dynamic_cast<vitrel::scene::IMeshSceneNode*>(node);
    return meshNode ? meshNode->getMesh() : nullptr;
}

/// Calls `visit(node, mesh)` for every Collada mesh node of the tree: the node, then its children
/// depth first.
template <class Visit>
void ForEachColladaMeshNode(ISceneNode* node, const Visit& visit)
{
    if (node == nullptr)
        return;
    // The pointer holds a reference to the mesh for the whole visit, as the visitor itself only
    // receives a plain reference.
    if (const boost::intrusive_ptr<vitrel::scene::IMesh> mesh = ColladaMeshOf(node))
        visit(node, *mesh);
    // The child list hands out const nodes, but visitors change layers and materials, hence the
    // cast.
    for (const ISceneNode& child : node->getChildren())
        ForEachColladaMeshNode(const_cast<ISceneNode*>(&child), visit);
}

std::uint16_t ParameterOf(const vitrel::video::CMaterial* material, const char* name)
{
    // A null material and one without a renderer both answer kNoParameter, so callers may pass an
    // unchecked pointer and need only test the id before they use the material.
    if (material == nullptr || !material->getMaterialRenderer())
        return kNoParameter;
    return material->getMaterialRenderer()->getParameterID(name);
}

bool HasParameter(const vitrel::video::CMaterial* material, const char* name)
{
    return ParameterOf(material, name) != kNoParameter;
}

/// A map binding the streams of `buffer` to the shader inputs of `material`'s renderer (empty
/// slots without a buffer).
CGameObject::AttributeMapPtr AttributeMapFor(const vitrel::video::CMaterial& material,
                                             const boost::intrusive_ptr<vitrel::scene::CMeshBuffer>& buffer)
{
    if (buffer && buffer->getVertexStreams())
        return vitrel::video::CMaterialVertexAttributeMap::allocate(material.getMaterialRenderer(),
                                                                    buffer->getVertexStreams());
    return vitrel::video::CMaterialVertexAttributeMap::allocate(material.getMaterialRenderer());
}

/// The active camera of the scene manager that `node` belongs to, or null.
const vitrel::scene::ICameraSceneNode* ActiveCameraOf(const ISceneNode* node)
{
    vitrel::scene::CSceneManager* manager = node ? node->getSceneManager() : nullptr;
    return manager ? manager->getActiveCamera() : nullptr;
}

/// The fade value for the distance `s` along a node's axis between the level's fade distances.
float FadeFactor(bool fadeIn, float s, float fadeNear, float fadeFar)
{
    // With fade distances 100 and 300 and s = 150, fading in gives 50 / 200 = 0.25 and fading out
    // 150 / 200 = 0.75. If both distances are equal, neither division is reached and the result is
    // a hard step between 0 and 1.
    if (fadeIn)
    {
        if (s <= fadeNear)
            return 0.0f;
        return s < fadeFar ? (s - fadeNear) / (fadeFar - fadeNear) : 1.0f;
    }
    if (s > fadeFar)
        return 0.0f;
    return s > fadeNear ? (fadeFar - s) / (fadeFar - fadeNear) : 1.0f;
}

} // namespace

float CGameObject::GetHeight() const
{
    // The cast gives null for a missing component as well as for one without the collision
    // interface, and both count as height 0.
    const auto* collision = dynamic_cast<const IActorsCollision*>(m_actorsCollisionComponent);
    return collision ? collision->GetHeight() : 0.0f;
}

float CGameObject::GetRadius() const
{
    const auto* collision = dynamic_cast<const IActorsCollision*>(m_actorsCollisionComponent);
    return collision ? collision->GetRadius() : 0.0f;
}

// A buffer's material takes the first branch that fits: fading, then scrolling, then point light.
// One entry is enough for several features, because UpdateMaterialParams tests each feature again
// for every entry. The list should be empty at the start, since a fading material left from an
// earlier call would count as shared and be cloned.
void CGameObject::InitMaterials(ISceneNode* node)
{
    const std::int32_t features = m_materialFeatures;
    ForEachColladaMeshNode(
        node,
        [&](ISceneNode* meshNode, vitrel::scene::IMesh& mesh)
        {
            for (std::uint32_t i = 0; i < mesh.getMeshBufferCount(); ++i)
            {
                const MaterialPtr material = mesh.getMaterial(i);
                if (!material)
                    continue;
                if ((features & (EMF_FADE_IN | EMF_FADE_OUT)) != 0 &&
                    HasParameter(material.get(), "FadeFactor"))
                {
                    // The fade value depends on the node, so two nodes that share one material
                    // would both show the value written last. The first use keeps the original and
                    // later uses get clones: if entry 0 holds the material, the next buffer with
                    // it gets a clone whose source index is 0. These indices point into
                    // m_materials, so its entries must not be reordered or removed singly.
                    std::int32_t shared = -1;
                    for (std::size_t j = 0; j < m_materials.size(); ++j)
                    {
                        if (m_materials[j].m_material == material)
                        {
                            shared = static_cast<std::int32_t>(j);
                            break;
                        }
                    }
                    if (shared < 0)
                    {
                        m_materials.push_back({material, meshNode, nullptr, -1});
                        continue;
                    }
                    // Another buffer already fades with this material: this one gets its own copy.
                    const MaterialPtr clone = material->clone();
                    if (!clone)
                    {
                        // The buffer keeps the shared material and gets no entry, so it fades with
                        // the node that registered the material first.
                        Printer::log("Object material could not be cloned for fading", vitrel::ELL_ERROR);
                        continue;
                    }
                    // The clone is installed together with a map made for its own renderer and
                    // this buffer's streams.
                    const AttributeMapPtr map = AttributeMapFor(*clone, mesh.getMeshBuffer(i));
                    m_materials.push_back({clone, meshNode, map, shared});
                    mesh.setMaterial(i, clone, map);
                    meshNode->notifyMaterialChanged();
                }
                else if ((features & EMF_SCROLLING) != 0 && (HasParameter(material.get(), "TexFactorX") ||
                                                             HasParameter(material.get(), "TexFactorY")))
                    m_materials.push_back({material, meshNode, nullptr, -1});
                else if ((features & EMF_POINT_LIGHT) != 0 && (HasParameter(material.get(), "inPLightPos") ||
                                                               HasParameter(material.get(), "inPLightColor")))
                    m_materials.push_back({material, meshNode, nullptr, -1});
            }
        });
}

void CGameObject::BindParamsFromRTT(ISceneNode* node)
{
    ForEachColladaMeshNode(node,
                           [&](ISceneNode* meshNode, vitrel::scene::IMesh& mesh)
                           {
                               // One buffer that takes the screen texture is enough to move the
                               // whole node to the screen texture layer.
                               bool bound = false;
                               for (std::uint32_t i = 0; i < mesh.getMeshBufferCount(); ++i)
                               {
                                   MaterialPtr material = mesh.getMaterial(i);
                                   if (material && SetMaterialParamsFromRTT(material))
                                       bound = true;
                               }
                               if (bound)
                                   meshNode->setRenderingLayer(kScreenTextureLayer);
                           });
}

// Returns true only if the screen texture was bound. The "size" input is optional and does not
// affect the result.
bool CGameObject::SetMaterialParamsFromRTT(MaterialPtr& material)
{
    ILevelServices* level = ILevelServices::Get();
    vitrel::video::ITexture* texture = nullptr;
    vitrel::core::vector2d<float> screenSize;
    if (level == nullptr || !level->GetPostEffectsScreen(texture, screenSize))
        return false;
    const std::uint16_t textureId = ParameterOf(material.get(), "ScreenTexture");
    if (textureId == kNoParameter)
        return false;
    // The raw texture pointer is wrapped so that the material receives a counted reference.
    material->setParameter(textureId, 0u, boost::intrusive_ptr<vitrel::video::ITexture>(texture));
    // The shader gets twice the screen size: 480 by 320 is passed as 960 by 640.
    const std::uint16_t sizeId = ParameterOf(material.get(), "size");
    if (sizeId != kNoParameter)
        material->setParameterCvt(sizeId, 0u, screenSize * 2.0f);
    return true;
}

// Runs once until ReleaseMaterials resets the flag; a second pass would list each node again and
// record the set installed at that time as the original.
void CGameObject::CollectNodesWithMaterial()
{
    if (m_materialNodesCollected)
        return;
    m_materialNodesCollected = true;
    ForEachColladaMeshNode(m_sceneNode,
                           [&](ISceneNode* meshNode, vitrel::scene::IMesh& mesh)
                           {
                               TMaterialNode entry;
                               entry.m_node = meshNode;
                               entry.m_mesh = &mesh;
                               entry.m_renderingLayer = meshNode->getRenderingLayer();
                               // Packs are indexed first by mesh buffer and then by set. The pack
                               // stored here is set 0, and a buffer without a material still gets
                               // one, so that positions match the buffer numbers.
                               for (std::uint32_t j = 0; j < mesh.getMeshBufferCount(); ++j)
                                   entry.m_packs.push_back({TMaterialPack{
                                       mesh.getMaterial(j), mesh.getMaterialVertexAttributeMap(j)}});
                               m_materialNodes.push_back(std::move(entry));
                           });
    m_materialSetCount = 1;
}

// Returns the index of the new set, or -1 on failure. The new set is not shown until
// SwitchMaterials selects it.
int CGameObject::AddMaterialToAllNodes(const char* colladaFile, const char* materialName)
{
    if (colladaFile == nullptr || *colladaFile == '\0' || materialName == nullptr || *materialName == '\0')
    {
        Printer::log("Object material set not added: no scene file or material name", vitrel::ELL_ERROR);
        return -1;
    }
    vitrel::collada::CColladaDatabase database(colladaFile,
                                               &vitrel::collada::CColladaDatabase::DefaultFactory);
    if (database.getResFile() == nullptr)
    {
        Printer::logf(vitrel::ELL_ERROR, "Object material set not added: %s does not open", colladaFile);
        return -1;
    }
    vitrel::collada::CResFileManager* files = vitrel::collada::CResFileManager::Inst;
    vitrel::IDevice* device = files ? files->getDevice() : nullptr;
    const MaterialPtr material =
        device ? database.constructMaterial(device->getVideoDriver(), materialName, nullptr) : nullptr;
    if (!material)
    {
        Printer::logf(vitrel::ELL_ERROR, "Object material set not added: %s has no material %s", colladaFile,
                      materialName);
        return -1;
    }
    // Nodes are collected only after the material has loaded, so a failed call leaves the existing
    // sets and their count as they were.
    CollectNodesWithMaterial();
    ++m_materialSetCount;
    for (TMaterialNode& node : m_materialNodes)
    {
        // All buffers share the one material, but each needs its own attribute map because the map
        // depends on the buffer's vertex streams.
        for (std::size_t j = 0; j < node.m_packs.size(); ++j)
            node.m_packs[j].push_back(
                {material,
                 AttributeMapFor(*material, node.m_mesh->getMeshBuffer(static_cast<std::uint32_t>(j)))});
    }
    // Set 0 is the original, so the first successful call raises the count from 1 to 2 and returns
    // 1.
    return m_materialSetCount - 1;
}

void CGameObject::SwitchMaterials(int set)
{
    // This test comes before the range check, so asking for set 0 after ReleaseMaterials returns
    // quietly although the count is then 0.
    if (set == m_currentMaterialSet)
        return;
    // Collection gives each buffer one pack and every added set appends one more, so a set below
    // m_materialSetCount is a valid index into each buffer's packs.
    if (set < 0 || set >= m_materialSetCount)
    {
        Printer::logf(vitrel::ELL_ERROR, "Object %d: material set %d refused, it has %d", m_id, set,
                      m_materialSetCount);
        return;
    }
    for (TMaterialNode& node : m_materialNodes)
    {
        for (std::size_t k = 0; k < node.m_packs.size(); ++k)
        {
            const TMaterialPack& pack = node.m_packs[k][static_cast<std::size_t>(set)];
            node.m_mesh->setMaterial(static_cast<std::uint32_t>(k), pack.m_material, pack.m_attributeMap);
            node.m_node->notifyMaterialChanged();
        }
    }
    m_currentMaterialSet = set;
}

// Writes to the chosen set whether or not it is installed, so a set can be prepared before
// SwitchMaterials shows it. Materials without the named parameter are skipped.
void CGameObject::SetMaterialsParamf(int set, const char* name, float value)
{
    if (name == nullptr)
        return;
    if (set < 0 || set >= m_materialSetCount)
    {
        Printer::logf(vitrel::ELL_ERROR, "Object %d: parameter %s of material set %d refused, it has %d",
                      m_id, name, set, m_materialSetCount);
        return;
    }
    for (TMaterialNode& node : m_materialNodes)
    {
        for (std::vector<TMaterialPack>& sets : node.m_packs)
        {
            // May be null in set 0, where a buffer had no material; ParameterOf then gives
            // kNoParameter and the pointer is not used.
            vitrel::video::CMaterial* material = sets[static_cast<std::size_t>(set)].m_material.get();
            const std::uint16_t id = ParameterOf(material, name);
            if (id != kNoParameter)
                material->setParameterCvt(id, 0u, value);
        }
    }
}

// Only the object's records are dropped. The meshes keep whichever materials are installed, and
// the next collection would record those as set 0.
void CGameObject::ReleaseMaterials()
{
    m_materials.clear();
    m_lodNodes.clear();
    m_materialNodes.clear();
    m_materialNodesCollected = false;
    m_materialSetCount = 0;
    m_currentMaterialSet = 0;
}

void CGameObject::UpdateLevelOfDetail()
{
    const vitrel::scene::ICameraSceneNode* camera = ActiveCameraOf(m_sceneNode);
    if (camera == nullptr)
    {
        // Without an active camera there is no distance to choose by, so every level is hidden.
        for (ISceneNode* node : m_lodNodes)
            node->setVisible(false);
        return;
    }
    const float distance = camera->getAbsolutePosition().getDistanceFrom(m_position);
    static const float kThresholds[] = {500.0f, 1000.0f, 1000000000.0f};
    // Counts the thresholds below the distance: 700 passes only 500 and selects node 1, while
    // exactly 500 still selects node 0.
    std::size_t chosen = 0;
    while (chosen < sizeof kThresholds / sizeof kThresholds[0] && kThresholds[chosen] < distance)
        ++chosen;
    // Limits the choice to the last node when there are fewer nodes than thresholds: with two
    // nodes, a distance of 1500 gives 2 and is cut to 1. For an empty list the unsigned
    // subtraction wraps to the largest value, the choice stays as it is and the loop below does
    // not run.
    if (chosen > m_lodNodes.size() - 1)
        chosen = m_lodNodes.size() - 1;
    for (std::size_t n = 0; n < m_lodNodes.size(); ++n)
        m_lodNodes[n]->setVisible(n == chosen);
}

void CGameObject::UpdateMaterialParams()
{
    ILevelServices* level = ILevelServices::Get();
    const std::int32_t features = m_materialFeatures;

    vector3df lightPosition;
    if ((features & EMF_POINT_LIGHT) != 0)
    {
        // Light distances are measured from a point at 70 percent of the object's height, or from
        // its position when the height is 0.
        const vector3df sample = m_position + vector3df(0.0f, 0.0f, 0.7f * GetHeight());
        vector3df sum;
        float weights = 0.0f;
        const int lights = level ? level->getLightsCount() : 0;
        for (int i = 0; i < lights; ++i)
        {
            ILevelServices::SLight light;
            if (!level->getLight(i, light))
                continue;
            const float d = light.Position.getDistanceFrom(sample);
            // Written as a negated comparison so that a distance that is not a number is skipped
            // too.
            if (!(d < light.Far))
                continue;
            // A light counts fully up to Near and then falls off linearly towards Far: with Near
            // 100, Far 300 and d = 150 the weight is 1 - 50 / 200 = 0.75.
            float weight = 1.0f;
            if (d > light.Near)
                weight = light.Far == light.Near ? 0.5f : 1.0f - (d - light.Near) / (light.Far - light.Near);
            sum += light.Position * weight;
            weights += weight;
        }
        const vector3df sun = level ? level->GenDirectionToSun() : ILevelServices::DefaultDirectionToSun();
        // The sun acts as a weak light 1000 units from the object. Its weight keeps the divisor
        // above zero when no light is in range, and the result is then the sun point alone. Beside
        // one light of weight 1 it has a share of 0.02 / 1.02, about 2 percent.
        const float sunWeight = 0.02f;
        sum += (m_position + sun * 1000.0f) * sunWeight;
        weights += sunWeight;
        lightPosition = sum / weights;
    }

    const bool fades = (features & (EMF_FADE_IN | EMF_FADE_OUT)) != 0;
    const float fadeNear = level ? level->GetFadeNear() : ILevelServices::kDefaultFadeNear;
    const float fadeFar = level ? level->GetFadeFar() : ILevelServices::kDefaultFadeFar;

    for (TMaterial& entry : m_materials)
    {
        vitrel::video::CMaterial* material = entry.m_material.get();
        if (material == nullptr)
            continue;
        if ((features & EMF_POINT_LIGHT) != 0)
        {
            const std::uint16_t position = ParameterOf(material, "inPLightPos");
            if (position != kNoParameter)
                material->setParameterCvt(position, 0u, lightPosition);
            // The colour input is a constant white; the colours of the lights play no part in it.
            const std::uint16_t colour = ParameterOf(material, "inPLightColor");
            if (colour != kNoParameter)
                material->setParameterCvt(colour, 0u, vector3df(1.0f, 1.0f, 1.0f));
        }
        if ((features & EMF_SCROLLING) != 0)
        {
            const std::uint16_t id = ParameterOf(material, "TexFactorY");
            if (id != kNoParameter)
            {
                // One cycle takes 50000 units of accumulated time, and only the fraction is passed
                // on: 75000 gives 1.5 cycles and the value 0.5.
                const float cycles = static_cast<float>(m_timeAccumulator) * 0.00002f;
                material->setParameterCvt(id, 0u, cycles - std::floor(cycles));
            }
        }
        if (!fades)
            continue;
        const std::uint16_t fadeId = ParameterOf(material, "FadeFactor");
        if (fadeId == kNoParameter)
            continue;
        // Distance along the node's own Y axis; without a camera there is nothing to fade from.
        if (const vitrel::scene::ICameraSceneNode* camera = ActiveCameraOf(entry.m_node))
        {
            const vitrel::core::CMatrix4<float>& transform = entry.m_node->getAbsoluteTransformation();
            // The axis is not normalised, so a scale in the node's transform also scales s. The
            // absolute value makes both sides of the node fade alike.
            const vector3df axis(transform.M[4], transform.M[5], transform.M[6]);
            const float s = std::fabs(axis.dotProduct(camera->getAbsolutePosition()) -
                                      axis.dotProduct(entry.m_node->getAbsolutePosition()));
            // If both fade flags are set, fading in wins.
            material->setParameterCvt(fadeId, 0u,
                                      FadeFactor((features & EMF_FADE_IN) != 0, s, fadeNear, fadeFar));
        }
        // Entries that are not clones have source index -1 and end here. A source is registered
        // before its clones, so this pass has already updated it when the clone copies from it.
        if (entry.m_sourceIndex < 0 || static_cast<std::size_t>(entry.m_sourceIndex) >= m_materials.size())
            continue;
        // Clones follow the scrolling of the material they were cloned from.
        const vitrel::video::CMaterial* source =
            m_materials[static_cast<std::size_t>(entry.m_sourceIndex)].m_material.get();
        for (const char* name : {"TexFactorX", "TexFactorY"})
        {
            const std::uint16_t from = ParameterOf(source, name);
            const std::uint16_t to = ParameterOf(material, name);
            float value = 0.0f;
            // The clone keeps its old value if either shader lacks the input or the source value
            // cannot be read.
            if (from != kNoParameter && to != kNoParameter && source->getParameterCvt(from, 0u, value))
                material->setParameterCvt(to, 0u, value);
        }
    }
}
