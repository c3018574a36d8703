#include "game/fx/CGlobalRootSceneNode.h"

#include "engine/scene/ICameraSceneNode.h"
#include "game/fx/CVeshSceneManager.h"

CGlobalRootSceneNode::CGlobalRootSceneNode(int id) : vitrel::scene::CEmptySceneNode(id), m_frustums(1) {}

CGlobalRootSceneNode::~CGlobalRootSceneNode() = default;

bool CGlobalRootSceneNode::onRegisterSceneNode()
{
    auto* manager = dynamic_cast<CVeshSceneManager*>(getSceneManager());
    vitrel::scene::ICameraSceneNode* camera = manager ? manager->getActiveCamera() : nullptr;
    // Without a camera there is no view to cull against: the list set last stays.
    if (camera)
    {
        m_frustums[0] = *camera->getViewFrustum();
        manager->setCurrentFrustumList(&m_frustums);
    }
    return vitrel::scene::CEmptySceneNode::onRegisterSceneNode();
}
