#include "tests/support/swf/MainMenuMovie.h"

namespace testsupport
{

void AddMainMenuHelpClips(MainMenuMovie& /*movie*/) {}

} // namespace testsupport
