/*
 * Reports success without reading, so the stream position does not change.
 */
#include "game/objects/CComponentScriptThread.h"

bool CComponentScriptThread::Load(CMemoryStream* stream)
{
    return true;
}
