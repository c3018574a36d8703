#pragma once

namespace vitrel
{
namespace scene
{
class ISceneNode;
}
} // namespace vitrel

// Rim-light tweaks over a node subtree: the node first, then its children recursively. Each
// applies to the Collada mesh, skinned-mesh and modular-skinned-mesh nodes of the subtree, to the
// material of every mesh buffer of their meshes, and only where the material's renderer has the
// parameter. A material that several buffers or nodes share is changed once for each of them.

/// Multiplies the float parameter "RimLightIntensity" by `factor`.
void ScaleRimlightIntensity(vitrel::scene::ISceneNode* node, float factor);
/// Sets the float parameter "RimLightIntensity" to `value`.
void SetRimlightIntensity(vitrel::scene::ISceneNode* node, float value);
/// Sets the texture parameter "RimMap" to "./textures/<name>.tga" from the texture manager of the
/// material's video driver; an empty reference when the file cannot be loaded.
void SetRimlightTexture(vitrel::scene::ISceneNode* node, const char* name);
