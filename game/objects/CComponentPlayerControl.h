#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Scale factors and thresholds of the player's touch controls.
class CComponentPlayerControl : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_lookFactor = 0;
    int m_horizontalFactor = 0;
    /// Horizontal and vertical factors of one touch mode.
    int m_dragFactors[2] = {};
    int m_values1[3] = {};
    int m_factors[2] = {};
    int m_values2[2] = {};
    /// Look speeds use the three-band scaling.
    bool m_bandedLook = false;
    float m_horizontalThresholds[2] = {};
    float m_horizontalFactors[3] = {};
    float m_verticalThresholds[2] = {};
    float m_verticalFactors[3] = {};
    bool m_bandedAim = false;
    bool m_secondScheme = false;
    float m_secondThresholds[2] = {};
    float m_secondFactors[3] = {};
    bool m_option1 = false;
    float m_values3[8] = {};
    bool m_option2 = false;
    float m_values4[5] = {};
    float m_verticalFactor = 0.0f;
    float m_horizontalFactor2 = 0.0f;
    float m_value = 0.0f;
};
