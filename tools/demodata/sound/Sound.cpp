#include "tools/demodata/DemoData.h"

namespace demodata
{

bool WriteSound(const std::string& /*dataDir*/)
{
    return true;
}

} // namespace demodata
