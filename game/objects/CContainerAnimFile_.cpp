/*
 * Reads a record made of one string, kept as the file name.
 */
#include "game/objects/CContainerAnimFile_.h"

#include "game/objects/CRecordReader.h"

bool CContainerAnimFile_::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerAnimFile_");
    reader.Read(m_file);
    return reader.Ok();
}
