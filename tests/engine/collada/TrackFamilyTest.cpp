#include "AnimationFixture.h"

#include "engine/collada/SceneNodeTracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace vitrel
{
namespace
{

using namespace collada::animation_track;
using collada::IAnimationTrackEx;
using collada::SAnimationAccessor;
using collada::SChannel;
using collada::SKeyFrameCache;
using test::AnimationSetup;
using test::LoadedAnimations;
using V3 = core::vector3d<float>;

AnimationSetup quantised(std::uint32_t type, int storage, std::vector<float> scales,
                         std::vector<float> offsets)
{
    AnimationSetup s;
    s.type = type;
    s.storage = storage;
    s.scales = std::move(scales);
    s.offsets = std::move(offsets);
    return s;
}

V3 vec(const float* f)
{
    return V3(f[0], f[1], f[2]);
}

TEST(TrackFamily, KeysDequantisePerComponent)
{
    std::vector<AnimationSetup> setups;
    // 8-bit X scale: −128 with offset 1.0 and scale 0.5.
    setups.push_back(
        quantised(SChannel::SCALE_X, 0, {0.5f}, {1.0f}).msKeys({0}).keys(std::vector<std::int8_t>{-128}));
    // 16-bit X position: 32767 × 0.001.
    setups.push_back(quantised(SChannel::POSITION_X, 1, {0.001f}, {0.0f})
                         .msKeys({0})
                         .keys(std::vector<std::int16_t>{32767}));
    // 16-bit whole position: each component with its own entry.
    AnimationSetup whole = quantised(SChannel::POSITION, 1, {0.25f, 0.5f, 2.0f}, {1.5f, 0.0f, -1.0f});
    whole.components = 3;
    setups.push_back(whole.msKeys({0}).keys(std::vector<std::int16_t>{-200, 0, 100}));
    // 16-bit Y scale: a component member takes entry 0 of both arrays.
    AnimationSetup y = quantised(SChannel::SCALE_Y, 1, {0.5f, 9.0f, 9.0f}, {1.0f, 7.0f, 7.0f});
    y.defaultValue = {1, 1, 1};
    setups.push_back(y.msKeys({0}).keys(std::vector<std::int16_t>{40}));
    // Float Y position with a default value.
    AnimationSetup py;
    py.type = SChannel::POSITION_Y;
    py.defaultValue = {4, 5, 6};
    setups.push_back(py.msKeys({0}).keys(std::vector<float>{9}));

    // 32.767 as float arithmetic gives it: 0 + 32767 × 0.001f.
    const V3 expected[] = {V3(-63.0f, 0, 0), V3(32767.0f * 0.001f, 0, 0), V3(-48.5f, 0, 199), V3(1, 21, 1),
                           V3(4, 9, 6)};
    const LoadedAnimations loaded(setups);
    for (std::size_t i = 0; i < setups.size(); ++i)
    {
        SKeyFrameCache cache = test::noCache();
        const SAnimationAccessor a = loaded.accessor(i, &cache);
        ASSERT_NE(a.Track, nullptr) << i;
        float out[3] = {0, 0, 0};
        a.Track->getKeyBasedValue(a, 0, out);
        EXPECT_EQ(vec(out), expected[i]) << i;
        test::NodeHolder holder;
        int hint = 0;
        a.applyValue(0, holder.node, hint, true);
        const V3 applied =
            setups[i].type >= SChannel::SCALE ? holder.node->getScale() : holder.node->getPosition();
        EXPECT_EQ(applied, expected[i]) << i;
    }
}

TEST(TrackFamily, ComponentChangesGoToTheFirstElement)
{
    AnimationSetup z;
    z.type = SChannel::POSITION_Z;
    z.msKeys({0, 100}).keys(std::vector<float>{2, 6});
    AnimationSetup zd = z;
    zd.defaultValue = {7, 8, 9};
    AnimationSetup q = quantised(SChannel::POSITION_Z, 0, {0.5f}, {100.0f});
    q.msKeys({0, 100}).keys(std::vector<std::int8_t>{4, 12});
    const LoadedAnimations loaded({z, zd, q});
    for (std::size_t i = 0; i < 3; ++i)
    {
        SKeyFrameCache cache = test::noCache();
        const SAnimationAccessor a = loaded.accessor(i, &cache);
        float out[3] = {-1, -2, -3};
        a.Track->getKeyBasedValue(a, 0, 1, out);
        EXPECT_EQ(vec(out), V3(4, -2, -3)) << i;
        a.Track->getKeyBasedValue(a, 0, 0, 1, 0.5f, out);
        EXPECT_EQ(vec(out), V3(2, -2, -3)) << i;
    }
}

TEST(TrackFamily, InterpolationAndBlending)
{
    AnimationSetup whole;
    whole.type = SChannel::SCALE;
    whole.components = 3;
    whole.msKeys({0, 100}).keys(std::vector<float>{0.1f, 0.7f, -3.3f, 1.9f, 0.3f, 5.1f});
    const LoadedAnimations loaded({whole});
    SKeyFrameCache cache = test::noCache();
    const SAnimationAccessor a = loaded.accessor(0, &cache);
    const IAnimationTrackEx* track = a.Track;
    ASSERT_EQ(track, SceneNodeScaleTrack<float>::getInstance());
    EXPECT_EQ(SceneNodeScaleTrack<float>::getInstance(), SceneNodeScaleTrack<float>::getInstance());
    float out[3];
    track->getKeyBasedValue(a, 0, 1, 0.0f, out);
    EXPECT_EQ(vec(out), V3(0.1f, 0.7f, -3.3f));
    track->getKeyBasedValue(a, 0, 1, 1.0f, out);
    EXPECT_EQ(vec(out), V3(1.9f, 0.3f, 5.1f));
    track->getKeyBasedValue(a, 0, 1, 0.5f, out);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_EQ(track->getValueSize(), 12);
    track->getIdentityValue(out);
    EXPECT_EQ(vec(out), V3(0, 0, 0));

    // One value is returned unchanged whatever its weight; no value gives zeros; adding and
    // blending are the same weighted sum.
    float values[6] = {2, 4, 8, 1, 1, 1};
    float weights[2] = {0.25f, 0.5f};
    track->getBlendedValue(values, weights, 1, out);
    EXPECT_EQ(vec(out), V3(2, 4, 8));
    track->getBlendedValue(values, weights, 0, out);
    EXPECT_EQ(vec(out), V3(0, 0, 0));
    float added[3];
    track->getBlendedValue(values, weights, 2, out);
    track->getAddedValue(values, weights, 2, added);
    EXPECT_EQ(vec(out), V3(1.0f, 1.5f, 2.5f));
    EXPECT_EQ(vec(added), vec(out));

    test::NodeHolder holder;
    float applied[3] = {3, 2, 1};
    track->applyValue(applied, holder.node, nullptr);
    float back[3];
    static_cast<const collada::CAnimationTrackEx*>(track)->retrieveValue(holder.node, back);
    EXPECT_EQ(vec(back), V3(3, 2, 1));
    track->applyBlendedValue(values, weights, 2, holder.node, nullptr);
    EXPECT_EQ(holder.node->getScale(), V3(1.0f, 1.5f, 2.5f));
    EXPECT_EQ(holder.node->getPosition(), V3(0, 0, 0));
}

// The key readers, blender and byte arithmetic serve byte-valued members as they stand.
TEST(TrackFamily, ByteKeys)
{
    AnimationSetup bytes;
    bytes.type = 28;
    bytes.msKeys({0, 100, 200}).keys(std::vector<std::uint8_t>{10, 20, 250, 5});
    const LoadedAnimations loaded({bytes});
    SKeyFrameCache cache = test::noCache();
    const SAnimationAccessor a{&loaded.animation(0), loaded.data(0), &cache, nullptr};
    using Interpreter = CInterpreter<void, unsigned char, 1, SUseDefaultLerp<unsigned char>>;
    unsigned char out = 0;
    Interpreter::getInterpolatedValueEx(a, 0, 1, 0.5f, &out);
    EXPECT_EQ(out, 15);
    Interpreter::getInterpolatedValueEx(a, 0, 1, 0.26f, &out); // 12.6 truncated
    EXPECT_EQ(out, 12);
    Interpreter::getChangeValueEx(a, 2, 3, &out); // 5 − 250 wraps to 11
    EXPECT_EQ(out, 11);

    unsigned char values[6] = {200, 100, 0, 100, 200, 3};
    float weights[2] = {1.0f, 1.0f};
    unsigned char sum[3];
    CBlender<unsigned char, 3, SUseDefaultBlender>::getBlendedValueEx(values, weights, 2, sum);
    EXPECT_EQ(sum[0], 300 & 0xFF);
    EXPECT_EQ(sum[1], 44);
    float negative[2] = {-1.0f, 0.5f};
    CBlender<unsigned char, 3, SUseDefaultBlender>::getBlendedValueEx(values, negative, 2, sum);
    EXPECT_EQ(sum[0], 0);
    EXPECT_EQ(sum[2], 1);
}

// Whole positions applied at a time, with key times in each encoding: keys (0, 0, 0) and
// (3, 6, 9) at frame 0 and frame 3 (0 and 99 ms) or at 0 and 100 ms, applied at 50 ms.
TEST(TrackFamily, AppliesAtATimeWithEveryKeyTimeEncoding)
{
    std::vector<AnimationSetup> setups(3);
    setups[0].frames8({0, 3});
    setups[1].frames16({0, 3});
    setups[2].msKeys({0, 100});
    for (AnimationSetup& s : setups)
    {
        s.type = SChannel::POSITION;
        s.components = 3;
        s.keys(std::vector<float>{0, 0, 0, 3, 6, 9});
    }
    const float fractions[] = {50.0f / 99.0f, 50.0f / 99.0f, 0.5f};
    const LoadedAnimations loaded(setups);
    for (std::size_t i = 0; i < setups.size(); ++i)
    {
        SKeyFrameCache cache = test::noCache();
        const SAnimationAccessor a = loaded.accessor(i, &cache);
        test::NodeHolder holder;
        int hint = 0;
        a.applyValue(50, holder.node, hint, true);
        const float f = fractions[i];
        const V3 expected((1.0f - f) * 0 + f * 3, (1.0f - f) * 0 + f * 6, (1.0f - f) * 0 + f * 9);
        EXPECT_EQ(holder.node->getPosition(), expected) << i;
        float back[3];
        static_cast<const collada::CAnimationTrackEx*>(a.Track)->retrieveValue(holder.node, back);
        EXPECT_EQ(vec(back), expected) << i;
        a.applyValue(500, holder.node, hint, true);
        EXPECT_EQ(holder.node->getPosition(), V3(3, 6, 9)) << i;
        EXPECT_EQ(hint, 1) << i;
    }
}

// Applying a change value to a node goes through the node's setter, not into the node's memory.
TEST(TrackFamily, ChangeValuesApplyThroughTheNode)
{
    AnimationSetup whole;
    whole.type = SChannel::POSITION;
    whole.components = 3;
    whole.msKeys({0, 100}).keys(std::vector<float>{1, 1, 1, 3, 5, 7});
    const LoadedAnimations loaded({whole});
    SKeyFrameCache cache = test::noCache();
    const SAnimationAccessor a = loaded.accessor(0, &cache);
    test::NodeHolder holder;
    holder.node->setName("kept");
    int hint = 0;
    a.applyValue(0, 50, holder.node, hint, true);
    EXPECT_EQ(holder.node->getPosition(), V3(1, 2, 3));
    a.applyValue(0, 150, holder.node, hint, false);
    EXPECT_EQ(holder.node->getPosition(), V3(2, 4, 6));
    EXPECT_STREQ(holder.node->getName(), "kept");
}

} // namespace
} // namespace vitrel
