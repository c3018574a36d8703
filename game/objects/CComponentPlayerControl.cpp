/*
 * Loads the touch-control tuning: integer factors first, then flags mixed with float thresholds
 * and factors.
 */
#include "game/objects/CComponentPlayerControl.h"

#include "game/objects/CRecordReader.h"

bool CComponentPlayerControl::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentPlayerControl");
    reader.Read(m_lookFactor);
    reader.Read(m_horizontalFactor);
    reader.Read(m_dragFactors);
    reader.Read(m_values1);
    reader.Read(m_factors);
    reader.Read(m_values2);
    reader.Read(m_bandedLook);
    // Two thresholds split a range into three bands, which is why each axis has two thresholds but
    // three factors. The horizontal axis comes first.
    reader.Read(m_horizontalThresholds);
    reader.Read(m_horizontalFactors);
    reader.Read(m_verticalThresholds);
    reader.Read(m_verticalFactors);
    reader.Read(m_bandedAim);
    reader.Read(m_secondScheme);
    // Has the same shape as the look bands: two thresholds, then three factors.
    reader.Read(m_secondThresholds);
    reader.Read(m_secondFactors);
    reader.Read(m_option1);
    reader.Read(m_values3);
    reader.Read(m_option2);
    reader.Read(m_values4);
    reader.Read(m_verticalFactor);
    reader.Read(m_horizontalFactor2);
    reader.Read(m_value);
    return reader.Ok();
}
