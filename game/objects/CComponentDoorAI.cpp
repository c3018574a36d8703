/*
 * Loads the door AI record, an integer followed by two strings.
 */
#include "game/objects/CComponentDoorAI.h"

#include "game/objects/CRecordReader.h"

bool CComponentDoorAI::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentDoorAI");
    reader.Read(m_value);
    reader.Read(m_name1);
    reader.Read(m_name2);
    return reader.Ok();
}
