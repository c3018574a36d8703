#pragma once

#include "engine/core/vitrelString.h"

/// The level script as world objects use it: running the Lua source carried in an object's
/// record and the handlers "Obj<id>_<event>" it defines. Without an installed script host nothing
/// is compiled or started and every handler is undefined.
namespace ObjectScripts
{

/// Compiles and runs `source` under `chunkName`; the Lua status (0 success), or −1 without a
/// script host. A failed compile defines no handler.
int Run(const vitrel::core::stringc& source, const char* chunkName);
/// The function reference of the global "Obj<objectId>_<event>"; −1 when it is not defined.
int HandlerRef(int objectId, const char* event);
/// Starts the referenced function without arguments in a new script thread: 1 started, 2 already
/// running, 3 no free thread; nothing (0) for a negative reference or without a script host.
int Start(int reference);

} // namespace ObjectScripts
