/*
 * Reads the record's only content, a list of cover points, using ReadList's default count
 * handling.
 */
#include "game/objects/CComponentBuiltinCover.h"

#include "game/objects/CRecordReader.h"

bool CComponentBuiltinCover::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBuiltinCover");
    reader.ReadList(m_coverPoints);
    return reader.Ok();
}
