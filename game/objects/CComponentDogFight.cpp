/*
 * Loads the dog-fight record, which consists of one flag.
 */
#include "game/objects/CComponentDogFight.h"

#include "game/objects/CRecordReader.h"

bool CComponentDogFight::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentDogFight");
    reader.Read(m_flag);
    return reader.Ok();
}
