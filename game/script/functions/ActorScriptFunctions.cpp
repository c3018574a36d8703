// Level script functions on the AI, enemies and the player.

#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"

#include <lua.hpp>

void AddActorScriptFunctions(ScriptFunctionTable& table)
{
    (void)table;
}
