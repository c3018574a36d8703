/*
 * Keeps the list of module steps and the count that decides when they run: init walks it forwards
 * as the count leaves 0, exit backwards as it returns to 0.
 */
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

int InitializationCount = 0;

bool init()
{
    const bool first = InitializationCount == 0;
    if (first)
    {
        // Steps may register further steps while they run: walk by index.
        InitializationSteps& steps = getInitializationSteps();
        for (std::size_t i = 0; i < steps.size(); ++i)
            steps[i](true);
    }
    ++InitializationCount;
    return first;
}

bool exit()
{
    --InitializationCount;
    if (InitializationCount != 0)
        return false;
    InitializationSteps& steps = getInitializationSteps();
    // With three steps the indices are 2, 1, 0, so a step shuts down before those registered ahead
    // of it.
    for (std::size_t i = steps.size(); i-- > 0;)
        steps[i](false);
    return true;
}

} // namespace vitrel
