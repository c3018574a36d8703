/*
 * Tests the OpenGL ES 2 driver on a headless context, and its texture format table without one. A
 * fixture test may replace entries of the default GL function table with fakes, then calls create,
 * which builds the device and its driver; the driver's answers are compared with what GL reports
 * or with what the fakes were told to say. The fakes read file-level state, a map of texts and a
 * counter, which has to be set before create runs. The table test fills a table from a hand-made
 * extension set and checks one row for each case.
 */
#include "GLDriverTestUtil.h"

#include "engine/video/E_PIXEL_FORMAT.h"

#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::GLCallLog;

// The whole line must match, so the leading spaces and tabs in the expected texts count.
bool logged(const test::LogCapture& log, const std::string& text)
{
    for (const auto& entry : log.entries)
        if (entry.text == text)
            return true;
    return false;
}

/// A device of driver type 1 on a headless window, made through this library's hooks. Tests may
/// change the default function table before `create`; it is restored afterwards.
class GLES2Device : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.created) << context.window.lastError();
        savedHooks = getDeviceHooks();
        // Copied as a whole, so TearDown can undo whichever entries a test replaced without
        // knowing which they were.
        savedFunctions = detail::CProgrammableGLFunctionPointerSet::getDefault();
        installDeviceHooks();
    }
    void TearDown() override
    {
        // The device goes first, while the function table it was created under is still the
        // default one.
        if (device)
            device->drop();
        getDeviceHooks() = savedHooks;
        detail::CProgrammableGLFunctionPointerSet::getDefault() = savedFunctions;
    }
    // Answers null both when no device was made and when its driver is of another class. The
    // driver belongs to the device. Each call overwrites `device`, so a test that calls this
    // repeatedly must drop the earlier device itself.
    COpenGLES2Driver* create()
    {
        device = createDevice(EDT_OGLES2, {1024, 600});
        return device ? dynamic_cast<COpenGLES2Driver*>(device->getVideoDriver()) : nullptr;
    }

    // Declared first, so it exists before the other members and before SetUp, and is destroyed
    // last, after TearDown has dropped the device that uses it.
    test::GLContext context;
    test::LogCapture log;
    SDeviceHooks savedHooks;
    detail::CProgrammableGLFunctionPointerSet savedFunctions;
    IDevice* device = nullptr;
};

