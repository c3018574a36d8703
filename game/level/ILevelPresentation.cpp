/*
 * Holds the process-wide pointer to the installed presentation, which starts null and is never
 * freed here.
 */
#include "game/level/ILevelPresentation.h"

namespace
{

ILevelPresentation* s_presentation = nullptr;

} // namespace

ILevelPresentation* ILevelPresentation::Get()
{
    return s_presentation;
}

void ILevelPresentation::Set(ILevelPresentation* presentation)
{
    s_presentation = presentation;
}
