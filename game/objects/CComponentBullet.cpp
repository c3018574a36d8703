#include "game/objects/CComponentBullet.h"

#include "game/objects/CRecordReader.h"

bool CComponentBullet::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBullet");
    reader.Read(m_name);
    reader.Read(m_values1);
    reader.Read(m_list);
    reader.Read(m_values2);
    reader.Read(m_floats);
    reader.Read(m_flag);
    return reader.Ok();
}
