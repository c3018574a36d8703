/*
 * Reads a name and a flag; building the sky box from them happens elsewhere.
 */
#include "game/objects/CComponentBuiltinSkyBox.h"

#include "game/objects/CRecordReader.h"

bool CComponentBuiltinSkyBox::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBuiltinSkyBox");
    reader.Read(m_name);
    reader.Read(m_flag);
    return reader.Ok();
}
