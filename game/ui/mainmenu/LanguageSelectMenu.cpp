#include "game/ui/mainmenu/LanguageSelectMenu.h"

namespace Menus
{
LanguageSelectMenu::LanguageSelectMenu() : MenuState("LanguageSelectMenu") {}
} // namespace Menus
