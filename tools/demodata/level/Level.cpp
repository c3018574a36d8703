#include "tools/demodata/DemoData.h"

namespace demodata
{

bool WriteLevel(const std::string& /*dataDir*/)
{
    return true;
}

} // namespace demodata
