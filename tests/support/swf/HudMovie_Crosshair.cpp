#include "tests/support/swf/HudMovie.h"

namespace testsupport
{

void AddHudCrosshairClips(HudMovieKit& /*kit*/) {}

} // namespace testsupport
