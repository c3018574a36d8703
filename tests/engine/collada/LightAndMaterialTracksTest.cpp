/*
 * Checks the animation tracks that write a light's diffuse colour and a material's parameters,
 * from the choice of track to the value stored in the target. Two helpers build key data with
 * times 100 ms apart; LoadedAnimations loads it, and choose returns a shared track instance, or
 * null when it refuses the animation. The tests ask that track for values through an accessor, or
 * let it apply them to a light or to the material of parameterMaterial. Material writes also need
 * an applicator record, whose parameter id comes from the material's renderer. Byte results are
 * compared exactly, so truncation and wrapping modulo 256 are part of what is tested.
 */
#include "AnimationFixture.h"

#include "engine/collada/CApplicatorInfo.h"
#include "engine/collada/CLightColorEx.h"
#include "engine/collada/CMaterialParameterEx.h"
#include "engine/video/CMaterial.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <cstring>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace vitrel
{
namespace
{

using namespace collada::animation_track;
using test::AnimationSetup;
using test::LoadedAnimations;

/// Byte keys of a light-colour animation (three bytes a key), millisecond times 0, 100, ….
AnimationSetup lightKeys(const std::vector<std::uint8_t>& bytes)
{
    AnimationSetup s;
    s.type = 16;
    s.outputType = 1;
    s.components = 3;
    std::vector<std::int32_t> times;
    // The division drops an incomplete last key: six bytes give the times 0 and 100, and so would
    // seven.
    for (std::size_t k = 0; k < bytes.size() / 3; ++k)
        times.push_back(static_cast<std::int32_t>(100 * k));
    s.msKeys(times).keys(bytes);
    return s;
}

TEST(LightColorTrack, KeyValuesInterpolationsAndChangesAsBytes)
{
    LoadedAnimations loaded({lightKeys({0, 0, 0, 255, 255, 255}), lightKeys({10, 10, 10, 0, 20, 10}),
                             lightKeys({10, 10, 10, 0, 0, 0, 20, 20, 20})});
    collada::SKeyFrameCache cache = test::noCache();
    collada::IAnimationTrackEx* track = loaded.choose(0);
    // Compared by address, since each track is a single shared instance. The assertion ends the
    // test on a mismatch, before a null track could be called.
    ASSERT_EQ(track, CLightColorEx::getInstance());
    EXPECT_EQ(track->getValueSize(), 3);

    unsigned char out[3];
    // Truncated, not rounded.
    track->getKeyBasedValue(loaded.accessor(0, &cache), 0, 1, 0.5f, out);
    // Halfway from 0 to 255 is 127.5; rounding would store 128.
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[2], 127);
    // The change from key (10, 10, 10) to key (0, 20, 10), modulo 256.
    track->getKeyBasedValue(loaded.accessor(1, &cache), 0, 1, out);
    // Per byte: 0 − 10 = −10 wraps to 246, 20 − 10 stays 10, and 10 − 10 is 0.
    EXPECT_EQ(out[0], 246);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(out[2], 0);
    // The change to an interpolation truncates the interpolation first: keys 10 and 0 at 0.26
    // give 7, minus the reference 20 gives 243 (subtracting first would give 244).
    track->getKeyBasedValue(loaded.accessor(2, &cache), 2, 0, 1, 0.26f, out);
    // The first key number, 2, is the reference; 0 and 1 are the keys interpolated. 10 − 10 × 0.26
    // = 7.4 becomes 7, and 7 − 20 = −13 wraps to 243.
    EXPECT_EQ(out[0], 243);
}

TEST(LightColorTrack, WritesAndReadsOnlyTheDiffuseColour)
{
    boost::intrusive_ptr<video::CLight> light = video::CLight::allocate();
    // Each colour starts with values the track would not write, so a write to the ambient or
    // specular colour shows, and the diffuse alpha of 0.25 shows whether alpha is set.
    light->AmbientColor = video::SColorf(0.1f, 0.2f, 0.3f, 0.4f);
    light->SpecularColor = video::SColorf(0.5f, 0.6f, 0.7f, 0.8f);
    light->DiffuseColor = video::SColorf(0.0f, 0.0f, 0.0f, 0.25f);
    collada::IAnimationTrackEx* track = CLightColorEx::getInstance();

    unsigned char value[3] = {255, 0, 128};
    // A light needs no applicator record, hence the null; the material tracks below find their
    // parameter through one.
    track->applyValue(value, light.get(), nullptr);
    EXPECT_EQ(light->DiffuseColor.r, 1.0f);
    EXPECT_EQ(light->DiffuseColor.g, 0.0f);
    // The factor is 1/255 as a float. The comparison is exact, so the expected value is formed by
    // the same multiplication rather than by dividing by 255.
    EXPECT_EQ(light->DiffuseColor.b, 128.0f * 0.003921569f);
    // The three bytes carry no alpha, so applying them replaces the 0.25 set above with full
    // opacity.
    EXPECT_EQ(light->DiffuseColor.a, 1.0f);
    EXPECT_EQ(light->AmbientColor.b, 0.3f);
    EXPECT_EQ(light->SpecularColor.a, 0.8f);

    // Reading back truncates as well: 0.5 × 255 = 127.5 gives 127 and 0.999 × 255 = 254.745 gives
    // 254, where rounding would give 128 and 255.
    light->DiffuseColor = video::SColorf(0.5f, 0.999f, 0.0f, 0.0f);
    unsigned char back[3];
    CLightColorEx::getInstance()->retrieveValue(light.get(), back);
    EXPECT_EQ(back[0], 127);
    EXPECT_EQ(back[1], 254);
    EXPECT_EQ(back[2], 0);

    // One colour blended with weight 0.3 stays as it is; 100 plus the change 246 moves to 90.
    unsigned char one[3] = {40, 50, 60};
    float weight = 0.3f;
    track->getBlendedValue(one, &weight, 1, back);
    // Scaling by the weight would give 40 × 0.3 = 12 here.
    EXPECT_EQ(back[0], 40);
    EXPECT_EQ(back[2], 60);
    // Values lie one after another, three bytes each, so the second colour starts at index 3 and
    // takes the second weight.
    unsigned char two[6] = {100, 0, 0, 246, 0, 0};
    float weights[2] = {1.0f, 1.0f};
    track->getAddedValue(two, weights, 2, back);
    // 100 + 246 = 346, less 256 is 90: the byte 246 stands for a change of −10, and the sum has to
    // wrap rather than stop at 255.
    EXPECT_EQ(back[0], 90);
}

/// A material with one parameter of each kind the members write.
boost::intrusive_ptr<video::CMaterial> parameterMaterial()
{
    // The tests look these parameters up by name. A name the renderer lacks yields the id 0xFFFF,
    // and applying through that id leaves the material untouched, so names here and in the tests
    // must match.
    boost::intrusive_ptr<video::CMaterialRenderer> renderer =
        test::CMaterialRendererBuilder()
            .parameter("Gain", video::ESPT_CONSTANT, video::ESPVT_FLOAT)
            .parameter("Offset", video::ESPT_CONSTANT, video::ESPVT_FLOAT2)
            .parameter("Direction", video::ESPT_CONSTANT, video::ESPVT_FLOAT3)
            .parameter("Tint", video::ESPT_CONSTANT, video::ESPVT_FLOAT4)
            .parameter("Colour", video::ESPT_CONSTANT, video::ESPVT_COLOR)
            .technique("t")
            .build();
    return video::CMaterial::allocate(renderer, "m", 0);
}

/// A material-parameter animation: `components` numbers a key of kind `outputType`, keys at 0 and
/// 100 ms, with a default record of `count` and `mask` when `defaults` is not empty.
AnimationSetup materialKeys(std::uint32_t outputType, std::uint32_t components,
                            const std::vector<float>& values, std::vector<float> defaults = {},
                            std::uint32_t mask = 15, std::uint32_t count = 0)
{
    AnimationSetup s;
    s.type = 86;
    s.outputType = outputType;
    s.components = components;
    s.defaultValue = std::move(defaults);
    s.defaultMask = mask;
    s.defaultCount = count;
    // Kind 1 stores its keys as bytes and every other kind as floats, including kind 2, which the
    // selection test expects to be refused.
    if (outputType == 1)
    {
        std::vector<std::uint8_t> bytes;
        // Values for byte keys must lie within 0 to 255: converting a float outside the range of
        // the target type is undefined in C++. Fractions are cut off.
        for (float v : values)
            bytes.push_back(static_cast<std::uint8_t>(v));
        s.keys(bytes);
    }
    else
        s.keys(values);
    std::vector<std::int32_t> times;
    // One time per whole key: eight values of four components give two keys, at 0 and 100 ms.
    // `components` must not be zero.
    for (std::size_t k = 0; k < values.size() / components; ++k)
        times.push_back(static_cast<std::int32_t>(100 * k));
    s.msKeys(times);
    return s;
}

TEST(MaterialParameterTracks, SelectionFollowsElementTypeComponentsCountAndMask)
{
    struct Case
    {
        // `count` is how many numbers the default record's value has, and `mask` has one bit for
        // each component the keys drive: 1, 2, 4 and 8 for components 0 to 3.
        std::uint32_t outputType, components, count, mask;
        bool withDefault;
        // Null where the animation must be refused.
        collada::IAnimationTrackEx* expected;
    };
    // Keys of several numbers select a whole-value member by their component count alone.
    // One-number keys need a default record and a mask that either names one component within the
    // count or covers the whole value. So mask 4 selects component 2 for count 3 but nothing for
    // count 2, and mask 3, with two bits set, selects nothing. For a single float, masks 1 and 15
    // both mean the whole value.
    const Case cases[] = {
        {1, 3, 0, 15, false, CMaterialColor3Ex::getInstance()},
        {1, 4, 0, 15, false, CMaterialColor4Ex<-1>::getInstance()},
        {1, 1, 1, 1, true, nullptr},
        {1, 1, 4, 1, true, CMaterialColor4Ex<0>::getInstance()},
        {1, 1, 4, 2, true, CMaterialColor4Ex<1>::getInstance()},
        {1, 1, 4, 4, true, CMaterialColor4Ex<2>::getInstance()},
        {1, 1, 4, 8, true, CMaterialColor4Ex<3>::getInstance()},
        {1, 1, 4, 3, true, nullptr},
        {1, 1, 4, 15, false, nullptr}, // no record
        {6, 2, 0, 15, false, CMaterialFloat2Ex<-1>::getInstance()},
        {6, 3, 0, 15, false, CMaterialFloat3Ex<-1>::getInstance()},
        {6, 4, 0, 15, false, CMaterialFloat4Ex<-1>::getInstance()},
        {6, 1, 1, 15, true, CMaterialFloatEx<-1>::getInstance()},
        {6, 1, 1, 1, true, CMaterialFloatEx<-1>::getInstance()},
        {6, 1, 1, 2, true, nullptr},
        {6, 1, 2, 1, true, CMaterialFloat2Ex<0>::getInstance()},
        {6, 1, 2, 2, true, CMaterialFloat2Ex<1>::getInstance()},
        {6, 1, 2, 4, true, nullptr},
        {6, 1, 3, 1, true, CMaterialFloat3Ex<0>::getInstance()},
        {6, 1, 3, 2, true, CMaterialFloat3Ex<1>::getInstance()},
        {6, 1, 3, 4, true, CMaterialFloat3Ex<2>::getInstance()},
        {6, 1, 4, 8, true, CMaterialFloat4Ex<3>::getInstance()},
        {6, 1, 5, 1, true, nullptr},
        {6, 1, 1, 15, false, nullptr}, // float one-number keys need a record
        {6, 5, 0, 15, false, nullptr},
        {2, 3, 0, 15, false, nullptr},
    };
    for (const Case& c : cases)
    {
        // Enough keys for any whole-value member: four numbers a key.
        std::vector<float> values(8 * c.components, 1.0f);
        // An empty default vector means no record to materialKeys, so a case with a record passes
        // at least one number even when its count is 0.
        AnimationSetup s = materialKeys(c.outputType, c.components, values,
                                        c.withDefault ? std::vector<float>(c.count ? c.count : 1, 0.0f)
                                                      : std::vector<float>{},
                                        c.mask, c.count);
        // materialKeys made eight times from these values, one per key. With two times instead,
        // one-component data still offers four numbers a key, so a null result comes from the
        // selection rule and not from too little data.
        s.msKeys({0, 100});
        LoadedAnimations loaded({s});
        EXPECT_EQ(loaded.choose(0), c.expected) << "type " << c.outputType << " components " << c.components
                                                << " count " << c.count << " mask " << c.mask;
    }
}

// Every material member: its value size and identity, and the parameter its applicator sets from a full value
// (floats as they are; three bytes with alpha 255 and four bytes as the colour's bytes in order).
// A material parameter is never read back.
TEST(MaterialParameterTracks, EachMemberHasItsSizeIdentityAndSetter)
{
    boost::intrusive_ptr<video::CMaterial> material = parameterMaterial();
    struct Row
    {
        collada::IAnimationTrackEx* track;
        // Bytes of the full value, not of the animated part: a member that animates one component
        // of a three-float parameter still has size 12, because it fills the other components from
        // the default.
        int size;
        const char* parameter;
    };
    const Row rows[] = {
        {CMaterialFloatEx<-1>::getInstance(), 4, "Gain"},
        {CMaterialFloat2Ex<0>::getInstance(), 8, "Offset"},
        {CMaterialFloat2Ex<1>::getInstance(), 8, "Offset"},
        {CMaterialFloat3Ex<0>::getInstance(), 12, "Direction"},
        {CMaterialFloat3Ex<1>::getInstance(), 12, "Direction"},
        {CMaterialFloat3Ex<2>::getInstance(), 12, "Direction"},
        {CMaterialFloat4Ex<0>::getInstance(), 16, "Tint"},
        {CMaterialFloat4Ex<1>::getInstance(), 16, "Tint"},
        {CMaterialFloat4Ex<2>::getInstance(), 16, "Tint"},
        {CMaterialFloat4Ex<3>::getInstance(), 16, "Tint"},
        {CMaterialFloat2Ex<-1>::getInstance(), 8, "Offset"},
        {CMaterialFloat3Ex<-1>::getInstance(), 12, "Direction"},
        {CMaterialFloat4Ex<-1>::getInstance(), 16, "Tint"},
        {CMaterialColor4Ex<0>::getInstance(), 4, "Colour"},
        {CMaterialColor4Ex<1>::getInstance(), 4, "Colour"},
        {CMaterialColor4Ex<2>::getInstance(), 4, "Colour"},
        {CMaterialColor4Ex<3>::getInstance(), 4, "Colour"},
        {CMaterialColor3Ex::getInstance(), 3, "Colour"},
        {CMaterialColor4Ex<-1>::getInstance(), 4, "Colour"},
    };
    std::set<const collada::IAnimationTrackEx*> members;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.parameter << " size " << row.size);
        members.insert(row.track);
        EXPECT_EQ(row.track->getValueSize(), row.size);
        // One byte more than the largest value of 16, so that a write past the end of any member's
        // value hits the filler and is noticed.
        unsigned char out[17];
        std::memset(out, 0xAB, sizeof out);
        row.track->getIdentityValue(out);
        // Identity is all zero bytes over exactly the value's size; for size 3, bytes 3 to 16 must
        // still hold the filler.
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(out[i], i < row.size ? 0 : 0xAB) << i;

        std::memset(out, 0xAB, sizeof out);
        static_cast<const collada::CAnimationTrackEx*>(row.track)->retrieveValue(material.get(), out);
        EXPECT_EQ(out[0], 0xAB) << "nothing read back";

        const std::uint16_t id = material->getMaterialRenderer()->getParameterID(row.parameter, 0);
        CMaterialApplicatorInfo info(row.parameter, id);
        const std::string name = row.parameter;
        if (name == "Colour")
        {
            unsigned char bytes[4] = {10, 20, 30, 40};
            row.track->applyValue(bytes, material.get(), &info);
            video::SColor c;
            ASSERT_TRUE(material->getParameter(id, 0, c));
            unsigned char stored[4];
            // Copied out as raw memory, since the order of the bytes in the stored colour is what
            // is being tested.
            std::memcpy(stored, &c, 4);
            EXPECT_EQ(stored[0], 10);
            EXPECT_EQ(stored[1], 20);
            EXPECT_EQ(stored[2], 30);
            // A three-byte value has no alpha of its own and must not pick up the fourth byte, 40,
            // that lies behind it in the input.
            EXPECT_EQ(stored[3], row.size == 3 ? 255 : 40);
            continue;
        }
        // Four different numbers, so swapped components show. All are exact in binary, which
        // allows the equality checks; smaller members read only the leading ones.
        float floats[4] = {1.5f, -2.0f, 3.25f, 8.0f};
        row.track->applyValue(floats, material.get(), &info);
        if (name == "Gain")
        {
            float f = 0;
            ASSERT_TRUE(material->getParameter(id, 0, f));
            EXPECT_EQ(f, 1.5f);
        }
        else if (name == "Offset")
        {
            core::vector2d<float> v;
            ASSERT_TRUE(material->getParameter(id, 0, v));
            EXPECT_EQ(v, core::vector2d<float>(1.5f, -2.0f));
        }
        else if (name == "Direction")
        {
            core::vector3d<float> v;
            ASSERT_TRUE(material->getParameter(id, 0, v));
            EXPECT_EQ(v, core::vector3d<float>(1.5f, -2.0f, 3.25f));
        }
        else
        {
            core::vector4d<float> v;
            ASSERT_TRUE(material->getParameter(id, 0, v));
            EXPECT_EQ(v.X, 1.5f);
            EXPECT_EQ(v.Y, -2.0f);
            EXPECT_EQ(v.Z, 3.25f);
            EXPECT_EQ(v.W, 8.0f);
        }
        // Reset for the next row of the same parameter.
        const float zeros[4] = {0, 0, 0, 0};
        // Without this, a following row that set nothing would still find 1.5 and the rest in
        // place and pass. The array is const, so the cast relies on applyValue only reading its
        // input.
        row.track->applyValue(const_cast<float*>(zeros), material.get(), &info);
    }
    // Equal instances would collapse in the set; the number has to follow the table when rows are
    // added or removed.
    EXPECT_EQ(members.size(), 19u) << "each row is a member of its own";
}

