#include "engine/core/InitializationSteps.h"

namespace vitrel
{

InitializationSteps& getInitializationSteps()
{
    static InitializationSteps steps;
    return steps;
}

int registerInitStep(InitializationStep step)
{
    InitializationSteps& steps = getInitializationSteps();
    steps.push_back(step);
    return static_cast<int>(steps.size());
}

} // namespace vitrel
