#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IReadFile.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/CGLSLShaderManager.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/SColor.h"
#include "LogCapture.h"
#include "ShaderTestUtil.h"
#include "platform/GLWindow.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

using namespace vitrel;
using namespace vitrel::video;
using boost::intrusive_ptr;

namespace
{

// A program whose light, fog and ambient uniforms are all active.
const char* const LitVertex = "attribute vec4 Vertex;\n"
                              "uniform mat4 WorldViewProjectionMatrix;\n"
                              "uniform vec3 Light0Position;\n"
                              "varying vec4 lit;\n"
                              "void main()\n"
                              "{\n"
                              "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
                              "    lit = vec4(Light0Position, 1.0);\n"
                              "}\n";
const char* const LitFragment =
    "precision mediump float;\n"
    "uniform vec4 SceneAmbientLight;\n"
    "uniform vec4 Fog1Color;\n"
    "uniform float Fog1Density;\n"
    "uniform vec2 Fog1StartEnd;\n"
    "varying vec4 lit;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = vec4(SceneAmbientLight.rgb, 1.0);\n"
    // A branch on a uniform keeps every uniform active (a product with 0.0 is folded away and
    // the compiler drops the uniforms), while the default fog density leaves the colour alone.
    "    if (Fog1Density > 1.0e30)\n"
    "        gl_FragColor += lit + Fog1Color + vec4(Fog1StartEnd, 0.0, 0.0);\n"
    "}\n";

/// A program made by `shaders` from in-memory sources.
intrusive_ptr<IShader> makeProgram(CGLSLShaderManager& shaders, io::IFileSystem& files, const char* name,
                                   const char* vertex, const char* fragment)
{
    intrusive_ptr<io::IReadFile> vs(files.createMemoryReadFile(const_cast<char*>(vertex),
                                                               static_cast<int>(std::strlen(vertex)),
                                                               "lit.vs", false),
                                    false);
    intrusive_ptr<io::IReadFile> fs(files.createMemoryReadFile(const_cast<char*>(fragment),
                                                               static_cast<int>(std::strlen(fragment)),
                                                               "lit.fs", false),
                                    false);
    return shaders.createShader(name, "lit.vs", "", "lit.fs", "", vs.get(), fs.get());
}

/// Builds a one-pass renderer around `program` with automatic binding; its registered id.
std::uint16_t buildAround(CMaterialRendererManager& manager, const intrusive_ptr<IShader>& program,
                          const char* name)
{
    manager.beginMaterialRenderer(name, true);
    manager.beginTechnique("t", true);
    manager.addRenderPass(program, detail::renderpass::SRenderState());
    manager.endTechnique(true, 0);
    return manager.endMaterialRenderer();
}

/// The binding-table entry of the program's uniform `uniform`.
std::uint16_t entryOf(const CMaterialRenderer& renderer, const char* uniform)
{
    const SRenderPass& pass = renderer.getTechnique(0)->Passes[0];
    const std::uint16_t index = pass.Shader->getParameterID(uniform, ESS_VERTEX);
    return index == 0xFFFF ? 0xFFFF : pass.BindingTable[index];
}

void expectDriverGlobals(const IVideoDriver& driver, const CMaterialRenderer& renderer)
{
    const CGlobalMaterialParameterManager& globals = *driver.getGlobalMaterialParameterManager();
    EXPECT_EQ(entryOf(renderer, "Light0Position"), 0x8000 | globals.getParameterID("DynamicLight0"));
    EXPECT_EQ(entryOf(renderer, "SceneAmbientLight"), 0x8000 | driver.getSceneAmbientLightID());
    EXPECT_EQ(entryOf(renderer, "Fog1Color"), 0x8000 | globals.getParameterID("FogColor1"));
    EXPECT_EQ(entryOf(renderer, "Fog1Density"), 0x8000 | globals.getParameterID("FogDensity1"));
    EXPECT_EQ(entryOf(renderer, "Fog1StartEnd"), 0x8000 | globals.getParameterID("FogStartEnd1"));
    EXPECT_EQ(entryOf(renderer, "WorldViewProjectionMatrix"), 0xFFFF);
    EXPECT_EQ(renderer.getParameterCount(), 0);
}

// Programs linked by Mesa's software renderer through a headless window, under a driver that
// has the driver's global parameters but no dynamic lights.
class GLProgramBinding : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_window = std::make_unique<platform::GLWindow>();
        if (!s_window->create(64, 64))
            s_window.reset();
    }
    static void TearDownTestSuite() { s_window.reset(); }

    GLProgramBinding() : shaders(new CGLSLShaderManager), setup(folder, shaders)
    {
        folder.write("glsl.config", "");
    }
    void SetUp() override { ASSERT_TRUE(s_window) << "no OpenGL ES context"; }

    static std::unique_ptr<platform::GLWindow> s_window;
    test::CTempWorkingFolder folder;
    CGLSLShaderManager* shaders;
    test::SDriverSetup setup;
};

