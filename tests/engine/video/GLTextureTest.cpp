/*
 * Exercises the driver's textures on a live OpenGL ES 2 context: format choice, upload of levels
 * and cube faces, mipmap generation, sampler state and failure handling. A test creates a texture
 * through the driver, fills its client-side data, then binds it, and the bind is what sends data
 * and sampler state to OpenGL. Results are read back with direct OpenGL calls, through a
 * framebuffer or a drawn quad, so the driver's own bookkeeping is not what vouches for the pixels.
 * Tests about failures or redundant calls swap entries in the driver's function table, which
 * leaves the direct calls untouched.
 */
#include "GLDriverTestUtil.h"

#include "engine/video/ITexture.h"

#include <cstring>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::GLCallLog;

/// A driver set up directly on a headless context; reads textures back through OpenGL.
class GLTexture : public test::GLDriverTest
{
protected:
    void SetUp() override
    {
        test::GLDriverTest::SetUp();
        // Messages logged while the driver was set up are dropped here, so a test can demand that
        // its own action produced exactly one entry.
        log.entries.clear();
    }
    void TearDown() override
    {
        // Zero means that no readback in this test needed a framebuffer.
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
    }

    boost::intrusive_ptr<ITexture> make(const char* name, E_PIXEL_FORMAT format, std::uint32_t width,
                                        std::uint32_t height, bool mipmaps, E_TEXTURE_TYPE type = ETT_2D)
    {
        // Depth is not set, so it keeps the description's default; the refusal message for the
        // cube map shows it as 1.
        STextureDesc desc;
        desc.Type = type;
        desc.PixelFormat = format;
        desc.Width = width;
        desc.Height = height;
        desc.HasMipmaps = mipmaps;
        return driver->createTexture(name, desc);
    }

    /// The RGBA bytes of `level` of a 2D texture, read through a framebuffer of the test's own.
    std::vector<unsigned char> readLevel(const ITexture& texture, int level)
    {
        const auto& glTexture = static_cast<const CCommonGLDriverBase::CTextureBase&>(texture);
        // Each level halves the size but never falls below one texel: level 3 of an 8x4 texture is
        // 1x1, since 4 >> 3 gives 0 and is raised to 1.
        const int width = std::max(1, static_cast<int>(texture.getWidth()) >> level);
        const int height = std::max(1, static_cast<int>(texture.getHeight()) >> level);
        if (!framebuffer)
            glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture.getGLName(),
                               level);
        // The readback is RGBA whatever the texture's format, hence four bytes a pixel even for
        // RGB textures.
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4));
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // The vector has no room for row padding; an alignment of 8, for instance, would pad rows
        // of odd width and write past its end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Back to the window's surface, which later draws and reads expect.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }

    /// The colour a full-window quad sampling `texture` on unit 0 draws at the window's centre;
    /// for formats no framebuffer can hold. Puts the driver's state back afterwards.
    std::vector<unsigned char> sampleCentre(const ITexture& texture)
    {
        const auto& glTexture = static_cast<const CCommonGLDriverBase::CTextureBase&>(texture);
        const char* vertexSource = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
        // The texture coordinate is constant, so every fragment gets the same colour and the
        // result does not depend on how the quad is oriented.
        const char* fragmentSource = "precision mediump float; uniform sampler2D t;"
                                     "void main() { gl_FragColor = texture2D(t, vec2(0.5, 0.5)); }";
        const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
        glShaderSource(vertex, 1, &vertexSource, nullptr);
        glCompileShader(vertex);
        const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(fragment, 1, &fragmentSource, nullptr);
        glCompileShader(fragment);
        const GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // An attribute location takes effect only at the next link, so this has to come before
        // glLinkProgram.
        glBindAttribLocation(program, 0, "p");
        glLinkProgram(program);
        glUseProgram(program);
        // glUniform1i writes to the program in use, so the program must be made current first.
        glUniform1i(glGetUniformLocation(program, "t"), 0);
        glActiveTexture(GL_TEXTURE0);
        // The caller has already bound this texture to unit 0 through the driver, so the direct
        // bind agrees with what the driver was told.
        glBindTexture(GL_TEXTURE_2D, glTexture.getGLName());
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // With no array buffer bound, the pointer given to glVertexAttribPointer is read as client
        // memory; otherwise it would count as an offset into the buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        {
            test::ScopedMesaLeakIgnore ignore;
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glDisableVertexAttribArray(0);
        std::vector<unsigned char> pixel(4);
        glReadPixels(512, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        glUseProgram(0);
        glDeleteProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        // The direct calls above selected unit 0 behind the driver's back; the unit it believes
        // active is selected again before the rest of its state is restored.
        glActiveTexture(GL_TEXTURE0 + driver->getActiveTextureUnit());
        driver->restoreShadowState();
        return pixel;
    }

    test::LogCapture log;
    GLuint framebuffer = 0;
};

