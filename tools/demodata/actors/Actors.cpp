#include "tools/demodata/DemoData.h"

namespace demodata
{

bool WriteActors(const std::string& /*dataDir*/)
{
    return true;
}

} // namespace demodata
