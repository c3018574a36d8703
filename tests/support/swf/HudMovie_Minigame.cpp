#include "tests/support/swf/HudMovie.h"

namespace testsupport
{

void AddHudMinigameClips(HudMovieKit& /*kit*/) {}

} // namespace testsupport