struct UploadCase
{
    // Also the key of the readback check: channels at or beyond bytesPerPixel are expected to read
    // as 255.
    const char* name;
    E_PIXEL_FORMAT format;
    std::uint32_t width;
    std::uint32_t height;
    bool mipmaps;
    std::uint32_t bytesPerPixel;
};

/// A distinct byte for every (level, x, y, channel).
unsigned char pattern(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t channel)
{
    // The sum keeps only its low eight bits: level 0, x 99, y 59, channel 3 gives 3418, stored as
    // 90. Neighbouring columns, rows and channels differ by 17, 29 and 7, so a shifted row or
    // swapped channel shows up.
    return static_cast<unsigned char>(level * 61 + x * 17 + y * 29 + channel * 7 + 3);
}

// Fills every level with the pattern, binds once, then compares each level byte by byte. A wrong
// row stride or unpack alignment would shift the rows after the first.
TEST_F(GLTexture, LevelsUploadAndReadBackRowForRow)
{
    const UploadCase cases[] = {
        {"rgba", R8G8B8A8, 8, 4, true, 4},
        {"rgb", R8G8B8, 8, 8, true, 3},
        // Rows of 18, 9 and 3 bytes: every level needs its own unpack alignment.
        {"rgb 6x6", R8G8B8, 6, 6, true, 3},
        {"npot", R8G8B8A8, 100, 60, false, 4},
    };
    for (const UploadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        boost::intrusive_ptr<ITexture> texture = make(c.name, c.format, c.width, c.height, c.mipmaps);
        ASSERT_NE(texture, nullptr);
        for (std::uint8_t level = 0; level < texture->getLevelCount(); ++level)
        {
            const std::uint32_t w = std::max(1u, c.width >> level);
            const std::uint32_t h = std::max(1u, c.height >> level);
            // The map lives for one pass of the loop, so each level is released before the next is
            // mapped and before the bind. Rows are written without padding: level 1 of the 6x6 RGB
            // texture has rows of 3 * 3 = 9 bytes.
            SMapTextureWrite map(texture, EBMA_WRITE, ETCMF_POSITIVE_X, level);
            ASSERT_NE(map.Data, nullptr);
            auto* bytes = static_cast<unsigned char*>(map.Data);
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x)
                    for (std::uint32_t k = 0; k < c.bytesPerPixel; ++k)
                        bytes[(y * w + x) * c.bytesPerPixel + k] = pattern(level, x, y, k);
        }
        ASSERT_TRUE(driver->setTexture(0, texture.get(), ETT_2D));
        ASSERT_TRUE(texture->isBound());
        EXPECT_FALSE(texture->getStatus() & ITexture::ETS_BIND_FAILED);
        for (std::uint8_t level = 0; level < texture->getLevelCount(); ++level)
        {
            const std::uint32_t w = std::max(1u, c.width >> level);
            const std::uint32_t h = std::max(1u, c.height >> level);
            const std::vector<unsigned char> pixels = readLevel(*texture, level);
            int wrong = 0;
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x)
                    for (std::uint32_t k = 0; k < 4; ++k)
                    {
                        // A texture without alpha reads as fully opaque, so the fourth channel of
                        // the RGB cases must be 255.
                        const unsigned char expected = k < c.bytesPerPixel ? pattern(level, x, y, k) : 255;
                        // Mismatches are counted so that a broken level gives one failure instead
                        // of one for each byte.
                        wrong += pixels[(y * w + x) * 4 + k] != expected;
                    }
            EXPECT_EQ(wrong, 0) << "level " << int(level);
        }
        driver->setTexture(0, nullptr, ETT_2D);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLTexture, LuminanceAndAlphaTexturesSample)
{
    struct Case
    {
        E_PIXEL_FORMAT format;
        unsigned char value;
        unsigned char expected[4];
    };
    // Luminance is copied to red, green and blue with full alpha; an alpha texture samples as
    // black with its value in alpha.
    const Case cases[] = {{L8, 0x40, {0x40, 0x40, 0x40, 0xFF}}, {A8, 0x80, {0, 0, 0, 0x80}}};
    for (const Case& c : cases)
    {
        boost::intrusive_ptr<ITexture> texture = make("single channel", c.format, 4, 4, false);
        ASSERT_NE(texture, nullptr);
        // A filter that reads mipmaps would make this one-level texture incomplete, and it would
        // sample as black.
        texture->setMinFilter(ETFT_NEAREST);
        texture->setData(new std::uint8_t[16], true, false);
        // Filling the data after setData still works because the upload waits for the bind below.
        std::memset(texture->getData(), c.value, 16);
        driver->setTexture(0, texture.get(), ETT_2D);
        const std::vector<unsigned char> pixel = sampleCentre(*texture);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(pixel[k], c.expected[k], 1) << "format " << c.format << " channel " << k;
    }
}

