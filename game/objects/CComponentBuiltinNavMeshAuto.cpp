/*
 * Reads nothing from the stream, so its load cannot fail.
 */
#include "game/objects/CComponentBuiltinNavMeshAuto.h"

bool CComponentBuiltinNavMeshAuto::Load(CMemoryStream* stream)
{
    return true;
}
