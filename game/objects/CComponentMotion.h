#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Motion settings: a name, then seven (name, value) pairs.
class CComponentMotion : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_name;
    vitrel::core::stringc m_pair1Name;
    float m_pair1Value = 0.0f;
    vitrel::core::stringc m_pair2Name;
    float m_pair2Value = 0.0f;
    vitrel::core::stringc m_pair3Name;
    float m_pair3Value = 0.0f;
    vitrel::core::stringc m_pair4Name;
    float m_pair4Value = 0.0f;
    vitrel::core::stringc m_pair5Name;
    float m_pair5Value = 0.0f;
    vitrel::core::stringc m_pair6Name;
    float m_pair6Value = 0.0f;
    vitrel::core::stringc m_pair7Name;
    float m_pair7Value = 0.0f;
};
