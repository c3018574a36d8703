/*
 * Changes rim-light parameters on the materials below a scene node. The public functions differ in
 * the parameter name and in the action they hand to forEachRimMaterial, which does the walk, the
 * filtering and the parameter lookup. Actions run during the walk, so they may capture locals by
 * reference, and they receive only materials that have a renderer.
 */
#include "game/objects/RimLight.h"

#include "engine/scene/ESceneNodeTypes.h"
#include "engine/scene/IMesh.h"
#include "engine/scene/IMeshSceneNode.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <string>

namespace
{

using vitrel::scene::makeSceneNodeTypeCode;

/// Calls `apply(material, parameterId)` for every material of the subtree's Collada mesh nodes
/// whose renderer has the parameter `name`.
template <class Apply>
void forEachRimMaterial(vitrel::scene::ISceneNode* node, const char* name, const Apply& apply)
{
    if (!node)
        return;
    // The type only decides whether this node's own materials are touched; children are visited
    // below either way.
    const std::uint32_t type = node->getType();
    if (type == makeSceneNodeTypeCode('d', 'a', 'e', 'm') ||
        type == makeSceneNodeTypeCode('d', 'a', 'e', 's') ||
        type == makeSceneNodeTypeCode('d', 'a', 'e', 'M'))
        if (auto* meshNode = dynamic_cast<vitrel::scene::IMeshSceneNode*>(node))
            if (const boost::intrusive_ptr<vitrel::scene::IMesh> mesh = meshNode->getMesh())
                for (std::uint32_t i = 0; i < mesh->getMeshBufferCount(); ++i)
                {
                    const boost::intrusive_ptr<vitrel::video::CMaterial> material = mesh->getMaterial(i);
                    if (!material || !material->getMaterialRenderer())
                        continue;
                    const std::uint16_t id = material->getMaterialRenderer()->getParameterID(name);
                    // 0xFFFF is the id that means the renderer lacks the parameter, so such a
                    // material is skipped.
                    if (id != 0xFFFF)
                        apply(*material, id);
                }
    for (const vitrel::scene::ISceneNode& child : node->getChildren())
        forEachRimMaterial(const_cast<vitrel::scene::ISceneNode*>(&child), name, apply);
}

} // namespace

void ScaleRimlightIntensity(vitrel::scene::ISceneNode* node, float factor)
{
    forEachRimMaterial(node, "RimLightIntensity",
                       [factor](vitrel::video::CMaterial& material, std::uint16_t id)
                       {
                           // When the current value cannot be read, the material stays as it is.
                           // Scaling accumulates: 0.5 with factor 2 becomes 1.0, and 2.0 if a
                           // second buffer shares the material. After a factor of 0, only
                           // SetRimlightIntensity can bring the light back.
                           float value = 0.0f;
                           if (material.getParameter(id, 0u, value))
                               material.setParameter(id, 0u, value * factor);
                       });
}

void SetRimlightIntensity(vitrel::scene::ISceneNode* node, float value)
{
    forEachRimMaterial(node, "RimLightIntensity",
                       [value](vitrel::video::CMaterial& material, std::uint16_t id)
                       { material.setParameter(id, 0u, value); });
}

void SetRimlightTexture(vitrel::scene::ISceneNode* node, const char* name)
{
    // A null name counts as empty, because building a string from a null pointer is undefined.
    const std::string path = std::string("./textures/") + (name ? name : "") + ".tga";
    // Looked up once, by the first material that takes it.
    bool looked = false;
    boost::intrusive_ptr<vitrel::video::ITexture> texture;
    forEachRimMaterial(node, "RimMap",
                       [&](vitrel::video::CMaterial& material, std::uint16_t id)
                       {
                           // A separate flag, not a test of the texture, so that a failed lookup
                           // is not repeated for each further material.
                           if (!looked)
                           {
                               looked = true;
                               vitrel::video::IVideoDriver* driver =
                                   material.getMaterialRenderer()->getDriver();
                               if (driver && driver->getTextureManager())
                                   texture = driver->getTextureManager()->getTexture(path.c_str());
                           }
                           // Also runs when the lookup gave nothing, which replaces the previous
                           // map with an empty reference.
                           material.setParameter(id, 0u, texture);
                       });
}
