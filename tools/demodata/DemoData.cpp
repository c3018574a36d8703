/*
 * Runs the area writers in turn, later calls standing left of && so an earlier failure cannot skip
 * them.
 */
#include "tools/demodata/DemoData.h"

namespace demodata
{

bool WriteAll(const std::string& dataDir)
{
    bool ok = WriteMenus(dataDir);
    ok = WriteLevel(dataDir) && ok;
    ok = WriteActors(dataDir) && ok;
    ok = WriteSound(dataDir) && ok;
    return ok;
}

} // namespace demodata
