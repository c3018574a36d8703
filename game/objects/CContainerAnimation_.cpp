/*
 * Takes the name first because its length decides where the value starts in the stream.
 */
#include "game/objects/CContainerAnimation_.h"

#include "game/objects/CRecordReader.h"

bool CContainerAnimation_::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerAnimation_");
    reader.Read(m_name);
    reader.Read(m_value);
    return reader.Ok();
}
