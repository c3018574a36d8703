#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A civilian's automaton.
class CComponentCivilianAI : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// The state-automaton file the civilian runs.
    vitrel::core::stringc m_automatFile;
};
