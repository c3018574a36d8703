#include "game/level/CZoneSceneNode.h"

CZoneSceneNode::CZoneSceneNode(int id, std::vector<vitrel::scene::SViewFrustum>* frustums)
    : vitrel::scene::CEmptySceneNode(id), m_frustums(frustums)
{
}

CZoneSceneNode::~CZoneSceneNode() = default;

bool CZoneSceneNode::onRegisterSceneNode()
{
    // The list stays set after the subtree: the next zone node or the global root sets its own.
    if (s_sink != nullptr)
        s_sink(getSceneManager(), m_frustums);
    return vitrel::scene::CEmptySceneNode::onRegisterSceneNode();
}
