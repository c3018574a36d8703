#pragma once

class CLuaScriptManager;

/// Registers the level script functions on a host (`CLuaScriptManager::RegisterCFunction`, one Lua
/// global per function).
using ScriptFunctionRegistrar = void (*)(CLuaScriptManager& host);

/// Installs the registrar that `RegisterScriptFunctions` runs. The script-function library sits above
/// every game library it calls, so the program installs its registrar at start-up; null removes it.
void SetScriptFunctionRegistrar(ScriptFunctionRegistrar registrar);
/// The installed registrar, or null.
ScriptFunctionRegistrar GetScriptFunctionRegistrar();

/// Registers the game's script functions as Lua globals of the host (`CLuaScriptManager::Singleton`)
/// through the installed registrar; without one no function is registered.
void RegisterScriptFunctions();
