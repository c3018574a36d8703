#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// An effect shown by the object.
class CComponentBuiltinEffect : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Looked up in the effects manager.
    vitrel::core::stringc m_effectName;
    /// Id of an object of the same zone to attach to.
    int m_attachObject = 0;
    /// Scene node inside that object; empty: its root node.
    vitrel::core::stringc m_attachNode;
    /// Shown and restarted when the component initialises.
    bool m_startOn = false;
};
