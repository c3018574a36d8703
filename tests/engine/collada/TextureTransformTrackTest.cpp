#include "AnimationFixture.h"

#include "engine/collada/CApplicatorInfo.h"
#include "engine/collada/CTextureTransformEx.h"
#include "engine/video/CMaterial.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

namespace vitrel
{
namespace
{

using namespace collada::animation_track;
using collada::SAnimationAccessor;
using collada::SKeyFrameCache;
using test::AnimationSetup;
using test::LoadedAnimations;

/// A material whose parameter 1 is the texture matrix the track writes.
boost::intrusive_ptr<video::CMaterial> texturedMaterial()
{
    boost::intrusive_ptr<video::CMaterialRenderer> renderer =
        test::CMaterialRendererBuilder()
            .parameter("Gain", video::ESPT_CONSTANT, video::ESPVT_FLOAT)
            .parameter("TexMatrix", video::ESPT_TEXTURE_MATRIX, video::ESPVT_FLOAT4X4)
            .technique("t")
            .build();
    return video::CMaterial::allocate(renderer, "m", 0);
}

TEST(TextureTransformTrack, AppliesTheTextureMatrixToTheNamedParameter)
{
    boost::intrusive_ptr<video::CMaterial> material = texturedMaterial();
    CMaterialApplicatorInfo info(1);
    float value[5] = {0.1f, 0.2f, 90.0f, 2.0f, 3.0f};
    material->getState().ParameterDirtyMask = 0;
    CTextureTransformEx::s_Instance.applyValue(value, material.get(), &info);
    core::CMatrix4<float> m;
    ASSERT_TRUE(material->getParameter(1, m));
    EXPECT_FALSE(m.getIdentityFlag());
    // The degree factor 0.017453313 leaves cos 90° a few millionths from 0.
    EXPECT_NEAR(m[0], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m[1], 3.0f);
    EXPECT_FLOAT_EQ(m[4], -2.0f);
    EXPECT_NEAR(m[5], 0.0f, 1e-5f);
    EXPECT_NEAR(m[8], 2.1f, 1e-5f);
    EXPECT_NEAR(m[9], 0.2f, 1e-5f);
    EXPECT_EQ(m[10], 1.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[2], 0.0f);
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(material->getState().ParameterDirtyMask, 0xFF);

    // Without a material record nothing is written.
    CApplicatorInfo plain;
    float identity[5];
    CTextureTransformEx::s_Instance.getIdentityValue(identity);
    CTextureTransformEx::s_Instance.applyValue(identity, material.get(), &plain);
    ASSERT_TRUE(material->getParameter(1, m));
    EXPECT_FLOAT_EQ(m[1], 3.0f);
}

TEST(TextureTransformTrack, BlendWeightsInPlaceAndScalesStartFromOne)
{
    float values[10] = {0.2f, 0.4f, 10.0f, 1.0f, 1.0f, 0.6f, 0.0f, 30.0f, 1.0f, 1.0f};
    float weights[2] = {0.5f, 0.5f};
    float out[5];
    CTextureTransformEx::s_Instance.getBlendedValue(values, weights, 2, out);
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    EXPECT_FLOAT_EQ(out[1], 0.2f);
    EXPECT_FLOAT_EQ(out[2], 20.0f);
    EXPECT_FLOAT_EQ(out[3], 2.0f);
    EXPECT_FLOAT_EQ(out[4], 2.0f);
    EXPECT_FLOAT_EQ(values[2], 5.0f);
}

TEST(TextureTransformTrack, ChannelsReplaceTheirComponentAtATime)
{
    AnimationSetup rotation = AnimationSetup().msKeys({0, 1000}).keys(std::vector<float>{0, 90});
    rotation.type = 89;
    const LoadedAnimations loaded({rotation});
    SKeyFrameCache cache = test::noCache();
    const SAnimationAccessor a = loaded.accessor(0, &cache);
    ASSERT_EQ(a.Track, &CTextureTransformEx::s_Instance);
    float out[5];
    int hint = 7;
    CTextureTransformEx::s_Instance.getValue(a, 500, out, hint, true);
    EXPECT_EQ(hint, 7);
    const float expected[5] = {0.0f, 0.0f, 45.0f, 1.0f, 1.0f};
    for (int c = 0; c < 5; ++c)
        EXPECT_FLOAT_EQ(out[c], expected[c]) << c;
    CTextureTransformEx::s_Instance.getValue(a, 500, out, false);
    EXPECT_EQ(out[2], 0.0f);
    // The change from the key at or before the reference time.
    CTextureTransformEx::s_Instance.getValue(a, 1000, 500, out, hint, true);
    EXPECT_FLOAT_EQ(out[2], -45.0f);

    boost::intrusive_ptr<video::CMaterial> material = texturedMaterial();
    CMaterialApplicatorInfo info(1);
    CTextureTransformEx::s_Instance.applyValue(a, 1000, material.get(), &info, hint, true);
    core::CMatrix4<float> m;
    ASSERT_TRUE(material->getParameter(1, m));
    EXPECT_NEAR(m[1], 1.0f, 1e-5f);
}

TEST(TextureTransformTrack, ASearchWithoutInterpolationTurnsItOffForTheFollowingChannels)
{
    // Channel 0 (translation u) keys 0 → 1 over 0..1000 ms; channel 1 has another type and its last
    // key at 200 ms; channel 2 (scale v) keys 4 → 8 over 0..1000 ms. At 500 ms channel 0 is
    // interpolated (0.5); channel 1 writes nothing, but its search past the last key asks for no
    // interpolation, so channel 2 gives its key 0 value (4), not 6.
    AnimationSetup setup = AnimationSetup().msKeys({0, 1000}).keys(std::vector<float>{0, 1});
    setup.type = 87;
    setup.defaultValue = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    setup.further = {{20, {0, 200}, {7, 7}}, {91, {0, 1000}, {4, 8}}};
    const LoadedAnimations loaded({setup});
    SKeyFrameCache cache = test::noCache();
    const SAnimationAccessor a = loaded.accessor(0, &cache);
    ASSERT_EQ(a.Track, &CTextureTransformEx::s_Instance);
    ASSERT_EQ(a.getChannelsCount(), 3);

    float out[5];
    int hint = 0;
    CTextureTransformEx::s_Instance.getValue(a, 500, out, hint, true);
    const float expected[5] = {0.5f, 0.0f, 0.0f, 1.0f, 4.0f};
    for (int c = 0; c < 5; ++c)
        EXPECT_FLOAT_EQ(out[c], expected[c]) << c;

    // The change from the reference time 0: 0.5 - 0 and 4 - 4 over the default value.
    CTextureTransformEx::s_Instance.getValue(a, 0, 500, out, hint, true);
    const float change[5] = {0.5f, 0.0f, 0.0f, 1.0f, 0.0f};
    for (int c = 0; c < 5; ++c)
        EXPECT_FLOAT_EQ(out[c], change[c]) << c;
}

} // namespace
} // namespace vitrel
