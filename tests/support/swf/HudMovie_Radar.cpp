#include "tests/support/swf/HudMovie.h"

namespace testsupport
{

void AddHudRadarClips(HudMovieKit& /*kit*/) {}

} // namespace testsupport
