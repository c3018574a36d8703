#include "tests/support/swf/MainMenuMovie.h"

namespace testsupport
{

void AddMainMenuLanguageClips(MainMenuMovie& /*movie*/) {}

} // namespace testsupport
