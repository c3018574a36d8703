/*
 * Writes the three menu archives into one directory and succeeds only if all three were written.
 */
#include "tools/demodata/DemoData.h"
#include "tools/demodata/menus/MenuArchives.h"

namespace demodata
{

bool WriteMenus(const std::string& dataDir)
{
    bool ok = menus::WriteStringsArchive(dataDir);
    // The call stands left of && so that it runs even after an earlier failure.
    ok = menus::WriteEffectsArchive(dataDir) && ok;
    ok = menus::WriteMenuHudArchive(dataDir) && ok;
    return ok;
}

} // namespace demodata
