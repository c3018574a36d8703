/*
 * Reads a category and its amount, two 4-byte integers that make up the 8-byte minimum.
 */
#include "game/objects/CContainerBulletCategory.h"

#include "game/objects/CRecordReader.h"

bool CContainerBulletCategory::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerBulletCategory");
    reader.Read(m_category);
    reader.Read(m_amount);
    return reader.Ok();
}
