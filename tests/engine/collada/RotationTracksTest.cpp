/*
 * Checks the animation tracks that turn keys into node rotations. The first test loads three
 * animations, made of quaternion keys, angle keys about a fixed axis and 16-bit packed keys, then
 * reads them by key index and by time and applies them to a node. The second needs no file: it
 * hands quaternions and weights straight to a track to test blending and adding. Expected values
 * come from aboutZ, so the angles can be checked by hand.
 */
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
using core::quaternion;
using test::AnimationSetup;
using test::LoadedAnimations;

const float Pi = 3.14159265358979f;

// Components are compared one by one, so q and -q count as different although they describe the
// same rotation. The sign a track returns is therefore part of what is tested.
void expectNear(const quaternion& q, const quaternion& e, const char* what)
{
    EXPECT_NEAR(q.X, e.X, 1e-6f) << what;
    EXPECT_NEAR(q.Y, e.Y, 1e-6f) << what;
    EXPECT_NEAR(q.Z, e.Z, 1e-6f) << what;
    EXPECT_NEAR(q.W, e.W, 1e-6f) << what;
}

// A quaternion holds the half angle: for Pi / 2 this gives Z = W = sin 45° = 0.7071.
quaternion aboutZ(float radians)
{
    return quaternion(0, 0, std::sin(radians / 2), std::cos(radians / 2));
}

AnimationSetup quaternionKeys(const std::vector<float>& xyzw)
{
    AnimationSetup s;
    s.type = SChannel::ROTATION;
    s.components = 4;
    std::vector<std::int32_t> times;
    // Four floats make one key, and key i sits at 100 * i ms: eight floats give keys at 0 and 100
    // ms. An empty list gives no keys, and the packed set starts from that.
    for (std::size_t i = 0; i < xyzw.size() / 4; ++i)
        times.push_back(static_cast<std::int32_t>(100 * i));
    return s.msKeys(times).keys(xyzw);
}

TEST(RotationTracks, KeysInterpolateSpherically)
{
    const quaternion z90 = aboutZ(Pi / 2);
    AnimationSetup angle;
    angle.type = 8;
    // Angle keys hold one number each; the axis they turn about is taken from the default value,
    // here Z.
    angle.defaultValue = {0, 0, 1};
    angle.msKeys({0, 100}).keys(std::vector<float>{0, Pi / 2});
    // A 16-bit key (0, 0, 0, 32767) with offsets 0 and scales 1/32767.
    AnimationSetup packed = quaternionKeys({});
    packed.storage = 1;
    // W unpacks to 32767 * (1 / 32767) + 0 = 1 and the rest to 0, which is the identity.
    packed.scales = std::vector<float>(4, 1.0f / 32767.0f);
    packed.offsets = std::vector<float>(4, 0.0f);
    packed.msKeys({0}).keys(std::vector<std::int16_t>{0, 0, 0, 32767});
    const LoadedAnimations loaded({quaternionKeys({0, 0, 0, 1, z90.X, z90.Y, z90.Z, z90.W}), angle, packed});
    SKeyFrameCache cache = test::noCache();

    const SAnimationAccessor q = loaded.accessor(0, &cache);
    ASSERT_EQ(q.Track, SceneNodeQuaternionTrack<float>::getInstance());
    quaternion out;
    // Halfway between 0° and 90° is 45°, or aboutZ(Pi / 4).
    q.Track->getKeyBasedValue(q, 0, 1, 0.5f, &out);
    expectNear(out, aboutZ(Pi / 4), "half-way quaternion keys");
    q.Track->getKeyBasedValue(q, 0, 1, 0.0f, &out);
    EXPECT_EQ(out, quaternion(0, 0, 0, 1));
    // Two key indices without a fraction ask for the change from the first key to the second, not
    // for a value between them.
    q.Track->getKeyBasedValue(q, 1, 1, &out);
    expectNear(out, quaternion(0, 0, 0, 1), "change from a key to itself");
    q.Track->getKeyBasedValue(q, 0, 1, &out);
    expectNear(out, z90, "change from the identity");

    const SAnimationAccessor a = loaded.accessor(1, &cache);
    ASSERT_EQ(a.Track, SceneNodeQuaternionAngleTrack<float>::getInstance());
    a.Track->getKeyBasedValue(a, 0, 1, 0.5f, &out);
    expectNear(out, quaternion(0, 0, std::sin(Pi / 8), std::cos(Pi / 8)), "half-way angle keys");
    a.Track->getKeyBasedValue(a, 1, &out);
    expectNear(out, z90, "angle key about the default axis");
    // The change runs from key 0 to the point halfway between keys 0 and 1: 45° - 0° = 45°.
    a.Track->getKeyBasedValue(a, 0, 0, 1, 0.5f, &out);
    expectNear(out, aboutZ(Pi / 4), "interpolated change from the identity");

    const SAnimationAccessor p = loaded.accessor(2, &cache);
    ASSERT_EQ(p.Track, SceneNodeQuaternionTrack<short>::getInstance());
    p.Track->getKeyBasedValue(p, 0, &out);
    expectNear(out, quaternion(0, 0, 0, 1), "16-bit unit quaternion");

    test::NodeHolder holder;
    int hint = 0;
    // 50 ms lies midway between the keys at 0 and 100 ms.
    q.applyValue(50, holder.node, hint, true);
    expectNear(holder.node->getRotation(), aboutZ(Pi / 4), "applied");
    quaternion back;
    static_cast<const collada::CAnimationTrackEx*>(q.Track)->retrieveValue(holder.node, &back);
    expectNear(back, aboutZ(Pi / 4), "retrieved");
    // 150 ms is past the last key, so the end value is the 90° key. The node already stood at 45°
    // and ends at 90°, not 135°: the change replaces its rotation.
    q.applyValue(0, 150, holder.node, hint, false);
    expectNear(holder.node->getRotation(), z90, "change applied to the node");
}

TEST(RotationTracks, BlendAndAdd)
{
    const IAnimationTrackEx* track = SceneNodeQuaternionTrack<char>::getInstance();
    // The size is that of the unpacked value, four floats, even though this track's keys are
    // stored as char.
    EXPECT_EQ(track->getValueSize(), 16);
    quaternion out(1, 2, 3, 4);
    track->getIdentityValue(&out);
    EXPECT_EQ(out, quaternion(0, 0, 0, 1));

    const quaternion a = aboutZ(0.3f);
    const quaternion b(0, std::sin(0.4f), 0, std::cos(0.4f));
    const quaternion c(std::sin(0.2f), 0, 0, std::cos(0.2f));
    quaternion values[3] = {a, b, c};

    // Without the zero entry the weights are equal, and 0.3 / (0.3 + 0.3) = 0.5 puts the result
    // halfway from b to c.
    float ignoreFirst[3] = {0.0f, 0.3f, 0.3f};
    track->getBlendedValue(values, ignoreFirst, 3, &out);
    quaternion halfway;
    halfway.slerp(b, c, 0.5f);
    expectNear(out, halfway, "zero weight skipped");

    // A first weight of 1 returns the first value exactly; the 0.5 after it has no effect.
    float firstWhole[2] = {1.0f, 0.5f};
    track->getBlendedValue(values, firstWhole, 2, &out);
    EXPECT_EQ(out, a);

    // out still holds a here, so the identity has to be written even when no value has any weight.
    float none[2] = {0.0f, 0.0f};
    track->getBlendedValue(values, none, 2, &out);
    EXPECT_EQ(out, quaternion(0, 0, 0, 1));

    quaternion same[2] = {a, a};
    // A weight of -1 adds the inverse rotation, so the two cancel.
    float plusMinus[2] = {1.0f, -1.0f};
    track->getAddedValue(same, plusMinus, 2, &out);
    expectNear(out, quaternion(0, 0, 0, 1), "a rotation and its inverse");

    // Added weights are not normalised: a contributes 0.3 * 0.5 = 0.15 radians and b all of its
    // turn. The order of the product matters, as rotations about different axes do not commute.
    float halves[2] = {0.5f, 1.0f};
    track->getAddedValue(values, halves, 2, &out);
    expectNear(out, aboutZ(0.15f) * b, "half of a, then b");

    test::NodeHolder holder;
    track->applyBlendedValue(values, firstWhole, 2, holder.node, nullptr);
    EXPECT_EQ(holder.node->getRotation(), a);
    // The node holds a from the line before and must end at the identity, so the sum is set on it
    // and not multiplied in.
    track->applyAddedValue(same, plusMinus, 2, holder.node, nullptr);
    expectNear(holder.node->getRotation(), quaternion(0, 0, 0, 1), "applied sum");
}

} // namespace
} // namespace vitrel
