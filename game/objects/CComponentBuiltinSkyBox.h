#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A sky box.
class CComponentBuiltinSkyBox : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// The name the sky-box node is built from.
    vitrel::core::stringc m_name;
    /// Handed to the sky-box node.
    bool m_flag = false;
};
