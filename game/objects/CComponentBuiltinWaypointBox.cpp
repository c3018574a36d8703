#include "game/objects/CComponentBuiltinWaypointBox.h"

bool CComponentBuiltinWaypointBox::Load(CMemoryStream* stream)
{
    return true;
}
