/*
 * Holds one replaceable callback that fills the script host with functions; registration does
 * nothing while either the callback or the host is missing.
 */
#include "game/script/ScriptFunctions.h"

#include "game/script/CLuaScriptManager.h"

namespace
{
ScriptFunctionRegistrar g_registrar = nullptr;
}

void SetScriptFunctionRegistrar(ScriptFunctionRegistrar registrar)
{
    g_registrar = registrar;
}

ScriptFunctionRegistrar GetScriptFunctionRegistrar()
{
    return g_registrar;
}

void RegisterScriptFunctions()
{
    if (g_registrar != nullptr && CLuaScriptManager::Singleton != nullptr)
        g_registrar(*CLuaScriptManager::Singleton);
}
