/*
 * Reads nine floats back to back. The last is read although nothing needs it, so the load ends at
 * the end of the record.
 */
#include "game/objects/CComponentAwareness.h"

#include "game/objects/CRecordReader.h"

bool CComponentAwareness::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentAwareness");
    reader.Read(m_calmViewDistance);
    reader.Read(m_calmFieldOfView);
    reader.Read(m_alertViewDistance);
    reader.Read(m_alertFieldOfView);
    reader.Read(m_senseDistance);
    reader.Read(m_attackRange);
    reader.Read(m_meleeRange);
    reader.Read(m_eyeHeightPercent);
    reader.Read(m_unused);
    return reader.Ok();
}