std::unique_ptr<platform::GLWindow> GLProgramBinding::s_window;

TEST_F(GLProgramBinding, LightFogAndAmbientUniformsBindTheDriversGlobals)
{
    intrusive_ptr<IShader> program = makeProgram(*shaders, *setup.fileSystem, "lit", LitVertex, LitFragment);
    ASSERT_NE(program, nullptr);
    CMaterialRendererManager& manager = *setup.driver->getMaterialRendererManager();
    test::LogCapture log;
    const std::uint16_t id = buildAround(manager, program, "lit");
    ASSERT_NE(id, 0xFFFF);
    // This driver has no dynamic lights: the light uniform stays unbound with the builder's
    // warning, the fog and ambient uniforms bind the driver's globals.
    ASSERT_FALSE(log.entries.empty());
    for (const test::LogCapture::SEntry& entry : log.entries)
        EXPECT_EQ(entry.text, "Light0Position: light ID exceeds max dynamic light count");
    EXPECT_EQ(setup.driver->getDynamicLightCapacity(), 0u);
    expectDriverGlobals(*setup.driver, *manager.get(id));
}

/// A driver that reports the OpenGL ES 2 driver's type over the GLSL shader manager, so that the
/// builder makes its pink program with it.
class CGLTypeDriver : public test::CTestDriver
{
public:
    using CTestDriver::CTestDriver;
    std::uint32_t getDriverType() const override { return 8; }
};

TEST_F(GLProgramBinding, PinkProgramLinksWithTheOpenGLES2DriverType)
{
    intrusive_ptr<CGLTypeDriver> driver(new CGLTypeDriver(setup.device, new CGLSLShaderManager));
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    intrusive_ptr<CMaterialRenderer> pink = manager.createPinkWireFrameMaterialRenderer("pink");
    ASSERT_NE(pink, nullptr);
    const SRenderPass& pass = pink->getTechnique(0)->Passes[0];
    ASSERT_NE(pass.Shader, nullptr);
    EXPECT_EQ(pass.Shader->getName(), "Pink Bad Shader");
    ASSERT_TRUE(pass.Shader->isValid());
    EXPECT_EQ(pink->getParameterCount(), 0);
    // Its one uniform is automatic and binds nothing.
    ASSERT_EQ(pass.Shader->getParameterCount(ESS_VERTEX), 1);
    EXPECT_EQ(pass.BindingTable[0], 0xFFFF);

    // The program reads its position through "Vertex" and sets only its matrix; drawing with it
    // is the driver's part (below).
    const GLuint program = static_cast<const CGLSLShader*>(pass.Shader.get())->getProgram();
    EXPECT_GE(glGetAttribLocation(program, "Vertex"), 0);
    EXPECT_GE(glGetUniformLocation(program, "WorldViewProjectionMatrix"), 0);
    pink.reset();
    driver.reset();
}

/// A device with the OpenGL ES 2 driver, or null. The engine's device hooks are installed while it
/// lives (its destruction drops the driver through them) and put back after.
struct SDeviceDeleter
{
    SDeviceHooks saved;
    void operator()(IDevice* device) const
    {
        if (device)
            device->drop();
        getDeviceHooks() = saved;
    }
};
using DevicePtr = std::unique_ptr<IDevice, SDeviceDeleter>;

