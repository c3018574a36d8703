#include "extern/qoro/src/DriverInterface.h"

namespace qoro
{

// This build has no output back-end yet: the engine reports the missing driver and runs silent.
DriverInterface* CreateDriver()
{
    return nullptr;
}

} // namespace qoro
