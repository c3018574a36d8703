/*
 * Loads an ammunition set, which is nothing but a counted list of categories.
 */
#include "game/objects/CContainerAmmo.h"

#include "game/objects/CRecordReader.h"

bool CContainerAmmo::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerAmmo");
    reader.ReadList(m_categories);
    return reader.Ok();
}
