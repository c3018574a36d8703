#include "tests/support/swf/MainMenuMovie.h"

namespace testsupport
{

void AddMainMenuLevelsClips(MainMenuMovie& /*movie*/) {}

} // namespace testsupport
