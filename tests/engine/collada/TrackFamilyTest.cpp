/*
 * Checks how animation tracks turn stored keys into values and put them on scene nodes and lights.
 * A test describes an animation in an AnimationSetup, loads it, and takes an accessor that joins
 * the data, a key cache and the track chosen for it. Values are then read by key index, or applied
 * at a time, and compared with worked results for whole vectors, single components, change values,
 * blends and bytes. The last test goes through a table of tracks and checks for each the choice,
 * the value size, the identity and the write to its target. Setups and caches are local to a test,
 * while the track instances are shared.
 */
#include "AnimationFixture.h"

#include "engine/collada/CLightColorEx.h"
#include "engine/collada/SceneNodeTracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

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

// Describes keys stored as integers, where a value is offset + key × scale. Storage 0 means 8-bit
// keys and 1 means 16-bit keys. Key times and keys are left for the caller to add, and their
// element type has to match the storage.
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
    // Entry i of both arrays belongs to component i: −200 × 0.25 + 1.5 = −48.5, 0 × 0.5 + 0 = 0
    // and 100 × 2 − 1 = 199.
    whole.components = 3;
    setups.push_back(whole.msKeys({0}).keys(std::vector<std::int16_t>{-200, 0, 100}));
    // 16-bit Y scale: a component member takes entry 0 of both arrays.
    AnimationSetup y = quantised(SChannel::SCALE_Y, 1, {0.5f, 9.0f, 9.0f}, {1.0f, 7.0f, 7.0f});
    // The default supplies the components that the key does not carry, so X and Z come out as 1.
    // In the X setups above, which give no default, they come out as 0.
    y.defaultValue = {1, 1, 1};
    // Entry 0 gives 40 × 0.5 + 1 = 21. Indexing the arrays by the component would take entry 1 and
    // give 40 × 9 + 7 = 367, which is why the other entries hold such different numbers.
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
        // The accessor is given the address of the cache, so the cache has to outlive it. A new
        // one for each setup keeps anything remembered for one animation out of the next.
        SKeyFrameCache cache = test::noCache();
        const SAnimationAccessor a = loaded.accessor(i, &cache);
        ASSERT_NE(a.Track, nullptr) << i;
        float out[3] = {0, 0, 0};
        a.Track->getKeyBasedValue(a, 0, out);
        EXPECT_EQ(vec(out), expected[i]) << i;
        test::NodeHolder holder;
        int hint = 0;
        // The same key is now taken through the time-based path, with time 0 falling on key 0, so
        // that reading a value and applying it to a node are held to the same result.
        a.applyValue(0, holder.node, hint, true);
        // Telling the getters apart by number works because the setups here are positions and
        // scales only, and the scale types have the higher numbers.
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
    // A change is the difference of two keys, so the default value must not enter it: with or
    // without one, the result is 6 − 2 = 4.
    zd.defaultValue = {7, 8, 9};
    AnimationSetup q = quantised(SChannel::POSITION_Z, 0, {0.5f}, {100.0f});
    // The offset cancels out of a difference and the scale stays: (12 − 4) × 0.5 = 4. An offset
    // wrongly added would show up as 104.
    q.msKeys({0, 100}).keys(std::vector<std::int8_t>{4, 12});
    const LoadedAnimations loaded({z, zd, q});
    for (std::size_t i = 0; i < 3; ++i)
    {
        SKeyFrameCache cache = test::noCache();
        const SAnimationAccessor a = loaded.accessor(i, &cache);
        // The values −2 and −3 are marks. A change of Z is written to element 0, not element 2,
        // and the other two elements must be left alone.
        float out[3] = {-1, -2, -3};
        a.Track->getKeyBasedValue(a, 0, 1, out);
        EXPECT_EQ(vec(out), V3(4, -2, -3)) << i;
        // This overload measures from key 0 to the point halfway between keys 0 and 1, which is
        // half of the full change: 2.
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
    // Tracks are single shared instances, so comparing addresses is enough to tell which one was
    // chosen.
    ASSERT_EQ(track, SceneNodeScaleTrack<float>::getInstance());
    EXPECT_EQ(SceneNodeScaleTrack<float>::getInstance(), SceneNodeScaleTrack<float>::getInstance());
    float out[3];
    // At fractions 0 and 1 the keys themselves are expected. Only the middle, (0.1 + 1.9) / 2, is
    // compared with a tolerance.
    track->getKeyBasedValue(a, 0, 1, 0.0f, out);
    EXPECT_EQ(vec(out), V3(0.1f, 0.7f, -3.3f));
    track->getKeyBasedValue(a, 0, 1, 1.0f, out);
    EXPECT_EQ(vec(out), V3(1.9f, 0.3f, 5.1f));
    track->getKeyBasedValue(a, 0, 1, 0.5f, out);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_EQ(track->getValueSize(), 12);
    track->getIdentityValue(out);
    // The identity of a scale track is all zeros, not ones. Code that starts from the identity has
    // to allow for this.
    EXPECT_EQ(vec(out), V3(0, 0, 0));

    // One value is returned unchanged whatever its weight; no value gives zeros; adding and
    // blending are the same weighted sum.
    float values[6] = {2, 4, 8, 1, 1, 1};
    // The weights add up to 0.75 and are not normalised: X is 2 × 0.25 + 1 × 0.5 = 1, Y is 4 ×
    // 0.25 + 0.5 = 1.5 and Z is 8 × 0.25 + 0.5 = 2.5. Dividing by the total would give 1.33 for X.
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
    // The cast is unchecked, so it is right only for tracks that derive from CAnimationTrackEx.
    static_cast<const collada::CAnimationTrackEx*>(track)->retrieveValue(holder.node, back);
    EXPECT_EQ(vec(back), V3(3, 2, 1));
    track->applyBlendedValue(values, weights, 2, holder.node, nullptr);
    EXPECT_EQ(holder.node->getScale(), V3(1.0f, 1.5f, 2.5f));
    // The position still has its starting value, which shows that a scale track leaves it alone.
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
    // The accessor is filled in by hand and the templates are called directly, so the choice of a
    // track plays no part in this test.
    const SAnimationAccessor a{&loaded.animation(0), loaded.data(0), &cache, nullptr};
    using Interpreter = CInterpreter<void, unsigned char, 1, SUseDefaultLerp<unsigned char>>;
    unsigned char out = 0;
    // Midway between 10 and 20 is 15. Fractions are cut off rather than rounded, as the next call
    // shows with 12.6.
    Interpreter::getInterpolatedValueEx(a, 0, 1, 0.5f, &out);
    EXPECT_EQ(out, 15);
    Interpreter::getInterpolatedValueEx(a, 0, 1, 0.26f, &out); // 12.6 truncated
    EXPECT_EQ(out, 12);
    Interpreter::getChangeValueEx(a, 2, 3, &out); // 5 − 250 wraps to 11
    EXPECT_EQ(out, 11);

    unsigned char values[6] = {200, 100, 0, 100, 200, 3};
    float weights[2] = {1.0f, 1.0f};
    unsigned char sum[3];
    // Both of the first two sums are 300 and keep their low byte: 300 − 256 = 44.
    CBlender<unsigned char, 3, SUseDefaultBlender>::getBlendedValueEx(values, weights, 2, sum);
    EXPECT_EQ(sum[0], 300 & 0xFF);
    EXPECT_EQ(sum[1], 44);
    float negative[2] = {-1.0f, 0.5f};
    // The first sum is −200 + 50 = −150 and gives 0: a negative sum is not wrapped, unlike one
    // above 255. The third is 0 × −1 + 3 × 0.5 = 1.5, cut to 1.
    CBlender<unsigned char, 3, SUseDefaultBlender>::getBlendedValueEx(values, negative, 2, sum);
    EXPECT_EQ(sum[0], 0);
    EXPECT_EQ(sum[2], 1);
}