TEST_F(GLES2Device, SetsUpOnTheCurrentContextAndClearsTheWindow)
{
    COpenGLES2Driver* driver = create();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->getDriverType(), 8u);
    EXPECT_EQ(driver->queryMaxLightCount(), 8u);
    EXPECT_EQ(driver->getMaxUserClipPlanes(), 6u);
    EXPECT_EQ(driver->getColorFormat(), 10);
    unsigned major = 0, minor = 0;
    // Reads the numbers right after "ES ", so "OpenGL ES 3.2 Mesa" gives 3 and 2, and the expected
    // version is 3 * 100 + 2 = 302. The context's text has to contain "ES " for this to work.
    ASSERT_EQ(std::sscanf(std::strstr(reinterpret_cast<const char*>(glGetString(GL_VERSION)), "ES ") + 3,
                          "%u.%u", &major, &minor),
              2);
    EXPECT_EQ(driver->getGLVersion(), major * 100 + minor);
    EXPECT_GE(driver->getGLVersion(), 200u);
    EXPECT_GE(driver->getShaderLanguageVersion(), 100u);
    EXPECT_GT(driver->getMaxVertexAttributes(), 0);
    EXPECT_EQ(driver->getMaximalPrimitiveCount(), 65535u);
    EXPECT_EQ(driver->getDevice(), device);

    // Features: the fixed set, bit 1 for more than one unit, and the interface's bit 6.
    for (unsigned bit : {0u, 2u, 3u, 4u, 5u, 6u, 8u, 11u, 12u, 18u, 19u, 21u, 24u})
        EXPECT_TRUE(driver->queryFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(bit))) << "bit " << bit;
    // Bits 1, 7, 9 and 17 are in neither list. Bit 1 is compared with the unit count below.
    for (unsigned bit : {10u, 13u, 14u, 15u, 16u, 20u, 22u, 23u})
        EXPECT_FALSE(driver->queryFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(bit))) << "bit " << bit;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // The driver uses at most 8 units: a context with 16 gives 8, one with 4 gives 4.
    EXPECT_EQ(driver->getTextureUnitCount(), static_cast<std::uint32_t>(units < 8 ? units : 8));
    EXPECT_EQ(driver->queryFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(1)), units > 1);

    // The extension set holds exactly the context's names that the table knows.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    std::set<std::string> offered;
    // Splitting at white space compares whole names, so a name that is the beginning of a longer
    // one is not mistaken for it.
    std::istringstream words(extensions);
    for (std::string word; words >> word;)
        offered.insert(word);
    // The null pointer only selects the overload for this enum; the array it returns is indexed by
    // the enum's value.
    const char* const* names = getStringsInternal(static_cast<E_GL_EXTENSION*>(nullptr));
    // Works in both directions: a name the context offers must answer true and any other table
    // name false. Names offered but absent from the table are not visited.
    for (std::uint32_t i = 0; i < EGLE_COUNT; ++i)
        EXPECT_EQ(driver->queryExtension(static_cast<E_GL_EXTENSION>(i)), offered.count(names[i]) == 1)
            << names[i];
    EXPECT_EQ(driver->queryFeature(EVDF_TEXTURE_3D), offered.count("GL_OES_texture_3D") == 1);

    // The log: versions, every extension name behind a tab, the S3TC lines, the names.
    EXPECT_TRUE(logged(log, "    OpenGL|ES driver version is 1.1 or better."));
    EXPECT_TRUE(logged(log, "Available OpenGL extensions:"));
    for (const std::string& name : offered)
        EXPECT_TRUE(logged(log, "\t" + name)) << name;
    // Either extension is enough for the positive line.
    const bool dxt =
        offered.count("GL_EXT_texture_compression_dxt1") || offered.count("GL_EXT_texture_compression_s3tc");
    EXPECT_TRUE(logged(log, dxt ? "Setting EPF_COMPRESSED_RGBA_S3TC_DXT1"
                                : "NO Setting EPF_COMPRESSED_RGBA_S3TC_DXT1"));
    EXPECT_TRUE(logged(log, "Driver informations:"));
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The prefix is added only where it is lacking: "OpenGL ES 3.2" stays as it is, while "ES 3.2"
    // would become "OpenGL ES 3.2".
    EXPECT_EQ(std::string(driver->getName().c_str()),
              version.find("OpenGL ") != std::string::npos ? version : "OpenGL " + version);
    EXPECT_EQ(std::string(driver->getVendorName().c_str()),
              reinterpret_cast<const char*>(glGetString(GL_VENDOR)));

    // The screen framebuffer is the one bound at set-up, sized like the window.
    auto* screen = static_cast<CCommonGLDriverBase::CFramebufferBase*>(driver->getScreenFramebuffer());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(driver->getRenderTargetCount(), 1u);
    // Name 0 is GL's default framebuffer, the window surface itself, not an object the driver
    // generated.
    EXPECT_EQ(screen->getName(), 0u);
    EXPECT_EQ(screen->getSize(), (core::dimension2d<int>(1024, 600)));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 600);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // GL starts with an alignment of 4, so 1 shows that the driver set it. With 1, rows are read
    // without padding: a row of two R8G8B8 pixels takes 6 bytes, where an alignment of 4 would
    // expect 8.
    EXPECT_EQ(alignment, 1);

    // A cleared colour reads back.
    driver->setClearColor(SColor(0, 128, 255, 255));
    driver->clearBuffers(1);
    unsigned char pixel[4] = {};
    glReadPixels(700, 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The colour was given as (0, 128, 255, 255) and reads back in the same order: red, green,
    // blue.
    EXPECT_EQ(pixel[0], 0);
    // The middle value goes through a float and back to the surface's precision, so it may be off
    // by one; 0 and 255 are the ends of the range and come back exactly.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLES2Device, QueryExtensionBeyondTheTableAnswersFalseWithALogLine)
{
    COpenGLES2Driver* driver = create();
    ASSERT_NE(driver, nullptr);
    // Creation logs many lines of its own. Emptying the list makes the final count of 2 mean one
    // line for each refused query.
    log.entries.clear();
    EXPECT_FALSE(driver->queryExtension(static_cast<E_GL_EXTENSION>(439)));
    EXPECT_FALSE(driver->queryExtension(static_cast<E_GL_EXTENSION>(100000)));
    EXPECT_EQ(log.entries.size(), 2u);
}

// Texts the faked glGetString answers; a name without an entry answers the context's own.
std::map<GLenum, const char*>& fakeStrings()
{
    // Lives as long as the process, so a test that fills it must clear it, or a later test using
    // the fake would get stale texts.
    static std::map<GLenum, const char*> strings;
    return strings;
}

const GLubyte* fakeGetString(GLenum name)
{
    // Searching tells a missing name from one mapped to null: an entry holding null makes the fake
    // answer null, as a failed query does, while a missing name goes to the context.
    auto found = fakeStrings().find(name);
    if (found != fakeStrings().end())
        return reinterpret_cast<const GLubyte*>(found->second);
    // Calls GL directly. Going through the default function table would end up in this function
    // again while the fake is installed.
    return glGetString(name);
}

int binaryFormatListReads = 0;

// Claims that there are no shader binary formats, whatever the context has, and counts requests
// for the list of them. Everything except the number of formats is still answered by the context.
void countingGetIntegerv(GLenum name, GLint* values)
{
    if (name == GL_SHADER_BINARY_FORMATS)
        ++binaryFormatListReads;
    if (name == GL_NUM_SHADER_BINARY_FORMATS)
    {
        *values = 0;
        return;
    }
    glGetIntegerv(name, values);
}

// One pair of GL texts with its outcome. The two flags are independent: a version can be refused
// without the warning line. A null text plays a query that failed.
struct VersionCase
{
    const char* version;
    const char* glsl;
    bool created;
    bool warning;
};

TEST_F(GLES2Device, VersionTextsDecideCreation)
{
    // Versions below 1.1, or none at all, log the warning and give no driver. Version 1.1 passes
    // that check without a warning but still gives no driver. Version 2.0 also needs a shading
    // language text of at least 1.00, so null and 0.90 are refused, again without the warning.
    const VersionCase cases[] = {
        {"OpenGL ES 2.0 Mesa 22.3.6", "OpenGL ES GLSL ES 1.00", true, false},
        {"OpenGL ES 3.2 Mesa 22.3.6", "OpenGL ES GLSL ES 3.20", true, false},
        {"OpenGL ES-CM 1.1 Mesa", "OpenGL ES GLSL ES 1.00", false, false},
        {"OpenGL ES 1.0", "OpenGL ES GLSL ES 1.00", false, true},
        {nullptr, "OpenGL ES GLSL ES 1.00", false, true},
        {"OpenGL ES 2.0", nullptr, false, false},
        {"OpenGL ES 2.0", "OpenGL ES GLSL ES 0.90", false, false},
    };
    for (const VersionCase& c : cases)
    {
        SCOPED_TRACE(c.version ? c.version : "(null)");
        fakeStrings() = {{GL_VERSION, c.version}, {GL_SHADING_LANGUAGE_VERSION, c.glsl}};
        detail::CProgrammableGLFunctionPointerSet::getDefault().glGetString = fakeGetString;
        log.entries.clear();
        COpenGLES2Driver* driver = create();
        EXPECT_EQ(driver != nullptr, c.created);
        EXPECT_EQ(logged(log, "    Warning: OpenGL|ES driver version is not 1.1 or better."), c.warning);
        if (driver && std::strstr(c.glsl, "3.20"))
        {
            // The text 3.20 has to come out as 302, not 320, so a comparison of shader language
            // versions must use that form.
            EXPECT_EQ(driver->getShaderLanguageVersion(), 302u);
        }
        if (device)
            device->drop();
        // The next create overwrites this pointer, and after the last round TearDown must not find
        // a device that was already dropped.
        device = nullptr;
    }
    fakeStrings().clear();
}

TEST_F(GLES2Device, MissingExtensionStringAndNoBinaryFormatsAreHarmless)
{
    fakeStrings() = {{GL_EXTENSIONS, nullptr}, {GL_RENDERER, "Mali-400 MP4"}};
    detail::CProgrammableGLFunctionPointerSet& functions =
        detail::CProgrammableGLFunctionPointerSet::getDefault();
    functions.glGetString = fakeGetString;
    functions.glGetIntegerv = countingGetIntegerv;
    binaryFormatListReads = 0;
    COpenGLES2Driver* driver = create();
    // Cleared before the assertion, because a failing ASSERT leaves the test at once and the texts
    // would stay for the next one.
    fakeStrings().clear();
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->getExtensions().none());
    // With a count of zero the driver must not ask for the list at all.
    EXPECT_EQ(binaryFormatListReads, 0);
    EXPECT_TRUE(logged(log, "    GLSL|ES number of binary shader format supported 0"));
    // Extension names are logged behind a tab, so without an extension string no line may begin
    // with one. An empty line is fine, since its first character reads as the terminating zero.
    for (const auto& entry : log.entries)
        EXPECT_NE(entry.text[0], '\t') << entry.text;
    // The renderer name switches the attribute-enable shadow off.
    EXPECT_TRUE(driver->isAttribEnableShadowOff());
    EXPECT_TRUE(logged(log, "Vertex attrib array enable shadow state disabled"));
}

