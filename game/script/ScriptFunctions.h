#pragma once

class CLuaScriptManager;

/// Registers the level script functions on a host (`CLuaScriptManager::RegisterCFunction`, one Lua
/// global per function).
using ScriptFunctionRegistrar = void (*)(CLuaScriptManager& host);

/// Installs the registrar that `RegisterScriptFunctions` runs. The script-function library sits above
/// every game library it calls, so it installs itself at start-up; null removes it.
void SetScriptFunctionRegistrar(ScriptFunctionRegistrar registrar);

/// Registers the game's script functions as Lua globals of the host (`CLuaScriptManager::Singleton`)
/// through the installed registrar; without one no function is registered.
void RegisterScriptFunctions();
