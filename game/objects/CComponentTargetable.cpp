#include "game/objects/CComponentTargetable.h"

#include "game/objects/CRecordReader.h"

bool CComponentTargetable::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentTargetable");
    reader.Read(m_enabled);
    reader.Read(m_option);
    reader.Read(m_options);
    reader.ReadList(m_hitShapes);
    reader.Read(m_hitEffect);
    reader.Read(m_hitEffectNode);
    reader.Read(m_secondEffect);
    return reader.Ok();
}
