#include "engine/scene/CSceneNodeAnimatorDelete.h"

#include "engine/scene/CSceneManager.h"

namespace vitrel
{
namespace scene
{

CSceneNodeAnimatorDelete::CSceneNodeAnimatorDelete(CSceneManager* manager, unsigned int deleteTime)
    : m_deleteTime(deleteTime), m_sceneManager(manager)
{
}

void CSceneNodeAnimatorDelete::animateNode(ISceneNode* node, unsigned int timeMs)
{
    if (!node || timeMs <= m_deleteTime || !m_sceneManager)
        return;
    // The queue takes its own reference; it is processed at the end of the frame's drawing.
    if (!m_sceneManager->getParameters()->getBool("DUD_Editor"))
        m_sceneManager->addToDeletionQueue(node);
}

ISceneNodeAnimator* CSceneNodeAnimatorDelete::createClone()
{
    return new CSceneNodeAnimatorDelete(m_sceneManager, m_deleteTime);
}

} // namespace scene
} // namespace vitrel