TEST(MaterialParameterTracks, WholeValueOnOneNumberKeysNeedsAFullOutput)
{
    // Count 3 with mask 7 picks the whole three-float member, which reads three numbers a key:
    // two keys of one number each are refused.
    test::LogCapture log;
    // The log capture is set up first, so that it catches a message from loading as well as one
    // from choosing. Two three-float keys need six numbers, and only two are there.
    LoadedAnimations loaded({materialKeys(6, 1, {1, 2}, {0, 0, 0}, 7, 3)});
    EXPECT_EQ(loaded.choose(0), nullptr);
    EXPECT_FALSE(log.entries.empty());
}

TEST(MaterialParameterTracks, AppliesValuesThroughTheRecordsParameter)
{
    boost::intrusive_ptr<video::CMaterial> material = parameterMaterial();
    collada::SKeyFrameCache cache = test::noCache();
    LoadedAnimations loaded({
        materialKeys(1, 3, {10, 20, 30, 40, 50, 60}),     // 0: three-byte colour
        materialKeys(6, 1, {9, 5}, {1, 2, 3, 4}, 4, 4),   // 1: component 2 of a four-float
        materialKeys(6, 1, {7, 8}, {1, 2, 3}, 4, 3),      // 2: component 2 of a three-float
        materialKeys(1, 1, {10, 20}, {0, 0, 0, 0}, 1, 4), // 3: byte component 0
        materialKeys(6, 2, {1, 2, 3, 4}),                 // 4: whole two-float
    });
    const std::uint16_t colour = material->getMaterialRenderer()->getParameterID("Colour", 0);
    const std::uint16_t tint = material->getMaterialRenderer()->getParameterID("Tint", 0);
    const std::uint16_t direction = material->getMaterialRenderer()->getParameterID("Direction", 0);
    const std::uint16_t offset = material->getMaterialRenderer()->getParameterID("Offset", 0);

    CMaterialApplicatorInfo colourInfo("Colour", colour);
    // Key 0 holds (10, 20, 30); the stored colour gets alpha 255 because the keys have three
    // bytes.
    loaded.choose(0)->applyKeyBasedValue(loaded.accessor(0, &cache), 0, material.get(), &colourInfo);
    video::SColor c;
    ASSERT_TRUE(material->getParameter(colour, 0, c));
    EXPECT_EQ(c.color, video::SColor(10, 20, 30, 255).color);

    CMaterialApplicatorInfo tintInfo("Tint", tint);
    // Mask 4 drives component 2, so key 0 puts its 9 in place of the default's 3, and the other
    // three components come from the default (1, 2, 3, 4).
    loaded.choose(1)->applyKeyBasedValue(loaded.accessor(1, &cache), 0, material.get(), &tintInfo);
    core::vector4d<float> v4;
    ASSERT_TRUE(material->getParameter(tint, 0, v4));
    EXPECT_EQ(v4.X, 1.0f);
    EXPECT_EQ(v4.Y, 2.0f);
    EXPECT_EQ(v4.Z, 9.0f);
    EXPECT_EQ(v4.W, 4.0f);

    // Count 3, mask 4: component 2 animated, 0 and 1 at the default; 7 to 8 at 0.5 gives 7.5.
    CMaterialApplicatorInfo directionInfo("Direction", direction);
    loaded.choose(2)->applyKeyBasedValue(loaded.accessor(2, &cache), 0, 1, 0.5f, material.get(),
                                         &directionInfo);
    core::vector3d<float> v3;
    ASSERT_TRUE(material->getParameter(direction, 0, v3));
    EXPECT_EQ(v3.X, 1.0f);
    EXPECT_EQ(v3.Y, 2.0f);
    EXPECT_EQ(v3.Z, 7.5f);

    // Whole two-float values interpolate per component.
    CMaterialApplicatorInfo offsetInfo("Offset", offset);
    // Time 50 lies halfway between the keys at 0 and 100: 1 to 3 gives 2, and 2 to 4 gives 3.
    loaded.choose(4)->applyValue(loaded.accessor(4, &cache), 50, material.get(), &offsetInfo, true);
    core::vector2d<float> v2;
    ASSERT_TRUE(material->getParameter(offset, 0, v2));
    EXPECT_EQ(v2.X, 2.0f);
    EXPECT_EQ(v2.Y, 3.0f);

    // Replaying the same value leaves the dirty masks alone.
    material->getState().ParameterDirtyMask = 0;
    material->getState().HashDirtyMask = 0;
    loaded.choose(1)->applyKeyBasedValue(loaded.accessor(1, &cache), 0, material.get(), &tintInfo);
    EXPECT_EQ(material->getState().ParameterDirtyMask, 0);
    EXPECT_EQ(material->getState().HashDirtyMask, 0);

    // A parameter the renderer lacks, or no material record, leaves the material untouched.
    CMaterialApplicatorInfo missing("Missing", material->getMaterialRenderer()->getParameterID("Missing", 0));
    EXPECT_EQ(missing.getParameterID(), 0xFFFF);
    // Key 1, not key 0, is used here: its (40, 50, 60) differs from the stored colour, so a write
    // that did go through would mark the material dirty.
    loaded.choose(0)->applyKeyBasedValue(loaded.accessor(0, &cache), 1, material.get(), &missing);
    loaded.choose(0)->applyKeyBasedValue(loaded.accessor(0, &cache), 1, material.get(), nullptr);
    EXPECT_EQ(material->getState().ParameterDirtyMask, 0);

    // A single value blended with weight 0.5 is applied unchanged.
    float single[4] = {5, 6, 7, 8};
    float half = 0.5f;
    loaded.choose(1)->applyBlendedValue(single, &half, 1, material.get(), &tintInfo);
    ASSERT_TRUE(material->getParameter(tint, 0, v4));
    EXPECT_EQ(v4.X, 5.0f);
    EXPECT_EQ(v4.W, 8.0f);

    // Change values reach the material through the record (the delta path).
    int hint = 0;
    // The change runs from time 0 to time 150. The later time is past the last key at 100 ms, so
    // it takes that key's 20, and 20 − 10 = 10.
    static_cast<collada::CAnimationTrackEx*>(loaded.choose(3))
        ->applyValue(loaded.accessor(3, &cache), 0, 150, material.get(), &colourInfo, hint, false);
    ASSERT_TRUE(material->getParameter(colour, 0, c));
    EXPECT_EQ(c.getRed(), 10u);
}

