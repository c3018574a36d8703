/*
 * Finds nodes in a scene tree by handing different match tests to one recursive search, which
 * stops at the first hit.
 */
#include "game/objects/SceneSearch.h"

#include "engine/scene/ESceneNodeTypes.h"
#include "engine/scene/ISceneNode.h"

#include <cstring>

namespace
{

constexpr std::uint32_t kColladaCameraType = vitrel::scene::makeSceneNodeTypeCode('d', 'a', 'e', 'c');

template <class Match>
const vitrel::scene::ISceneNode* findFirst(const vitrel::scene::ISceneNode* node, const Match& match)
{
    if (!node)
        return nullptr;
    if (match(*node))
        return node;
    // A hit in one child's subtree ends the loop, so later siblings are not examined.
    for (const vitrel::scene::ISceneNode& child : node->getChildren())
        if (const vitrel::scene::ISceneNode* found = findFirst(&child, match))
            return found;
    return nullptr;
}

} // namespace

vitrel::scene::ISceneNode* GetColladaNodeFromVisualScene(const char* name,
                                                         const vitrel::scene::ISceneNode* root)
{
    // strcmp cannot take null, so a missing name matches nothing, unlike a null uid below, which
    // accepts any camera.
    if (!name)
        return nullptr;
    const vitrel::scene::ISceneNode* found = findFirst(root, [name](const vitrel::scene::ISceneNode& node)
                                                       { return std::strcmp(node.getName(), name) == 0; });
    return const_cast<vitrel::scene::ISceneNode*>(found);
}

vitrel::scene::ISceneNode* GetColladaCameraFromVisualScene(const vitrel::scene::ISceneNode* root,
                                                           const char* uid)
{
    // The type is tested first, and the null test on uid keeps strcmp from receiving a null uid.
    const vitrel::scene::ISceneNode* found = findFirst(
        root, [uid](const vitrel::scene::ISceneNode& node)
        { return node.getType() == kColladaCameraType && (!uid || std::strcmp(node.getUID(), uid) == 0); });
    return const_cast<vitrel::scene::ISceneNode*>(found);
}
