/*
 * Loads footstep settings, an integer followed by a list of per-surface sound records.
 */
#include "game/objects/CComponentFootStepSoundsComponent.h"

#include "game/objects/CRecordReader.h"

bool CComponentFootStepSoundsComponent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentFootStepSoundsComponent");
    reader.Read(m_value);
    reader.ReadList(m_surfaces);
    return reader.Ok();
}
