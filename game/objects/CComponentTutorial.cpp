/*
 * Loads the tutorial's eight integers with one array read.
 */
#include "game/objects/CComponentTutorial.h"

#include "game/objects/CRecordReader.h"

bool CComponentTutorial::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentTutorial");
    reader.Read(m_values);
    return reader.Ok();
}
