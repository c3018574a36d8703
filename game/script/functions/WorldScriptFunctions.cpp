// Level script functions on objects, doors, the world, zones and the level.

#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"

#include <lua.hpp>

void AddWorldScriptFunctions(ScriptFunctionTable& table)
{
    (void)table;
}
