#include "game/actors/CAnimationComponent.h"

void CAnimationComponent::HandleEvents(const char* name)
{
    if (name == nullptr)
        return;
    m_eventListeners.SendEvent(kEventAnimationEvent, &name);
}
