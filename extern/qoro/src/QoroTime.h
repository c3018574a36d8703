#pragma once

namespace qoro
{

/// The engine clock: wall-clock seconds (gettimeofday seconds plus microseconds / 1e6).
double _GetTime();

} // namespace qoro
