#include "tests/support/swf/HudMovie.h"

namespace testsupport
{

void AddHudWidgetClips(HudMovieKit& /*kit*/) {}

} // namespace testsupport
