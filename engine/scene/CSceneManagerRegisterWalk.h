#pragma once

// The registration walk of the scene manager, for the managers that instantiate it with their own
// culling test.

#include "engine/scene/CSceneManager.h"
#include "engine/scene/ISceneNode.h"

namespace vitrel
{
namespace scene
{

template <class Culled>
void CSceneManager::registerWalk(ISceneNode* start, Culled&& culled)
{
    if (!start)
        start = getRootSceneNode();
    ISceneNode* node = start;
    for (;;)
    {
        if (node->isVisible() && !culled(node) && node->onRegisterSceneNode() && !node->getChildren().empty())
        {
            node = const_cast<ISceneNode*>(&node->getChildren().front());
            continue;
        }
        // Up to the first ancestor below `start` with a next sibling.
        for (;;)
        {
            if (node == start)
                return;
            ISceneNode* parent = node->getParent();
            if (!parent)
                return;
            auto next = parent->getChildren().iterator_to(*node);
            ++next;
            if (next != parent->getChildren().end())
            {
                node = const_cast<ISceneNode*>(&*next);
                break;
            }
            node = parent;
        }
    }
}

} // namespace scene
} // namespace vitrel
