#include "engine/core/InitializationSteps.h"
#include "engine/core/ProcessBuffer.h"
#include "engine/core/SSharedString.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using vitrel::getInitializationSteps;
using vitrel::InitializationStep;

std::ptrdiff_t countOf(InitializationStep step)
{
    const auto& steps = getInitializationSteps();
    return std::count(steps.begin(), steps.end(), step);
}

void moduleStep(bool) {}

TEST(InitializationSteps, HeapsRegisterTheirStepsOnceBeforeMain)
{
    const InitializationStep sharedStrings = &vitrel::core::detail::CSharedStringHeap::initStep;
    const InitializationStep scratch = &vitrel::core::initProcessBufferHeap;
    EXPECT_EQ(countOf(sharedStrings), 1);
    EXPECT_EQ(countOf(scratch), 1);

    // A module that uses shared strings asks for the heap's step again before registering its own:
    // the heap's step is not added twice and stays ahead of the module's.
    const std::size_t before = getInitializationSteps().size();
    vitrel::core::detail::registerSharedStringHeapInit();
    EXPECT_EQ(getInitializationSteps().size(), before);
    EXPECT_EQ(vitrel::registerInitStep(&moduleStep), static_cast<int>(before + 1));
    const auto& steps = getInitializationSteps();
    EXPECT_EQ(steps.back(), &moduleStep);
    EXPECT_LT(std::find(steps.begin(), steps.end(), sharedStrings) - steps.begin(),
              std::find(steps.begin(), steps.end(), &moduleStep) - steps.begin());
    getInitializationSteps().pop_back();
}

} // namespace
