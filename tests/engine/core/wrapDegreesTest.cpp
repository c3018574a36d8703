#include "engine/core/wrapDegrees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vitrel::core::wrapDegreesSigned;
using vitrel::core::wrapDegreesUnsigned;

namespace
{

struct SWrapCase
{
    float in;
    float outSigned;
    float outUnsigned;
};

// Whole turns only: every result below is exact, so the comparison is exact too.
const SWrapCase kWrapCases[] = {
    {0.0f, 0.0f, 0.0f},
    {179.5f, 179.5f, 179.5f},
    {180.0f, -180.0f, 180.0f},
    {-180.0f, -180.0f, 180.0f},
    {190.0f, -170.0f, 190.0f},
    {-190.0f, 170.0f, 170.0f},
    {360.0f, 0.0f, 0.0f},
    {-360.0f, 0.0f, 0.0f},
    {540.0f, -180.0f, 180.0f},
    {-725.25f, -5.25f, 354.75f},
    {1090.0f, 10.0f, 10.0f},
    // Far out: reduced by the remainder first (3.6e6 is 10000 turns).
    {3600010.0f, 10.0f, 10.0f},
};

TEST(wrapDegrees, wrapDegreesBringsAnglesIntoTheirRange)
{
    for (const SWrapCase& c : kWrapCases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(wrapDegreesSigned(c.in), c.outSigned);
        EXPECT_EQ(wrapDegreesUnsigned(c.in), c.outUnsigned);
    }
}

TEST(wrapDegrees, wrapDegreesUnsignedNeverAnswers360)
{
    // -1e-5 + 360 rounds to 360 in single precision; the answer must still be inside [0, 360).
    const float wrapped = wrapDegreesUnsigned(-1.0e-5f);
    EXPECT_GE(wrapped, 0.0f);
    EXPECT_LT(wrapped, 360.0f);
}

TEST(wrapDegrees, wrapDegreesLeavesNonFiniteAnglesAlone)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(wrapDegreesSigned(inf), inf);
    EXPECT_EQ(wrapDegreesUnsigned(-inf), -inf);
    EXPECT_TRUE(std::isnan(wrapDegreesSigned(std::nanf(""))));
    EXPECT_TRUE(std::isnan(wrapDegreesUnsigned(std::nanf(""))));
}

} // namespace
