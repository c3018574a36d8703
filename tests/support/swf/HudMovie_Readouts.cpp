#include "tests/support/swf/HudMovie.h"

namespace testsupport
{

void AddHudReadoutClips(HudMovieKit& /*kit*/) {}

} // namespace testsupport
