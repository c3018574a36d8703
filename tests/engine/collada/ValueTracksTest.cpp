/*
 * Loads small key-frame sets into memory and checks the numbers that the float, weight, vector and
 * visibility tracks produce from them. Values are read either straight from a track by key index
 * or through the accessor by time, where the accessor finds the keys and passes through the same
 * hint variable on each call. Reading, blending, adding and applying are compared with results
 * worked out by hand.
 */
#include "AnimationFixture.h"

#include "engine/collada/CFloatEx.h"
#include "engine/collada/CVector3dEx.h"
#include "engine/collada/CVisibilityEx.h"
#include "engine/collada/CWeightEx.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vitrel
{
namespace
{

using namespace collada::animation_track;
using collada::SAnimationAccessor;
using collada::SKeyFrameCache;
using test::AnimationSetup;
using test::LoadedAnimations;

// Takes the setup by value, so a chained temporary can be passed in and a changed copy comes back.
// The type number decides which track the accessor reports, which the tests using it check before
// relying on its values.
AnimationSetup withType(std::uint32_t type, AnimationSetup s)
{
    s.type = type;
    return s;
}

TEST(ValueTracks, FloatInterpolatesAndForms)
{
    const LoadedAnimations loaded(
        {withType(28, AnimationSetup().msKeys({0, 100}).keys(std::vector<float>{2, 6}))});
    SKeyFrameCache cache = test::noCache();
    const SAnimationAccessor a = loaded.accessor(0, &cache);
    ASSERT_EQ(a.Track, &CFloatEx::s_Instance);
    float out = 0;
    // 2 + (6 − 2) × 0.25 = 3.
    CFloatEx::s_Instance.getKeyBasedValue(a, 0, 1, 0.25f, &out);
    EXPECT_FLOAT_EQ(out, 3.0f);
    // (2 − 6) + (6 − 2) × 0.5
    CFloatEx::s_Instance.getKeyBasedValue(a, 1, 0, 1, 0.5f, &out);
    EXPECT_FLOAT_EQ(out, -2.0f);
    // With a reference key and no fraction the result is the plain difference, 6 − 2.
    CFloatEx::s_Instance.getKeyBasedValue(a, 0, 1, &out);
    EXPECT_FLOAT_EQ(out, 4.0f);

    // At a time: the reference is the key at or before the reference time, never interpolated.
    int hint = 0;
    // Reference and time both land on key 1, so 6 − 6 leaves 0.
    a.getValue(100, 100, &out, hint, true);
    EXPECT_FLOAT_EQ(out, 0.0f);
    a.getValue(50, 75, &out, hint, true); // key 0 (2) to 2 + 4 × 0.75
    EXPECT_FLOAT_EQ(out, 3.0f);
    // With one time and no reference the result is absolute: 2 + 4 × 0.25 = 3.
    a.getValue(25, &out, hint, true);
    EXPECT_FLOAT_EQ(out, 3.0f);
    EXPECT_EQ(hint, 0);
    // The last argument turns interpolation off, so the value of key 0 stands until key 1 is
    // reached.
    a.getValue(25, &out, hint, false);
    EXPECT_FLOAT_EQ(out, 2.0f);

    float target = 0;
    a.applyValue(75, &target, hint, true);
    EXPECT_FLOAT_EQ(target, 5.0f);

    float values[3] = {1, 2, 3};
    float weights[3] = {0.5f, 0.25f, 2.0f};
    // The float blend is a plain weighted sum, 0.5 + 0.5 + 6 = 7, and is not divided by the weight
    // total of 2.75.
    CFloatEx::s_Instance.getBlendedValue(values, weights, 3, &out);
    EXPECT_FLOAT_EQ(out, 7.0f);
    // A count of zero still writes the output, replacing the 7 with 0; the vector blend below
    // leaves its output alone instead.
    CFloatEx::s_Instance.getAddedValue(values, weights, 0, &out);
    EXPECT_FLOAT_EQ(out, 0.0f);
}

TEST(ValueTracks, WeightIgnoresTheReferenceAndAppliesSums)
{
    const LoadedAnimations loaded(
        {withType(14, AnimationSetup().msKeys({0, 100}).keys(std::vector<float>{0.2f, 0.6f}))});
    SKeyFrameCache cache = test::noCache();
    const SAnimationAccessor a = loaded.accessor(0, &cache);
    ASSERT_EQ(a.Track, &CWeightEx::s_Instance);
    float out = 0;
    int hint = 0;
    // The same call on the float track gives 0, because there the reference is subtracted; a
    // weight stays at its absolute 0.6.
    a.getValue(100, 100, &out, hint, true);
    EXPECT_FLOAT_EQ(out, 0.6f);
    a.getValue(0, 50, &out, hint, true);
    EXPECT_FLOAT_EQ(out, 0.4f);
    float weight = 0;
    float values[2] = {0.5f, 1.0f};
    float weights[2] = {0.5f, 0.25f};
    // The sum 0.5 × 0.5 + 1 × 0.25 goes straight into the target weight.
    CWeightEx::s_Instance.applyBlendedValue(values, weights, 2, &weight, nullptr);
    EXPECT_FLOAT_EQ(weight, 0.5f);
    // Applying replaces the earlier 0.5 instead of adding to it: 0.2 + 0.4 × 0.5 = 0.4.
    a.applyValue(50, &weight, hint, true);
    EXPECT_FLOAT_EQ(weight, 0.4f);
}

TEST(ValueTracks, Vector3dBlendIsTheWeightedMean)
{
    const CVector3dEx& track = CVector3dEx::s_Instance;
    // Three vectors packed end to end, one weight for each.
    float values[9] = {0, 0, 0, 4, 4, 4, 10, 10, 10};
    float weights[3] = {1, 3, 4};
    float out[3] = {9, 9, 9};
    // Unlike the float blend this divides by the weights: (0 × 1 + 4 × 3) / (1 + 3) = 3.
    track.getBlendedValue(values, weights, 2, out);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[2], 3.0f);
    // Adding skips the division, so the same input gives 12.
    track.getAddedValue(values, weights, 2, out);
    EXPECT_EQ(out[1], 12.0f);
    // Three values: (0 × 1 + 4 × 3 + 10 × 4) / 8
    track.getBlendedValue(values, weights, 3, out);
    EXPECT_FLOAT_EQ(out[0], 6.5f);
    // No value leaves the output; the weighted blend mixes the mean in.
    track.getBlendedValue(values, weights, 0, out);
    EXPECT_FLOAT_EQ(out[0], 6.5f);
    float mixed[3] = {1, 1, 1};
    // Half of the old 1 plus half of the mean 3 gives 2.
    track.getBlendedValue(values, weights, 2, mixed, 0.5f);
    EXPECT_FLOAT_EQ(mixed[0], 2.0f);
}

TEST(ValueTracks, VisibilityRules)
{
    const LoadedAnimations loaded(
        {withType(20, AnimationSetup().msKeys({0, 100, 200}).keys(std::vector<float>{0.999f, 1.0f, 0.0f}))});
    SKeyFrameCache cache = test::noCache();
    const SAnimationAccessor a = loaded.accessor(0, &cache);
    const CVisibilityEx& track = CVisibilityEx::s_Instance;
    ASSERT_EQ(a.Track, &track);
    // Starts at neither 0 nor 1, so a call that wrote nothing would show up.
    std::int32_t v = 7;
    // A key just below one, 0.999, already counts as hidden.
    track.getKeyBasedValue(a, 0, &v);
    EXPECT_EQ(v, 0);
    track.getKeyBasedValue(a, 1, &v);
    EXPECT_EQ(v, 1);
    track.getKeyBasedValue(a, 1, 2, 0.9f, &v); // never interpolated
    EXPECT_EQ(v, 1);
    track.getKeyBasedValue(a, 1, 0, &v); // the reference is ignored
    EXPECT_EQ(v, 0);

    // An even split between shown and hidden blends to hidden but adds to visible, which is where
    // the two rules part.
    struct Case
    {
        std::int32_t values[2];
        float weights[2];
        std::int32_t blend;
        std::int32_t add;
    } cases[] = {
        {{1, 0}, {0.7f, 0.0f}, 1, 1},
        {{0, 0}, {1.0f, 1.0f}, 0, 0},
        {{1, 0}, {0.5f, 0.5f}, 0, 1},
        // A value whose first byte is 0 is still visible.
        {{0x100, 1}, {1.0f, 1.0f}, 1, 1},
    };
    for (const Case& c : cases)
    {
        std::int32_t values[2] = {c.values[0], c.values[1]};
        float weights[2] = {c.weights[0], c.weights[1]};
        track.getBlendedValue(values, weights, 2, &v);
        EXPECT_EQ(v, c.blend);
        track.getAddedValue(values, weights, 2, &v);
        EXPECT_EQ(v, c.add);
        test::NodeHolder holder;
        track.applyBlendedValue(values, weights, 2, holder.node, nullptr);
        EXPECT_EQ(holder.node->isVisible(), c.blend != 0);
        // Runs on the node as the blend left it, so in the third case it has to turn a hidden node
        // visible again.
        track.applyAddedValue(values, weights, 2, holder.node, nullptr);
        EXPECT_EQ(holder.node->isVisible(), c.add != 0);
    }

    // Applying a value takes its first byte: {1, 0, 0, 0} shows the node, {0, 1, 0, 0} hides it.
    test::NodeHolder holder;
    holder.node->setVisible(false);
    const std::uint8_t shown[4] = {1, 0, 0, 0};
    const std::uint8_t hidden[4] = {0, 1, 0, 0};
    track.applyValue(const_cast<std::uint8_t*>(shown), holder.node, nullptr);
    EXPECT_TRUE(holder.node->isVisible());
    track.applyValue(const_cast<std::uint8_t*>(hidden), holder.node, nullptr);
    EXPECT_FALSE(holder.node->isVisible());
    track.applyValue(const_cast<std::uint8_t*>(shown), holder.node, nullptr);
    int hint = 0;
    // Time 50 lies between key 0 and key 1, and key 0 (0.999, hidden) holds until 100.
    a.applyValue(50, holder.node, hint, true);
    EXPECT_FALSE(holder.node->isVisible());
    // Fills all four bytes, so the comparison with 0 holds only if the whole integer is
    // overwritten.
    std::int32_t back = 0x55555555;
    track.retrieveValue(holder.node, &back);
    EXPECT_EQ(back, 0);
    // Key 1 is in force at 150 and shows the node, whatever the reference key at time 0 says.
    a.applyValue(0, 150, holder.node, hint, true);
    EXPECT_TRUE(holder.node->isVisible());
    track.retrieveValue(holder.node, &back);
    EXPECT_EQ(back, 1);
}

} // namespace
} // namespace vitrel
