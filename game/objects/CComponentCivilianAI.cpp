/*
 * Loads a civilian's settings, a record of one string naming the automaton file.
 */
#include "game/objects/CComponentCivilianAI.h"

#include "game/objects/CRecordReader.h"

bool CComponentCivilianAI::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentCivilianAI");
    reader.Read(m_automatFile);
    return reader.Ok();
}
