/*
 * Takes nothing from the stream and reports success in every case.
 */
#include "game/objects/CComponentBuiltinColors.h"

bool CComponentBuiltinColors::Load(CMemoryStream* stream)
{
    return true;
}
