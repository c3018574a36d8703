#include "tools/demodata/DemoData.h"

namespace demodata
{

bool WriteMenus(const std::string& /*dataDir*/)
{
    return true;
}

} // namespace demodata
