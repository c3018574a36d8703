/*
 * Loads the script as source text; nothing is compiled or run at this point.
 */
#include "game/objects/CComponentRunScript.h"

#include "game/objects/CRecordReader.h"

bool CComponentRunScript::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentRunScript");
    reader.Read(m_script);
    return reader.Ok();
}
