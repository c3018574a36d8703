/*
 * Loads a number, the firing count and the handler source; the count is stored without being
 * raised to 1.
 */
#include "game/objects/CComponentSpotTrigger.h"

#include "game/objects/CRecordReader.h"

bool CComponentSpotTrigger::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentSpotTrigger");
    reader.Read(m_value);
    reader.Read(m_activations);
    reader.Read(m_script);
    return reader.Ok();
}
