/*
 * Reads the component's single radius value from a stream and reports success.
 */
#include "game/objects/CComponentAffectable.h"

#include "game/objects/CRecordReader.h"

bool CComponentAffectable::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentAffectable");
    reader.Read(m_radius);
    return reader.Ok();
}
