/*
 * Succeeds on every call and leaves the stream where it was, without ever using the pointer.
 */
#include "game/objects/CComponentPortalList.h"

bool CComponentPortalList::Load(CMemoryStream* stream)
{
    return true;
}