// The substitution must be visible twice: in the pixel format the texture reports and in a single
// warning that names both formats.
TEST_F(GLTexture, UnsupportedFormatIsSubstitutedWithAWarning)
{
    boost::intrusive_ptr<ITexture> texture = make("argb", A8R8G8B8, 4, 4, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), R8G8B8A8);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text,
              "creating argb: A8R8G8B8 is not a supported texture pixel format; using R8G8B8A8 "
              "instead");
    EXPECT_EQ(log.entries[0].level, ELL_WARNING);
}

TEST_F(GLTexture, LimitedNonPowerOfTwoRefusesAllButPlainTextures)
{
    // Forces the driver to act as if only limited non-power-of-two support were present, whatever
    // the context offers.
    driver->setExtension(EGLE_APPLE_texture_2D_limited_npot, true);
    EXPECT_NE(make("plain", R8G8B8A8, 100, 60, false), nullptr);
    EXPECT_EQ(make("cube", R8G8B8A8, 100, 100, false, ETT_CUBE_MAP), nullptr);
    EXPECT_EQ(log.only(), "creating cube: Cube Map NPOT (100x100x1) texture not supported");
}

// Only level 0 is supplied. All its texels are equal, so averaging must give exactly the same
// colour at every level, whatever filter is used.
TEST_F(GLTexture, LevelZeroDataGeneratesTheOtherLevels)
{
    boost::intrusive_ptr<ITexture> texture = make("generated", R8G8B8A8, 4, 4, true);
    ASSERT_NE(texture, nullptr);
    std::uint8_t* data = new std::uint8_t[64];
    for (int i = 0; i < 64; i += 4)
    {
        data[i] = 10;
        data[i + 1] = 200;
        data[i + 2] = 30;
        data[i + 3] = 255;
    }
    texture->setData(data, true, true);
    {
        test::ScopedMesaLeakIgnore ignore;
        driver->setTexture(0, texture.get(), ETT_2D);
    }
    // Level 2 of a 4x4 texture is a single texel, hence the four bytes.
    const std::vector<unsigned char> smallest = readLevel(*texture, 2);
    EXPECT_EQ(smallest, (std::vector<unsigned char>{10, 200, 30, 255}));

    // Asked for explicitly, the levels are rebuilt from the new level 0.
    {
        SMapTextureWrite map(texture, EBMA_WRITE);
        ASSERT_NE(map.Data, nullptr);
        std::memset(map.Data, 0xFF, 64);
    }
    {
        test::ScopedMesaLeakIgnore ignore;
        // No setTexture comes in between: this call alone must bring the newly written level 0 to
        // OpenGL and rebuild the levels below it.
        EXPECT_TRUE(texture->generateMipmaps());
    }
    EXPECT_EQ(readLevel(*texture, 1), std::vector<unsigned char>(16, 0xFF));
}

GLenum injectedError = GL_NO_ERROR;

void failingTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)
{
    injectedError = GL_OUT_OF_MEMORY;
}

GLenum injectingGetError()
{
    // Reports the injected error once and then clears it, as glGetError does with its own flag, so
    // a loop that drains errors still ends. Real errors pass through otherwise.
    const GLenum error = injectedError != GL_NO_ERROR ? injectedError : glGetError();
    injectedError = GL_NO_ERROR;
    return error;
}

