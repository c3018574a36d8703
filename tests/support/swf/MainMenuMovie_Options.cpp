#include "tests/support/swf/MainMenuMovie.h"

namespace testsupport
{

void AddMainMenuOptionsClips(MainMenuMovie& /*movie*/) {}

} // namespace testsupport