// Whole positions applied at a time, with key times in each encoding: keys (0, 0, 0) and
// (3, 6, 9) at frame 0 and frame 3 (0 and 99 ms) or at 0 and 100 ms, applied at 50 ms.
TEST(TrackFamily, AppliesAtATimeWithEveryKeyTimeEncoding)
{
    // The setups differ in their key times alone. The loop below gives them the same type and
    // keys, so any difference in the results comes from the time encoding.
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
    // The position of 50 ms between the two keys. Frame 3 counts as 99 ms, not 100, so the frame
    // encodings give 50 / 99, about 0.505, instead of one half.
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
        // Written out as (1 − f) × a + f × b, zeros included, so that the expected numbers are
        // rounded in the same way as interpolated ones.
        const V3 expected((1.0f - f) * 0 + f * 3, (1.0f - f) * 0 + f * 6, (1.0f - f) * 0 + f * 9);
        EXPECT_EQ(holder.node->getPosition(), expected) << i;
        float back[3];
        static_cast<const collada::CAnimationTrackEx*>(a.Track)->retrieveValue(holder.node, back);
        EXPECT_EQ(vec(back), expected) << i;
        // A time past the last key holds the last value without extrapolating. The hint is passed
        // by reference and is left at 1, the index of that key.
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
    // The name serves as a mark inside the node: writing the value over the node's memory could
    // damage it.
    holder.node->setName("kept");
    int hint = 0;
    // Time 50 lies halfway between the keys, so the change since time 0 is half of (2, 4, 6).
    a.applyValue(0, 50, holder.node, hint, true);
    EXPECT_EQ(holder.node->getPosition(), V3(1, 2, 3));
    // Time 150 is held at the last key, which gives the full change (2, 4, 6). It replaces the
    // position set before; adding to it would have given (3, 6, 9).
    a.applyValue(0, 150, holder.node, hint, false);
    EXPECT_EQ(holder.node->getPosition(), V3(2, 4, 6));
    EXPECT_STREQ(holder.node->getName(), "kept");
}

