/*
 * Selects a clip by name through its index; an unknown name changes nothing.
 */
#include "engine/scene/ITimelineController.h"

namespace vitrel
{
namespace scene
{

void ITimelineController::setClip(const char* name)
{
    const int index = getClipIndex(name);
    if (index >= 0)
        setClip(index);
}

} // namespace scene
} // namespace vitrel
