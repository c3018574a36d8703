/*
 * Loads one name, then the animation files, whose entries are CContainerAnimFile_ and not
 * CContainerAnimFile.
 */
#include "game/objects/CComponentPlayerAnimation.h"

#include "game/objects/CRecordReader.h"

bool CComponentPlayerAnimation::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentPlayerAnimation");
    reader.Read(m_name);
    reader.ReadList(m_files);
    return reader.Ok();
}
