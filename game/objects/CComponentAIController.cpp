/*
 * Reads the AI controller's single percentage from a stream and reports success.
 */
#include "game/objects/CComponentAIController.h"

#include "game/objects/CRecordReader.h"

bool CComponentAIController::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentAIController");
    reader.Read(m_percentage);
    return reader.Ok();
}