// Every scene-node and light member of the track family: the channel types and key storage that
// choose it, its value size and identity, the component its keys carry, and the target its
// applicator writes and reads. Keys are small whole numbers (offset 0, scale 1 when quantised), so that
// every storage yields the same values.
TEST(TrackFamily, EachSceneNodeAndLightMemberIsChosenSizedAndApplied)
{
    // Selects how a row is filled, checked and applied. Angle is separate from Rotation because
    // its key is a single number, although both yield a quaternion.
    enum Target
    {
        Rotation,
        Angle,
        Position,
        Scale,
        Light
    };
    struct Row
    {
        std::vector<std::uint32_t> types;
        int storage; // 0 8-bit, 1 16-bit, 2 float (also tried without the record)
        IAnimationTrackEx* track;
        // The size in bytes of the value that the track hands out, not of a stored key: a
        // single-component position track still yields 12.
        int size;
        Target target;
        // For Angle rows this only marks the key as a single number. Their value is checked by a
        // branch of its own before the component is looked at.
        int component; // −1: every component a key
    };
    const Row rows[] = {
        {{5}, 2, SceneNodeQuaternionTrack<float>::getInstance(), 16, Rotation, -1},
        {{5}, 1, SceneNodeQuaternionTrack<short>::getInstance(), 16, Rotation, -1},
        {{5}, 0, SceneNodeQuaternionTrack<char>::getInstance(), 16, Rotation, -1},
        {{6, 7, 8, 9}, 2, SceneNodeQuaternionAngleTrack<float>::getInstance(), 16, Angle, 3},
        {{6, 7, 8, 9}, 1, SceneNodeQuaternionAngleTrack<short>::getInstance(), 16, Angle, 3},
        {{6, 7, 8, 9}, 0, SceneNodeQuaternionAngleTrack<char>::getInstance(), 16, Angle, 3},
        {{1}, 2, SceneNodePositionTrack<float>::getInstance(), 12, Position, -1},
        {{1}, 1, SceneNodePositionTrack<short>::getInstance(), 12, Position, -1},
        {{1}, 0, SceneNodePositionTrack<char>::getInstance(), 12, Position, -1},
        {{2}, 2, SceneNodePositionXTrack<float>::getInstance(), 12, Position, 0},
        {{2}, 1, SceneNodePositionXTrack<short>::getInstance(), 12, Position, 0},
        {{2}, 0, SceneNodePositionXTrack<char>::getInstance(), 12, Position, 0},
        {{3}, 2, SceneNodePositionYTrack<float>::getInstance(), 12, Position, 1},
        {{3}, 1, SceneNodePositionYTrack<short>::getInstance(), 12, Position, 1},
        {{3}, 0, SceneNodePositionYTrack<char>::getInstance(), 12, Position, 1},
        {{4}, 2, SceneNodePositionZTrack<float>::getInstance(), 12, Position, 2},
        {{4}, 1, SceneNodePositionZTrack<short>::getInstance(), 12, Position, 2},
        {{4}, 0, SceneNodePositionZTrack<char>::getInstance(), 12, Position, 2},
        {{10}, 2, SceneNodeScaleTrack<float>::getInstance(), 12, Scale, -1},
        {{10}, 1, SceneNodeScaleTrack<short>::getInstance(), 12, Scale, -1},
        {{10}, 0, SceneNodeScaleTrack<char>::getInstance(), 12, Scale, -1},
        {{11}, 2, SceneNodeScaleXTrack<float>::getInstance(), 12, Scale, 0},
        {{11}, 1, SceneNodeScaleXTrack<short>::getInstance(), 12, Scale, 0},
        {{11}, 0, SceneNodeScaleXTrack<char>::getInstance(), 12, Scale, 0},
        {{12}, 2, SceneNodeScaleYTrack<float>::getInstance(), 12, Scale, 1},
        {{12}, 1, SceneNodeScaleYTrack<short>::getInstance(), 12, Scale, 1},
        {{12}, 0, SceneNodeScaleYTrack<char>::getInstance(), 12, Scale, 1},
        {{13}, 2, SceneNodeScaleZTrack<float>::getInstance(), 12, Scale, 2},
        {{13}, 1, SceneNodeScaleZTrack<short>::getInstance(), 12, Scale, 2},
        {{13}, 0, SceneNodeScaleZTrack<char>::getInstance(), 12, Scale, 2},
        // The light colour whatever the key storage record says: three bytes a key.
        {{16}, 0, CLightColorEx::getInstance(), 3, Light, -1},
        {{16}, 1, CLightColorEx::getInstance(), 3, Light, -1},
        {{16}, 2, CLightColorEx::getInstance(), 3, Light, -1},
    };
    std::set<const IAnimationTrackEx*> members;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "type " << row.types.front() << " storage " << row.storage);
        members.insert(row.track);
        // Numbers stored per key: 3 for a light, 1 for a single component or an angle, 4 for a
        // whole quaternion and 3 for a whole position or scale. The light is tested first because
        // its component is −1 as well.
        const int numbers = row.target == Light ? 3 : row.component >= 0 ? 1 : row.target == Rotation ? 4 : 3;
        // Key 0 holds 1, 2, 3 (and 4), or 9 alone; key 1 holds zeros.
        std::vector<int> key0 = numbers == 1 ? std::vector<int>{9} : std::vector<int>{1, 2, 3, 4};
        // Cuts the list 1, 2, 3, 4 down to three numbers for positions, scales and lights.
        key0.resize(numbers);
        const int storages[] = {row.storage, -1};
        for (int storage : storages)
        {
            // The value −1 stands for no storage record, a case tried for float rows only, since
            // such keys are then read as floats.
            if (storage == -1 && row.storage != 2)
                continue;
            for (std::uint32_t type : row.types)
            {
                AnimationSetup s;
                s.type = type;
                s.components = numbers;
                s.storage = storage;
                s.scales = {1, 1, 1, 1};
                s.offsets = {0, 0, 0, 0};
                // For an angle the default value holds the rotation axis, here Z. For the others
                // it is (4, 5, 6), numbers that differ from the keys, so a component taken from
                // the wrong source is noticed.
                s.defaultValue =
                    row.target == Angle ? std::vector<float>{0, 0, 1} : std::vector<float>{4, 5, 6};
                s.msKeys({0, 100});
                std::vector<int> k = key0;
                // Growing the vector to two keys fills key 1 with zeros and leaves key 0 in front.
                k.resize(2 * numbers, 0);
                // The light comes first because its keys are bytes under every storage value. The
                // comma joins both assignments into the one statement that the branch governs.
                if (row.target == Light)
                    s.outputType = 1, s.keys(std::vector<std::uint8_t>(k.begin(), k.end()));
                else if (storage == 0)
                    s.keys(std::vector<std::int8_t>(k.begin(), k.end()));
                else if (storage == 1)
                    s.keys(std::vector<std::int16_t>(k.begin(), k.end()));
                else
                    s.keys(std::vector<float>(k.begin(), k.end()));
                const LoadedAnimations loaded({s});
                // This check ends the test on a mismatch, since the reads below assume that the
                // data suits the row's track.
                ASSERT_EQ(loaded.choose(0), row.track) << "type " << type;

                // The value of key 0.
                SKeyFrameCache cache = test::noCache();
                const SAnimationAccessor a = loaded.accessor(0, &cache);
                // Four floats hold the largest value, a quaternion of 16 bytes. A light fills only
                // the first three bytes, which is why it is read back through a byte pointer.
                float value[4] = {0, 0, 0, 0};
                row.track->getKeyBasedValue(a, 0, value);
                if (row.target == Light)
                {
                    const unsigned char* b = reinterpret_cast<const unsigned char*>(value);
                    EXPECT_EQ(b[0], 1);
                    EXPECT_EQ(b[1], 2);
                    EXPECT_EQ(b[2], 3);
                }
                else if (row.target == Angle)
                {
                    // 9 radians about the default value's axis Z.
                    EXPECT_FLOAT_EQ(value[0], 0.0f);
                    EXPECT_FLOAT_EQ(value[1], 0.0f);
                    // A quaternion stores the sine and cosine of half the angle, so 9 radians
                    // appear as 4.5.
                    EXPECT_NEAR(value[2], std::sin(4.5f), 1e-6f);
                    EXPECT_NEAR(value[3], std::cos(4.5f), 1e-6f);
                }
                else if (row.component >= 0)
                {
                    // The default value (4, 5, 6) with the member's component replaced by 9.
                    float expected[3] = {4, 5, 6};
                    // For the Y position track this makes (4, 9, 6).
                    expected[row.component] = 9;
                    EXPECT_EQ(vec(value), vec(expected));
                }
                else
                {
                    for (int c = 0; c < numbers; ++c)
                        EXPECT_EQ(value[c], float(c + 1)) << c; // a quaternion key is not normalised
                }
            }
        }

        EXPECT_EQ(row.track->getValueSize(), row.size);
        unsigned char identity[16];
        // The fill pattern reveals a write of the wrong length. For a size of 12 the last four
        // bytes must still be 0xAB, and for a light the last thirteen.
        std::memset(identity, 0xAB, sizeof identity);
        row.track->getIdentityValue(identity);
        unsigned char expected[16];
        std::memset(expected, 0xAB, sizeof expected);
        std::memset(expected, 0, row.size);
        if (row.target == Rotation || row.target == Angle)
        {
            // The identity of a quaternion is (0, 0, 0, 1). W is the fourth float and so starts at
            // byte 12.
            const float w = 1.0f;
            std::memcpy(expected + 12, &w, 4);
        }
        EXPECT_EQ(std::memcmp(identity, expected, sizeof identity), 0) << "identity";

        // The applicator writes its target alone and reads it back.
        const collada::CAnimationTrackEx* ex = static_cast<const collada::CAnimationTrackEx*>(row.track);
        if (row.target == Light)
        {
            boost::intrusive_ptr<video::CLight> light = video::CLight::allocate();
            // The ambient colour is a mark: applying the track must change the diffuse colour and
            // leave this one as it is.
            light->AmbientColor = video::SColorf(0.1f, 0.2f, 0.3f, 0.4f);
            unsigned char colour[3] = {255, 0, 51};
            row.track->applyValue(colour, light.get(), nullptr);
            EXPECT_EQ(light->DiffuseColor.r, 1.0f);
            EXPECT_EQ(light->DiffuseColor.g, 0.0f);
            // Bytes are scaled to the range 0 to 1, so 51 becomes about 0.2. Reading back has to
            // return exactly 51, so the conversion must not lose a step on the way.
            EXPECT_EQ(light->DiffuseColor.b, 51.0f * 0.003921569f);
            EXPECT_EQ(light->DiffuseColor.a, 1.0f);
            EXPECT_EQ(light->AmbientColor.r, 0.1f);
            unsigned char back[3] = {0, 0, 0};
            ex->retrieveValue(light.get(), back);
            EXPECT_EQ(back[0], 255);
            EXPECT_EQ(back[1], 0);
            EXPECT_EQ(back[2], 51);
            // A light has no position, scale or rotation to check, so the node part below is
            // skipped.
            continue;
        }
        test::NodeHolder holder;
        // Marks for the parts that a track must not touch. A position track has to leave the scale
        // at 8, a scale track the position at 7, and a rotation track both.
        holder.node->setPosition(V3(7, 7, 7));
        holder.node->setScale(V3(8, 8, 8));
        // A quaternion of length 1, as 0.36 + 0.64 = 1, so the expected components are the same
        // whether or not it is normalised on the way. Positions and scales overwrite the first
        // three numbers and do not use the fourth.
        float written[4] = {0.0f, 0.6f, 0.0f, 0.8f};
        if (row.target != Rotation && row.target != Angle)
            written[0] = 1, written[1] = 2, written[2] = 3;
        row.track->applyValue(written, holder.node, nullptr);
        float back[4] = {0, 0, 0, 0};
        ex->retrieveValue(holder.node, back);
        switch (row.target)
        {
        case Rotation:
        case Angle:
        {
            const core::quaternion q = holder.node->getRotation();
            EXPECT_EQ(q.X, 0.0f);
            EXPECT_EQ(q.Y, 0.6f);
            EXPECT_EQ(q.Z, 0.0f);
            EXPECT_EQ(q.W, 0.8f);
            EXPECT_EQ(back[1], 0.6f);
            EXPECT_EQ(back[3], 0.8f);
            EXPECT_EQ(holder.node->getPosition(), V3(7, 7, 7));
            EXPECT_EQ(holder.node->getScale(), V3(8, 8, 8));
            break;
        }
        case Position:
            EXPECT_EQ(holder.node->getPosition(), V3(1, 2, 3));
            EXPECT_EQ(holder.node->getScale(), V3(8, 8, 8));
            EXPECT_EQ(vec(back), V3(1, 2, 3));
            break;
        case Scale:
            EXPECT_EQ(holder.node->getScale(), V3(1, 2, 3));
            EXPECT_EQ(holder.node->getPosition(), V3(7, 7, 7));
            EXPECT_EQ(vec(back), V3(1, 2, 3));
            break;
        default:
            break;
        }
    }
    // The thirty node rows name a track each, and the three light rows share a single one: 30 + 1
    // = 31. A smaller set would mean that two rows name the same instance.
    EXPECT_EQ(members.size(), 31u) << "each row is a member of its own";
}

} // namespace
} // namespace vitrel
