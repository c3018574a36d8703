// Level script functions on the HUD, minigames, cinematics and waits.

#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"

#include <lua.hpp>

void AddHudScriptFunctions(ScriptFunctionTable& table)
{
    (void)table;
}
