/*
 * Reads the effect's name, attachment and start flag; the object id is only stored here, not
 * resolved.
 */
#include "game/objects/CComponentBuiltinEffect.h"

#include "game/objects/CRecordReader.h"

bool CComponentBuiltinEffect::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBuiltinEffect");
    reader.Read(m_effectName);
    reader.Read(m_attachObject);
    reader.Read(m_attachNode);
    reader.Read(m_startOn);
    return reader.Ok();
}
