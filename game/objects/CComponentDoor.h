#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A door.
class CComponentDoor : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_value = 0;
    vitrel::core::stringc m_openAnimation;
    vitrel::core::stringc m_closeAnimation;
    vitrel::core::stringc m_secondOpenAnimation;
    vitrel::core::stringc m_secondCloseAnimation;
    bool m_opened = false;
    bool m_locked = false;
    bool m_enabled = false;
    bool m_autoClose = false;
    vitrel::core::stringc m_openSound;
    vitrel::core::stringc m_closeSound;
    /// Object whose collision follows the door; -1 for none.
    int m_collisionObject1 = 0;
    /// A second such object; -1 for none.
    int m_collisionObject2 = 0;
};
