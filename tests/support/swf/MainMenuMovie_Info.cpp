#include "tests/support/swf/MainMenuMovie.h"

namespace testsupport
{

void AddMainMenuInfoClips(MainMenuMovie& /*movie*/) {}

} // namespace testsupport