DevicePtr makeGLDevice()
{
    // The software renderer without worker threads, and one window for the whole process: Mesa
    // stays loaded, so what it keeps is still known to the leak checker at exit.
    setenv("LP_NUM_THREADS", "0", 1);
    static platform::GLWindow* window = nullptr;
    if (!window)
    {
        window = new platform::GLWindow();
        if (!window->create(64, 64))
            return DevicePtr(nullptr, SDeviceDeleter{getDeviceHooks()});
    }
    SDeviceDeleter deleter{getDeviceHooks()};
    installDeviceHooks();
    return DevicePtr(createDevice(EDT_OGLES2, {64, 64}), deleter);
}

/// The colour of the pixel at the centre of the 64 x 64 target.
SColor centrePixel()
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return SColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void expectNear(SColor actual, unsigned r, unsigned g, unsigned b)
{
    EXPECT_NEAR(actual.getRed(), r, 1.0);
    EXPECT_NEAR(actual.getGreen(), g, 1.0);
    EXPECT_NEAR(actual.getBlue(), b, 1.0);
}

/// Draws a full-screen quad with the shared instance of renderer `id`, filled.
SColor drawWith(IVideoDriver& driver, std::uint16_t id)
{
    CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    manager.get(id)->setRenderState(0, 0, detail::renderpass::SRenderState());
    const SColor white(255, 255, 255, 255);
    const SColor corners[4] = {white, white, white, white};
    driver.beginScene();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    driver.setMaterial(manager.getMaterialInstance(id, false), 0, nullptr);
    driver.drawFullScreenQuad(corners);
    return centrePixel();
}

TEST(GLDriverMaterialBuilder, PinkProgramDrawsItsColour)
{
    DevicePtr device = makeGLDevice();
    if (!device || !device->getVideoDriver())
        GTEST_SKIP() << "the device cannot create the OpenGL ES 2 driver (driver type 1)";
    IVideoDriver& driver = *device->getVideoDriver();
    ASSERT_EQ(driver.getDriverType(), 8u);
    CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    intrusive_ptr<CMaterialRenderer> pink = manager.createPinkWireFrameMaterialRenderer("pink");
    ASSERT_NE(pink, nullptr);
    const IShader* shader = pink->getTechnique(0)->Passes[0].Shader.get();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getName(), "Pink Bad Shader");
    EXPECT_TRUE(shader->isValid());
    EXPECT_EQ(pink->getTechnique(0)->Passes[0].RenderState.Word1, 0x00185007u);
    // vec4(0.8, 0.3, 0.5, 1.0) in 8 bits.
    expectNear(drawWith(driver, pink->getID()), 204, 77, 128);
}

TEST(GLDriverMaterialBuilder, ProgramUniformsBindAndReadTheDriversGlobals)
{
    DevicePtr device = makeGLDevice();
    if (!device || !device->getVideoDriver())
        GTEST_SKIP() << "the device cannot create the OpenGL ES 2 driver (driver type 1)";
    IVideoDriver& driver = *device->getVideoDriver();
    ASSERT_EQ(driver.getDriverType(), 8u);
    CGLSLShaderManager* shaders = dynamic_cast<CGLSLShaderManager*>(driver.getShaderManager());
    ASSERT_NE(shaders, nullptr);
    intrusive_ptr<IShader> program =
        makeProgram(*shaders, *device->getFileSystem(), "lit", LitVertex, LitFragment);
    ASSERT_NE(program, nullptr);
    CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    const std::uint16_t id = buildAround(manager, program, "lit");
    ASSERT_NE(id, 0xFFFF);
    expectDriverGlobals(driver, *manager.get(id));

    // The program draws the scene ambient light it reads from the driver's global.
    driver.getGlobalMaterialParameterManager()->setParameterCvt(driver.getSceneAmbientLightID(), 0u,
                                                                SColor(51, 102, 153, 255));
    expectNear(drawWith(driver, id), 51, 102, 153);
}

} // namespace
