/*
 * Loads a portal's two sound lists, front before back, each with its own entry type.
 */
#include "game/objects/CComponentSoundPortal.h"

#include "game/objects/CRecordReader.h"

bool CComponentSoundPortal::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentSoundPortal");
    reader.ReadList(m_front);
    reader.ReadList(m_back);
    return reader.Ok();
}
