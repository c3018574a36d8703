#pragma once

#include <string>
#include <vector>

namespace platform
{

/// True when `path` names a Mesa graphics driver module: a DRI driver ("<name>_dri.so") or the
/// gallium library that newer Mesa builds put the drivers in ("libgallium-<version>.so").
bool isGLDriverModule(const std::string& path);

/// The paths of the graphics driver modules loaded into the process now, in load order; empty
/// when none is (before the first context, or with a driver that is not Mesa's).
std::vector<std::string> loadedGLDriverModules();

/// Keeps every loaded graphics driver module loaded until the process ends, so that closing the
/// last window no longer unloads it. The leak checker looks at memory only after the process has
/// torn down its libraries; a driver unloaded before then takes the static data that still points
/// at its blocks with it, and those blocks are then reported as leaks with no module to name.
/// Call on the thread that made a context, once the context exists. Returns the number of modules
/// kept (0 when none is loaded, which is no error).
int keepGLDriverLoaded();

} // namespace platform