TEST(MaterialParameterTracks, ByteInterpolationsAndChanges)
{
    collada::SKeyFrameCache cache = test::noCache();
    LoadedAnimations loaded({
        materialKeys(1, 4, {10, 0, 0, 0, 20, 0, 0, 0}),             // whole four bytes
        materialKeys(1, 1, {10, 20}, {0, 0, 0, 0}, 8, 4),           // component 3
        materialKeys(1, 1, {250, 5, 20}, {0, 0, 0, 0}, 2, 4),       // component 1
        materialKeys(6, 1, {1.5f, 4.0f, 2.0f}, {0, 0, 0, 0}, 8, 4), // float component 3
    });
    unsigned char out[4] = {0, 0, 0, 0};
    loaded.choose(0)->getKeyBasedValue(loaded.accessor(0, &cache), 0, 1, 0.26f, out);
    // 10 + 10 × 0.26 = 12.6, truncated to 12.
    EXPECT_EQ(out[0], 12);
    loaded.choose(1)->getKeyBasedValue(loaded.accessor(1, &cache), 0, 1, 0.26f, out);
    // An interpolated value, unlike a change below, is a full value: the result stands at the
    // component's own index.
    EXPECT_EQ(out[3], 12);
    // A byte component change from 250 to 5 is 11, written into component 0.
    std::memset(out, 0, sizeof out);
    // Cleared because the previous calls left their results in the buffer, and the check of byte 1
    // needs a known start.
    loaded.choose(2)->getKeyBasedValue(loaded.accessor(2, &cache), 0, 1, out);
    // 5 − 250 = −245, which is 11 modulo 256. The keys drive component 1, yet the change stands at
    // index 0.
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[1], 0);
    // d0 = 11, d1 = (20 − 250) mod 256 = 26: 11 + 15 × 0.5 = 18.5, truncated.
    loaded.choose(2)->getKeyBasedValue(loaded.accessor(2, &cache), 0, 1, 2, 0.5f, out);
    EXPECT_EQ(out[0], 18);
    // A float component change lands in component 0 also for component 3.
    float f[4] = {0, 0, 0, 0};
    loaded.choose(3)->getKeyBasedValue(loaded.accessor(3, &cache), 0, 1, f);
    // 4 − 1.5 = 2.5; floats do not wrap.
    EXPECT_EQ(f[0], 2.5f);
    EXPECT_EQ(f[3], 0.0f);
    // (4 − 1.5) + ((2 − 1.5) − (4 − 1.5)) × 0.25 = 2.0.
    loaded.choose(3)->getKeyBasedValue(loaded.accessor(3, &cache), 0, 1, 2, 0.25f, f);
    EXPECT_EQ(f[0], 2.0f);
}