TEST_F(GLES2Device, RendererNamedMali400WithoutMPKeepsTheShadow)
{
    fakeStrings() = {{GL_RENDERER, "Mali-400"}};
    detail::CProgrammableGLFunctionPointerSet::getDefault().glGetString = fakeGetString;
    COpenGLES2Driver* driver = create();
    fakeStrings().clear();
    ASSERT_NE(driver, nullptr);
    EXPECT_FALSE(driver->isAttribEnableShadowOff());
}

// One expected table row: `extensions` are switched on, `format` selects the row, and the
// remaining fields are compared with it in the order of the checks at the end of the test.
struct FormatCase
{
    std::vector<E_GL_EXTENSION> extensions;
    E_PIXEL_FORMAT format;
    std::uint16_t upload;
    std::uint16_t renderBuffer;
    std::int32_t internal;
    std::int32_t transfer;
    std::int32_t type;
    std::uint32_t storage;
};

TEST(GLTextureFormatTable, RowsFollowTheExtensions)
{
    // An empty list shows the starting point and further rows show what an extension changes:
    // RGBA16F uploads as 14 alone and as 29 with half-float textures. Having only the other float
    // size helps too, so RGB32F goes to 29 with half floats and RGB16F to 30 with full floats, but
    // their GL fields stay 0. A compressed row that uploads directly sets only the internal format
    // and leaves transfer format and type at 0.
    const FormatCase cases[] = {
        // Without rgba8 extensions render buffers fall back to 16-bit formats.
        {{}, R8G8B8A8, 14, 7, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0},
        {{}, R8G8B8, 10, 5, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0},
        {{EGLE_OES_rgb8_rgba8}, R8G8B8, 10, 10, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB8_OES},
        {{EGLE_OES_rgb8_rgba8}, R8G8B8A8, 14, 14, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8_OES},
        {{EGLE_ARM_rgba8}, R8G8B8, 10, 14, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0},
        {{}, L8, 0, 5, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0},
        {{}, A8L8, 4, 7, -1, -1, -1, 0},
        {{}, A8R8G8B8, 14, 14, 0, 0, 0, 0},
        // Compressed rows upload decompressed without their extension.
        {{}, COMPRESSED_RGBA_PVRTC_4BPP, 14, 7, 0, 0, 0, 0},
        {{EGLE_IMG_texture_compression_pvrtc},
         COMPRESSED_RGBA_PVRTC_4BPP,
         27,
         7,
         GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,
         0,
         0,
         0},
        {{EGLE_EXT_texture_compression_dxt1},
         COMPRESSED_RGBA_S3TC_DXT1,
         18,
         14,
         GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
         0,
         0,
         0},
        {{EGLE_EXT_texture_compression_dxt1}, COMPRESSED_RGBA_S3TC_DXT3, 14, 14, 0, 0, 0, 0},
        {{}, COMPRESSED_RGB_S3TC_DXT1, 5, 5, 0, 0, 0, 0},
        {{}, COMPRESSED_ATC_RGB, 10, 10, 0, 0, 0, 0},
        {{}, COMPRESSED_RGB_ETC1, 39, 14, GL_ETC1_RGB8_OES, 0, 0, 0},
        // BGRA: Apple's extension takes RGBA as the internal format.
        {{}, B8G8R8A8, 14, 6, 0, 0, 0, 0},
        {{EGLE_APPLE_texture_format_BGRA8888}, B8G8R8A8, 13, 6, GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0},
        {{EGLE_EXT_texture_format_BGRA8888}, B8G8R8A8, 13, 6, GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0},
        // Half-float and float rows use the unsized internal formats OpenGL ES 2 accepts.
        {{}, RGBA16F, 14, 7, 0, 0, 0, 0},
        {{EGLE_OES_texture_half_float}, RGBA16F, 29, 7, GL_RGBA, GL_RGBA, GL_HALF_FLOAT_OES, 0},
        {{EGLE_OES_texture_half_float}, RGB32F, 29, 5, 0, 0, 0, 0},
        {{EGLE_OES_texture_float}, RGB16F, 30, 5, 0, 0, 0, 0},
        {{EGLE_OES_texture_float}, RGB32F, 31, 5, GL_RGB, GL_RGB, GL_FLOAT, 0},
        {{EGLE_OES_texture_float}, RGBA32F, 31, 7, GL_RGBA, GL_RGBA, GL_FLOAT, 0},
        // Depth and stencil.
        {{}, DEPTH16, 40, 32, 0, 0, 0, GL_DEPTH_COMPONENT16},
        {{EGLE_OES_depth_texture, EGLE_OES_depth24}, DEPTH24, 32, 33, 0, 0, 0, GL_DEPTH_COMPONENT24_OES},
        {{EGLE_OES_depth24}, DEPTH32, 40, 33, 0, 0, 0, 0},
        {{EGLE_OES_packed_depth_stencil}, DEPTH24_STENCIL8, 40, 35, 0, 0, 0, GL_DEPTH24_STENCIL8_OES},
        {{}, DEPTH24_STENCIL8, 40, 40, 0, 0, 0, 0},
        {{EGLE_OES_stencil8}, STENCIL1, 40, 38, 0, 0, 0, 0},
        {{EGLE_OES_stencil4}, STENCIL1, 40, 37, 0, 0, 0, 0},
        {{}, STENCIL4, 40, 40, 0, 0, 0, 0},
        {{EGLE_EXT_texture_type_2_10_10_10_REV},
         A2B10G10R10,
         16,
         9,
         GL_RGBA,
         GL_RGBA,
         GL_UNSIGNED_INT_2_10_10_10_REV_EXT,
         0},
    };
    for (const FormatCase& c : cases)
    {
        CCommonGLDriverBase::ExtensionSet extensions;
        for (E_GL_EXTENSION extension : c.extensions)
            extensions.set(extension);
        // Rows are indexed by the format's number, so a format used in a case must be below 40.
        // Building the set and the table anew for each case keeps extensions of one case out of
        // the next.
        CCommonGLDriverBase::STextureFormat table[40];
        CCommonGLDriverBase::fillTextureFormatTable(extensions, table, false);
        const CCommonGLDriverBase::STextureFormat& row = table[c.format];
        SCOPED_TRACE(::testing::Message()
                     << "format " << c.format << " with " << c.extensions.size() << " extensions");
        // These checks do not stop at the first mismatch, so a wrong row shows all of its
        // differing fields at once.
        EXPECT_EQ(row.UploadFormat, c.upload);
        EXPECT_EQ(row.RenderBufferFormat, c.renderBuffer);
        EXPECT_EQ(row.InternalFormat, c.internal);
        EXPECT_EQ(row.Format, c.transfer);
        EXPECT_EQ(row.Type, c.type);
        EXPECT_EQ(row.StorageFormat, c.storage);
    }
}

} // namespace
