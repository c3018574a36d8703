/*
 * Keeps a table from state name to maker function, filled by registration and read when a state is
 * built by name.
 */
#include "game/ui/menus/MenuStateMakers.h"

#include <map>
#include <string>

namespace
{
std::map<std::string, MenuStateMaker>& makers()
{
    // Created on first use, so registration works even from another file's static initialisers.
    static std::map<std::string, MenuStateMaker> table;
    return table;
}
} // namespace

void UI_RegisterMenuStateMaker(const char* name, MenuStateMaker maker)
{
    if (!name)
        return;
    // A null maker removes the entry, so lookups do not find a pointer that cannot be called.
    if (maker)
        makers()[name] = maker;
    else
        makers().erase(name);
}

MenuState* UI_MakeMenuState(const char* name)
{
    if (!name)
        return nullptr;
    auto it = makers().find(name);
    return it == makers().end() ? nullptr : it->second();
}
