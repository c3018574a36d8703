#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The language-selection screen, registered as "LanguageSelectMenu".
class LanguageSelectMenu : public MenuState
{
public:
    LanguageSelectMenu();
};
} // namespace Menus