// The upload runs out of memory inside bind. Afterwards the texture must hold no OpenGL name, and
// the scratch unit it was bound on must not list it.
TEST_F(GLTexture, FailedUploadLeavesNoObjectAndTheBindFailedFlag)
{
    driver->GL.glTexImage2D = failingTexImage2D;
    driver->GL.glGetError = injectingGetError;
    boost::intrusive_ptr<ITexture> texture = make("failing", R8G8B8A8, 4, 4, false);
    ASSERT_NE(texture, nullptr);
    texture->setData(new std::uint8_t[64](), true, false);
    texture->bind(false);
    EXPECT_FALSE(texture->isBound());
    EXPECT_TRUE(texture->getStatus() & ITexture::ETS_BIND_FAILED);
    EXPECT_EQ(static_cast<CCommonGLDriverBase::CTextureBase&>(*texture).getGLName(), 0u);
    EXPECT_EQ(driver->getBoundTexture(driver->getScratchTextureUnit(), ETT_2D), nullptr);
}

TEST_F(GLTexture, SamplerStateAndBindsGoOutOnlyWhenChanged)
{
    boost::intrusive_ptr<ITexture> texture = make("sampled", R8G8B8A8, 4, 4, false);
    ASSERT_NE(texture, nullptr);
    texture->setData(new std::uint8_t[64](), true, false);
    texture->setWrap(ETC_CLAMP_TO_EDGE);
    // Installed after the texture is prepared; only calls made through the driver's table are
    // counted, not the test's own queries.
    test::installCountingFunctions(driver->GL);
    GLCallLog::counts().clear();
    driver->setTexture(1, texture.get(), ETT_2D);
    // Min and mag filter, wrap S and T; wrap R and the maximum level where the context has them.
    const int optional = int(driver->queryFeature(EVDF_TEXTURE_3D)) +
                         int(driver->queryExtension(EGLE_APPLE_texture_max_level));
    // Four calls when the context has neither optional feature, six when it has both.
    EXPECT_EQ(GLCallLog::of("glTexParameteri"), 4 + optional);
    EXPECT_EQ(GLCallLog::of("glTexImage2D"), 1);
    GLint wrap = 0;
    // The query reads the texture on the active unit, so it relies on setTexture having left unit
    // 1 active.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);

    GLCallLog::counts().clear();
    // Binding the same unchanged texture to the same unit must make no OpenGL call at all.
    driver->setTexture(1, texture.get(), ETT_2D);
    EXPECT_EQ(GLCallLog::total(), 0);

    texture->setWrapS(ETC_MIRROR);
    driver->setTexture(1, texture.get(), ETT_2D);
    // One changed parameter costs one call, and the texture, still bound to unit 1, is not bound
    // again.
    EXPECT_EQ(GLCallLog::of("glTexParameteri"), 1);
    EXPECT_EQ(GLCallLog::of("glBindTexture"), 0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT) << "mirroring is sent as repeat";

    // A texture that goes away leaves no trace in the bound-texture table.
    ITexture* raw = texture.get();
    texture = nullptr;
    // The old pointer is only compared, never followed, since the object may be gone by now.
    EXPECT_NE(driver->getBoundTexture(1, ETT_2D), raw);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Gives each face its own grey level, face * 40 (at most 200, so it fits a byte), to show that no
// face lands on another's target.
TEST_F(GLTexture, CubeMapFacesUploadSeparately)
{
    boost::intrusive_ptr<ITexture> texture = make("cube", R8G8B8A8, 2, 2, false, ETT_CUBE_MAP);
    ASSERT_NE(texture, nullptr);
    for (std::uint32_t face = 0; face < 6; ++face)
    {
        // Relies on the engine numbering its faces 0 to 5 in the order of OpenGL's consecutive
        // cube face targets, which the readback below steps through.
        SMapTextureWrite map(texture, EBMA_WRITE, static_cast<E_TEXTURE_CUBE_MAP_FACE>(face));
        ASSERT_NE(map.Data, nullptr);
        std::memset(map.Data, static_cast<int>(face * 40), 16);
    }
    ASSERT_TRUE(driver->setTexture(0, texture.get(), ETT_CUBE_MAP));
    EXPECT_FALSE(texture->getStatus() & ITexture::ETS_BIND_FAILED);
    const GLuint name = static_cast<CCommonGLDriverBase::CTextureBase&>(*texture).getGLName();
    if (!framebuffer)
        glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    for (GLenum face = 0; face < 6; ++face)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                               name, 0);
        unsigned char pixel[4] = {};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], face * 40) << "face " << face;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace
