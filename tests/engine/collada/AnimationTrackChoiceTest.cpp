#include "AnimationFixture.h"

#include "engine/collada/Arena.h"
#include "engine/collada/CFloatEx.h"
#include "engine/collada/CVector3dEx.h"
#include "engine/collada/CTextureTransformEx.h"
#include "engine/collada/CVisibilityEx.h"
#include "engine/collada/CWeightEx.h"
#include "engine/collada/SceneNodeTracks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace vitrel
{
namespace
{

using namespace collada::animation_track;
using collada::IAnimationTrackEx;
using test::AnimationSetup;
using test::LoadedAnimations;

/// An animation of `type` with `components` numbers per key, two keys, stored as `storage`.
AnimationSetup shaped(std::uint32_t type, std::uint32_t components, int storage)
{
    AnimationSetup s;
    s.type = type;
    s.components = components;
    s.storage = storage;
    s.scales = {1, 1, 1, 1};
    s.offsets = {0, 0, 0, 0};
    s.defaultValue = {0, 0, 1};
    s.msKeys({0, 100});
    const std::size_t n = 2 * components;
    if (storage == 0)
        s.keys(std::vector<std::int8_t>(n, 1));
    else if (storage == 1)
        s.keys(std::vector<std::int16_t>(n, 1));
    else
        s.keys(std::vector<float>(n, 1.0f));
    return s;
}

TEST(AnimationTrackChoice, ByChannelTypeAndKeyStorage)
{
    struct Case
    {
        std::uint32_t type;
        std::uint32_t components;
        int storage;
        IAnimationTrackEx* track;
    } cases[] = {
        {1, 3, -1, SceneNodePositionTrack<float>::getInstance()},
        {1, 3, 2, SceneNodePositionTrack<float>::getInstance()},
        {1, 3, 1, SceneNodePositionTrack<short>::getInstance()},
        {1, 3, 0, SceneNodePositionTrack<char>::getInstance()},
        {1, 3, 3, nullptr},
        {2, 1, 0, SceneNodePositionXTrack<char>::getInstance()},
        {3, 1, 1, SceneNodePositionYTrack<short>::getInstance()},
        {4, 1, -1, SceneNodePositionZTrack<float>::getInstance()},
        {5, 4, 1, SceneNodeQuaternionTrack<short>::getInstance()},
        {6, 1, -1, SceneNodeQuaternionAngleTrack<float>::getInstance()},
        {9, 1, 0, SceneNodeQuaternionAngleTrack<char>::getInstance()},
        {10, 3, 0, SceneNodeScaleTrack<char>::getInstance()},
        {11, 1, -1, SceneNodeScaleXTrack<float>::getInstance()},
        {12, 1, 1, SceneNodeScaleYTrack<short>::getInstance()},
        {13, 1, 0, SceneNodeScaleZTrack<char>::getInstance()},
        {14, 1, -1, &CWeightEx::s_Instance},
        {20, 1, -1, &CVisibilityEx::s_Instance},
        {28, 1, -1, &CFloatEx::s_Instance},
        {56, 1, -1, &CFloatEx::s_Instance},
        {70, 1, -1, &CFloatEx::s_Instance},
        {33, 3, -1, &CVector3dEx::s_Instance},
        {67, 3, -1, &CVector3dEx::s_Instance},
        {87, 1, -1, &CTextureTransformEx::s_Instance},
        {91, 1, -1, &CTextureTransformEx::s_Instance},
        {0, 1, -1, nullptr},
        {15, 1, -1, nullptr},
        {27, 1, -1, nullptr},
        {71, 1, -1, nullptr},
        {92, 1, -1, nullptr},
    };
    std::vector<AnimationSetup> setups;
    for (const Case& c : cases)
        setups.push_back(shaped(c.type, c.components, c.storage));
    const LoadedAnimations loaded(setups);
    for (std::size_t i = 0; i < setups.size(); ++i)
        EXPECT_EQ(loaded.choose(i), cases[i].track)
            << "type " << cases[i].type << " storage " << cases[i].storage;
    EXPECT_EQ(collada::getAnimationTrackEx(nullptr), nullptr);
    // Without its key data an animation is chosen by its record alone.
    EXPECT_EQ(collada::getAnimationTrackEx(&loaded.animation(0)),
              SceneNodePositionTrack<float>::getInstance());
}

// Animations that would make every evaluation read past their data get no track.
TEST(AnimationTrackChoice, MalformedAnimationsGetNoTrack)
{
    std::vector<AnimationSetup> setups;
    AnimationSetup noKeys = shaped(1, 3, -1);
    noKeys.msKeys({});
    setups.push_back(noKeys);
    AnimationSetup shortOutput = shaped(1, 3, -1);
    shortOutput.keys(std::vector<float>(5, 1.0f));
    setups.push_back(shortOutput);
    AnimationSetup bytesAsFloats = shaped(28, 1, 0); // value tracks read floats
    setups.push_back(bytesAsFloats);
    AnimationSetup noArrays = shaped(5, 4, 1);
    noArrays.withScaleArrays = false;
    setups.push_back(noArrays);
    AnimationSetup noSampler = shaped(1, 3, -1);
    noSampler.samplerCount = 0;
    setups.push_back(noSampler);
    AnimationSetup noChannel = shaped(1, 3, -1);
    noChannel.channelCount = 0;
    setups.push_back(noChannel);
    // Component and axis-angle tracks read three floats of the default value.
    for (std::uint32_t type : {2u, 4u, 6u, 9u, 11u, 13u})
    {
        AnimationSetup shortDefault = shaped(type, 1, -1);
        shortDefault.defaultValue = {0, 1};
        setups.push_back(shortDefault);
    }
    setups.push_back(shaped(1, 3, -1)); // good; corrupted below
    setups.push_back(shaped(1, 3, -1));
    const LoadedAnimations loaded(setups);
    for (std::size_t i = 0; i + 2 < setups.size(); ++i)
        EXPECT_EQ(loaded.choose(i), nullptr) << i;

    const std::size_t good = setups.size() - 2;
    EXPECT_NE(loaded.choose(good), nullptr);
    // A source index past the table, and a count that runs past the data.
    collada::SAnimationData* data = loaded.mutableData(good);
    collada::SAnimationSampler* sampler =
        const_cast<collada::SAnimationSampler*>(loaded.animation(good).Samplers.data());
    sampler->Output = 2;
    EXPECT_EQ(loaded.choose(good), nullptr);
    sampler->Output = 1;
    const_cast<collada::SAnimationSource&>((*data)[1]).Count = 1000;
    EXPECT_EQ(loaded.choose(good), nullptr);
    EXPECT_EQ(collada::getAnimationTrackEx(&loaded.animation(good), data, 8, "test"), nullptr);

    // A table whose sources do not lie in its bytes is refused before it is used.
    const std::size_t last = setups.size() - 1;
    collada::SAnimationData* other = loaded.mutableData(last);
    EXPECT_FALSE(collada::SAnimationData::prepare(other, 12, "short"));
    std::uint32_t stored[5] = {2, 1, 200, 1, 4};
    EXPECT_FALSE(collada::SAnimationData::prepare(stored, sizeof stored, "outside the arena"));
}

// A streamed segment's source table whose key data does not start on a multiple of its element
// size is read in place by the accessors: the track refuses it instead of reading misaligned.
TEST(AnimationTrackChoice, StreamedKeysOffTheirAlignmentGetNoTrack)
{
    // Two position tracks' records: float keys (4 bytes each) and 16-bit keys (2 bytes each); two
    // keys at 0 and 100 ms of three numbers each.
    const LoadedAnimations loaded({shaped(1, 3, -1), shaped(1, 3, 1)});
    struct Case
    {
        std::size_t animation;
        std::uint32_t timesAt, valuesAt;
        bool accepted;
    } cases[] = {
        {0, 20, 28, true},                     // both on a multiple of four
        {0, 21, 32, false},                    // key times one byte off
        {0, 20, 30, false},                    // floats two bytes off
        {1, 20, 28, true},  {1, 20, 30, true}, // 16-bit keys on a multiple of two
        {1, 20, 29, false},                    // 16-bit keys one byte off
    };
    res::Arena& arena = res::Arena::Instance();
    for (const Case& c : cases)
    {
        // The segment laid out byte by byte (little-endian): the source count, then per source its
        // element count and the offset of its elements from the offset's own cell (at 8 and 16).
        const std::uint32_t size = 64;
        const std::uint32_t offset = arena.allocate(size);
        ASSERT_NE(offset, 0u);
        auto* bytes = static_cast<std::uint8_t*>(arena.pointer(offset));
        const std::uint8_t header[20] = {2, 0, 0, 0,                                          //
                                         2, 0, 0, 0, std::uint8_t(c.timesAt - 8),   0, 0, 0,  //
                                         6, 0, 0, 0, std::uint8_t(c.valuesAt - 16), 0, 0, 0}; //
        std::memcpy(bytes, header, sizeof header);
        // Key times 0 and 100 ms as 32-bit numbers: 00 00 00 00, 64 00 00 00.
        bytes[c.timesAt + 4] = 100;
        // The first number of the first key: 1.0f (3F800000) or the 16-bit 1.
        if (c.animation == 0)
        {
            bytes[c.valuesAt + 2] = 0x80;
            bytes[c.valuesAt + 3] = 0x3F;
        }
        else
            bytes[c.valuesAt] = 1;
        ASSERT_TRUE(collada::SAnimationData::prepare(bytes, size, "segment"));
        const auto* data = reinterpret_cast<const collada::SAnimationData*>(bytes);
        IAnimationTrackEx* track =
            collada::getAnimationTrackEx(&loaded.animation(c.animation), data, size, "segment");
        EXPECT_EQ(track != nullptr, c.accepted)
            << "animation " << c.animation << " times at " << c.timesAt << " values at " << c.valuesAt;
        if (c.accepted)
        {
            EXPECT_EQ(track, loaded.choose(c.animation));
        }
        arena.release(offset);
    }
}

} // namespace
} // namespace vitrel
