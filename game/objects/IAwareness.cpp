/*
 * Finds an object's awareness interface from its awareness component.
 */
#include "game/objects/IAwareness.h"

#include "game/objects/CGameObject.h"
#include "game/objects/IComponent.h"

IAwareness* IAwareness::Of(const CGameObject* object)
{
    // The cast gives null for an empty slot too, so that needs no separate test.
    return object != nullptr ? dynamic_cast<IAwareness*>(object->m_awarenessComponent) : nullptr;
}
