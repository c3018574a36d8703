#pragma once

namespace qoro
{

class CustomDSP;

/// Effects and routing volumes of the two auxiliary buses.
struct QoroDSPGeneralParameters
{
    CustomDSP* m_aux1Effect;
    CustomDSP* m_aux2Effect;
    float m_aux1DryVolume;
    float m_aux1WetVolume;
    float m_aux2DryVolume;
    float m_aux2WetVolume;
};

} // namespace qoro
