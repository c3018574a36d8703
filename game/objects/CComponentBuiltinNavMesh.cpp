/*
 * Leaves the stream where it is and reports success in every case.
 */
#include "game/objects/CComponentBuiltinNavMesh.h"

bool CComponentBuiltinNavMesh::Load(CMemoryStream* stream)
{
    return true;
}