// A byte component member forms its full value from the default's four bytes, whatever the
// parameter's count: for count 3 the fourth byte is the default's too.
TEST(MaterialParameterTracks, ByteComponentsKeepAllFourDefaultBytes)
{
    collada::SKeyFrameCache cache = test::noCache();
    AnimationSetup s = materialKeys(1, 1, {10, 20}, {}, 1, 3);
    // The record's default is given as raw bytes here, in place of the float defaults left empty
    // above.
    s.defaultBytes = {1, 2, 3, 4};
    LoadedAnimations loaded({s});
    ASSERT_EQ(loaded.choose(0), CMaterialColor4Ex<0>::getInstance());
    unsigned char out[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    loaded.choose(0)->getKeyBasedValue(loaded.accessor(0, &cache), 0, out);
    // Key 0 replaces byte 0 with 10. The last byte is the default's 4, neither the 0xAB filler nor
    // an opaque 255.
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{10, 2, 3, 4}));
}

TEST(TrackBytes, FloatToByteConversionsStayInRange)
{
    // Converting an out-of-range float straight to a byte is undefined in C++, so these results
    // are fixed by the functions themselves. byteOf is no plain clamp: negatives and NaN give 0,
    // 300.5 is cut to 300 and wraps to 44, and 1e20 gives 255.
    EXPECT_EQ(byteOf(-3.0f), 0);
    EXPECT_EQ(byteOf(300.5f), 44);
    EXPECT_EQ(byteOf(1e20f), 0xFF);
    EXPECT_EQ(byteOf(std::numeric_limits<float>::quiet_NaN()), 0);
    // Here negatives wrap, −10 + 256 = 246, as byte changes need; a value far below the integer
    // range gives 0 instead.
    EXPECT_EQ(wrappedByteOf(-10.0f), 246);
    EXPECT_EQ(wrappedByteOf(-1e20f), 0);
}

} // namespace
} // namespace vitrel
