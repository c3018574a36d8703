/*
 * Reads one animation file entry, whose only stream content is a string.
 */
#include "game/objects/CContainerAnimFile.h"

#include "game/objects/CRecordReader.h"

bool CContainerAnimFile::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerAnimFile");
    reader.Read(m_file);
    return reader.Ok();
}
