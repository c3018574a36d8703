#pragma once

namespace vitrel
{
namespace scene
{
class ISceneNode;
}
} // namespace vitrel

// Searches of a loaded Collada scene. Both walk depth-first, a node before its children, children
// in order, and return the first match or null (also for a null root).

/// The first node named exactly `name`.
vitrel::scene::ISceneNode* GetColladaNodeFromVisualScene(const char* name,
                                                         const vitrel::scene::ISceneNode* root);
/// The first Collada camera node (type daec) whose unique id is exactly `uid`; with a null `uid`,
/// the first camera node.
vitrel::scene::ISceneNode* GetColladaCameraFromVisualScene(const vitrel::scene::ISceneNode* root,
                                                           const char* uid);
