/*
 * Routes clip selection to an optional timeline controller that the animator co-owns through one
 * counted pointer. The functions here test that pointer for null, so without a controller a clip
 * change has no effect and an index lookup answers −1.
 */
#include "engine/scene/ISceneNodeAnimator.h"

#include "engine/scene/ITimelineController.h"

namespace vitrel
{
namespace scene
{

ISceneNodeAnimator::~ISceneNodeAnimator()
{
    if (m_timelineCtrl != nullptr)
        m_timelineCtrl->drop();
}

void ISceneNodeAnimator::setAnimationClip(int index)
{
    if (m_timelineCtrl != nullptr)
        m_timelineCtrl->setClip(index);
}

void ISceneNodeAnimator::setAnimationClip(const char* name)
{
    if (m_timelineCtrl != nullptr)
        m_timelineCtrl->setClip(name);
}

int ISceneNodeAnimator::getAnimationClipIndex(const char* name)
{
    return m_timelineCtrl != nullptr ? m_timelineCtrl->getClipIndex(name) : -1;
}

void ISceneNodeAnimator::setTimelineCtrl(ITimelineController* controller)
{
    // Grab first: setting the controller already set must not release it on the way.
    if (controller != nullptr)
        controller->grab();
    if (m_timelineCtrl != nullptr)
        m_timelineCtrl->drop();
    // The reference grabbed above now belongs to this member.
    m_timelineCtrl = controller;
}

} // namespace scene
} // namespace vitrel
