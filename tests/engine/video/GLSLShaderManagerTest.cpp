/*
 * Builds GLSL shader codes and programs through a real shader manager on an OpenGL ES 2 context
 * and compares what comes back with the expected tables. Each case starts with a fresh folder,
 * manager and driver set-up, while the window is shared by the suite. Source text goes through
 * memoryFile() into a file object, from there into a shader code, and two codes are linked into a
 * program that the manager registers by name. Codes enter the registry only through
 * addShaderCode(), which several cases rely on. Failures are checked twice, by a null result and
 * by the captured log lines.
 */
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IReadFile.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/CGLSLShaderManager.h"
#include "FullProcessHeap.h"
#include "LogCapture.h"
#include "ShaderTestUtil.h"
#include "platform/GLWindow.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

using namespace vitrel;
using namespace vitrel::video;
using boost::intrusive_ptr;

namespace
{

// Its single input is Position and it has no uniforms, so a program built from it has no
// parameters and one vertex attribute. Several cases count on exactly that.
const char* const PlainVertex = "attribute vec3 Position;\n"
                                "void main() { gl_Position = vec4(Position, 1.0); }\n";
// GLSL ES gives fragment shaders no default float precision, so the precision line is needed to
// compile. No varying is read, so it links with PlainVertex.
const char* const PlainFragment = "precision mediump float;\n"
                                  "void main() { gl_FragColor = vec4(1.0); }\n";

// Compiled on Mesa's software renderer through a headless window. The working folder holds an
// empty "glsl.config" unless a test removes it.
class GLSLShaders : public testing::Test
{
protected:
    // Runs once before the first case. A window that cannot be created is dropped again, so a null
    // s_window is the one sign of a missing context, and SetUp() tests for it.
    static void SetUpTestSuite()
    {
        s_window = std::make_unique<platform::GLWindow>();
        if (!s_window->create(64, 64))
            s_window.reset();
    }
    static void TearDownTestSuite() { s_window.reset(); }

    // The initialisers run in member order: the folder first, then the manager, then the set-up
    // that takes both. Moving the declarations would hand an unset pointer to `setup`. The fixture
    // itself never deletes the manager.
    GLSLShaders() : manager(new CGLSLShaderManager), setup(folder, manager)
    {
        folder.write("glsl.config", "");
    }

    // A fatal failure in SetUp() makes googletest skip the test body, so no case issues OpenGL
    // calls without a context.
    void SetUp() override { ASSERT_TRUE(s_window) << "no OpenGL ES context"; }

    /// A memory file over `text`; the text lives as long as the test.
    intrusive_ptr<io::IReadFile> memoryFile(const std::string& text, const char* name)
    {
        // Appending to a deque leaves references to its earlier elements valid. In a vector,
        // growth would move the strings, and the buffers under files made earlier in the same case
        // would change address.
        m_texts.push_back(text);
        std::string& kept = m_texts.back();
        // The last `false` tells the smart pointer to take over the reference the create call
        // returned instead of adding one. The count therefore starts at 1, which a later case
        // checks.
        return intrusive_ptr<io::IReadFile>(
            setup.fileSystem->createMemoryReadFile(&kept[0], static_cast<int>(kept.size()), name, false),
            false);
    }

    // Builds a program from two texts. The file names are the same for every program, so only
    // `name` tells programs apart. Both files are released on return; the shader does not need
    // them any longer.
    intrusive_ptr<IShader> make(const char* name, const std::string& vertex, const std::string& fragment)
    {
        intrusive_ptr<io::IReadFile> vs = memoryFile(vertex, "test.vs");
        intrusive_ptr<io::IReadFile> fs = memoryFile(fragment, "test.fs");
        return manager->createShader(name, "test.vs", nullptr, "test.fs", nullptr, vs.get(), fs.get());
    }

    // Shared by the suite's cases, so OpenGL state left behind by one case is seen by the next.
    static std::unique_ptr<platform::GLWindow> s_window;
    test::CTempWorkingFolder folder;
    // Plain pointer for calling the manager directly; it is the same object that `setup` received.
    CGLSLShaderManager* manager;
    test::SDriverSetup setup;

private:
    std::deque<std::string> m_texts;
};

std::unique_ptr<platform::GLWindow> GLSLShaders::s_window;

// Without a configuration file every source gets the empty option lines and the engine line; the
// warning comes once however many codes are made. It is given once per process, and an earlier
// case of this process may have given it already: the codes that must warn are made in a new
// process of their own (the "threadsafe" death-test style starts the test program again), which
// prints each log line with its level and exits with the number of lines.
TEST_F(GLSLShaders, MissingConfigurationWarnsOnce)
{
    // The constructor has just written the file, so a result other than 0 means that the path is
    // wrong and the case would prove nothing.
    ASSERT_EQ(0, std::remove((folder.path() + "/glsl.config").c_str()));
    // The style is a process-wide flag, so the old value is kept and put back after the check;
    // later death tests would otherwise run in the changed style.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this case from its beginning, fixture included, so the configuration is
    // missing there too. Three codes and exit status 1 mean one line for three creations. _Exit()
    // skips destructors and buffer flushing, but stderr is unbuffered, so the printed lines still
    // reach the pattern match.
    EXPECT_EXIT(
        {
            test::LogCapture fresh;
            for (int i = 0; i < 3; ++i)
            {
                intrusive_ptr<io::IReadFile> file = memoryFile(PlainVertex, "v.vs");
                manager->createShaderCode(("v" + std::to_string(i) + ".vs").c_str(), EST_VERTEX, nullptr,
                                          file.get());
            }
            for (const auto& entry : fresh.entries)
                std::fprintf(stderr, "[level %d] %s\n", static_cast<int>(entry.level), entry.text.c_str());
            std::_Exit(static_cast<int>(fresh.entries.size()));
        },
        testing::ExitedWithCode(1),
        "\\[level " + std::to_string(static_cast<int>(ELL_WARNING)) +
            "\\] glsl\\.config not found; if you do not need one, create an empty one");
    GTEST_FLAG_SET(death_test_style, style);

    // The parent process now makes the same three codes itself, because objects made in the child
    // cannot be examined here.
    test::LogCapture log;
    intrusive_ptr<CGLSLShaderCode> codes[3];
    for (int i = 0; i < 3; ++i)
    {
        intrusive_ptr<io::IReadFile> file = memoryFile(PlainVertex, "v.vs");
        codes[i] = manager->createShaderCode(("v" + std::to_string(i) + ".vs").c_str(), EST_VERTEX, nullptr,
                                             file.get());
        ASSERT_TRUE(codes[i]);
    }
    // Here the warning may have come before this case; once at most.
    EXPECT_LE(log.entries.size(), 1u);
    // -1 stands for a configuration that was not found; an empty one gives 0, as
    // EmptyConfigurationIsReadOnce shows.
    EXPECT_EQ(-1, manager->getAdditionalConfigLength());
    const CGLSLShaderCode& code = *codes[2];
    ASSERT_EQ(8, code.getSourceCount());
    // The slots are fixed: 0 to 2 hold the driver options, 3 the engine line, 4 the configuration,
    // 5 the caller's text, 6 a line feed and 7 the file. Unused slots hold an empty string, so the
    // indices do not shift.
    const char* const expected[] = {"", "", "", "#define VITREL_OPENGLES_2\n", "", "", "\n", PlainVertex};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(expected[i], code.getSource(i)) << i;
    // With neither configuration nor caller's text there is nothing to append, and the name is the
    // file name alone.
    EXPECT_STREQ("v2.vs", code.getName().c_str());
}

// The configuration's "^" become line feeds; the caller's text goes into the source up to its
// "&" and whole into the name; the driver options select the first three lines.
TEST_F(GLSLShaders, SourcesAndNameFromConfigurationTextAndOptions)
{
    // Has to be written before the first code is made, since the manager reads the configuration
    // then and keeps it.
    folder.write("glsl.config", "#define A^#define B^");
    // Each of the three flags fills one of the slots 0 to 2. The options are turned into text when
    // the code is created, so they have to be set first.
    setup.driver->setOption(EVDO_SHADER_USE_HIGHP | EVDO_SHADER_USE_BIAS | EVDO_SHADER_FORCE_USE_BIAS, true);
    test::LogCapture log;
    intrusive_ptr<io::IReadFile> file = memoryFile(PlainVertex, "mem.vs");
    // "#define X\n&v" is cut at the "&": slot 5 receives "#define X\n", while the "&v" shows up in
    // the name only. Two codes with equal sources can thus be kept apart by what follows the "&".
    intrusive_ptr<CGLSLShaderCode> code =
        manager->createShaderCode("mem.vs", EST_VERTEX, "#define X\n&v", file.get());
    ASSERT_TRUE(code);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(1, file->getReferenceCount()); // read, not released
    // The name is the file name, the caller's whole text and the converted configuration joined in
    // that order. It serves as the registry key, so codes made with different texts do not
    // collide.
    EXPECT_STREQ("mem.vs#define X\n&v#define A\n#define B\n", code->getName().c_str());
    const char* const expected[] = {"#define VITREL_USE_HIGHP\n",
                                    "#define VITREL_USE_BIAS\n",
                                    "#define VITREL_FORCE_USE_BIAS\n",
                                    "#define VITREL_OPENGLES_2\n",
                                    "#define A\n#define B\n",
                                    "#define X\n",
                                    "\n",
                                    PlainVertex};
    ASSERT_EQ(8, code->getSourceCount());
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(expected[i], code->getSource(i)) << i;
    EXPECT_EQ(GL_VERTEX_SHADER, code->getKind());
    EXPECT_TRUE(code->isCompiled());
    // A false result here does not mean a failed compile, only that this call compiled nothing;
    // isCompiled() tells the state.
    EXPECT_FALSE(code->compileShader()); // compiled once only

    // A registered code of the same name is handed out without reading anything.
    ASSERT_NE(0xFFFF, manager->addShaderCode(code));
    // The null file would send the manager to the disk, where there is no "mem.vs". Getting the
    // same pointer back shows that the lookup by full name comes first, so the text must be
    // repeated exactly, "&v" included.
    EXPECT_EQ(code, manager->createShaderCode("mem.vs", EST_VERTEX, "#define X\n&v", nullptr));
}

// An empty configuration file is read once and adds nothing; it is not looked for again.
TEST_F(GLSLShaders, EmptyConfigurationIsReadOnce)
{
    intrusive_ptr<io::IReadFile> file = memoryFile(PlainVertex, "e.vs");
    // This first creation is what triggers reading the configuration.
    ASSERT_TRUE(manager->createShaderCode("e.vs", EST_VERTEX, "#define E\n", file.get()));
    // Length 0 records a configuration that was read and is empty, in contrast to -1 for a missing
    // one.
    EXPECT_EQ(0, manager->getAdditionalConfigLength());
    // With the file gone, the second code has to be made from what the manager remembers.
    ASSERT_EQ(0, std::remove((folder.path() + "/glsl.config").c_str()));
    test::LogCapture log;
    intrusive_ptr<io::IReadFile> again = memoryFile(PlainVertex, "f.vs");
    intrusive_ptr<CGLSLShaderCode> code = manager->createShaderCode("f.vs", EST_VERTEX, nullptr, again.get());
    ASSERT_TRUE(code);
    EXPECT_TRUE(log.entries.empty());
    // Slot 4 is the configuration's place in the source list.
    EXPECT_STREQ("", code->getSource(4));
    EXPECT_STREQ("f.vs", code->getName().c_str());
}

// A source that starts with "#version" keeps that line first.
TEST_F(GLSLShaders, VersionLineStaysFirst)
{
    const std::string body = "attribute vec3 Position;\nvoid main() { gl_Position = vec4(Position, 1.0); }\n";
    // GLSL allows only comments and white space before "#version", so the line cannot stay behind
    // the option and engine lines that are put in front of the file's text.
    intrusive_ptr<io::IReadFile> file = memoryFile("#version 100\n" + body, "ver.vs");
    intrusive_ptr<CGLSLShaderCode> code =
        manager->createShaderCode("ver.vs", EST_VERTEX, nullptr, file.get());
    ASSERT_TRUE(code);
    // One more than usual: the version line takes slot 0 and the rest moves up by one, the engine
    // line from 3 to 4 and the file's text from 7 to 8.
    ASSERT_EQ(9, code->getSourceCount());
    EXPECT_STREQ("#version 100\n", code->getSource(0));
    EXPECT_STREQ("#define VITREL_OPENGLES_2\n", code->getSource(4));
    // The text after the version line follows without it, so the directive is not passed twice.
    EXPECT_EQ(body, code->getSource(8));
}

// Links a program with known inputs, then compares the shader's tables with the recognised names
// and with OpenGL's own answers. Afterwards it relinks and checks the counts again.
TEST_F(GLSLShaders, ReadsBackTheProgramsUniformsAndAttributes)
{
    // Each input contributes to an output. A linker may drop unused uniforms and attributes, and a
    // dropped one would not be reported, which would upset the counts below.
    const char* vertex = "attribute vec3 Position;\n"
                         "attribute vec2 a_weird;\n"
                         "uniform mat4 worldViewProjection;\n"
                         "uniform vec3 light1Position;\n"
                         "varying vec2 v_uv;\n"
                         "varying float v_light;\n"
                         "void main() {\n"
                         "  v_uv = a_weird;\n"
                         "  v_light = dot(light1Position, Position);\n"
                         "  gl_Position = worldViewProjection * vec4(Position, 1.0);\n"
                         "}\n";
    const char* fragment = "precision mediump float;\n"
                           "uniform sampler2D tex;\n"
                           "uniform vec4 u_tint;\n"
                           "varying vec2 v_uv;\n"
                           "varying float v_light;\n"
                           "void main() { gl_FragColor = texture2D(tex, v_uv) * u_tint * v_light; }\n";
    intrusive_ptr<IShader> shader = make("lit", vertex, fragment);
    ASSERT_TRUE(shader);
    // Finding it by its name's id shows that creation also registered the program.
    EXPECT_EQ(shader, manager->get(manager->getId("lit")));
    EXPECT_EQ(0, shader->getID());
    const GLuint program = static_cast<CGLSLShader*>(shader.get())->getProgram();
    ASSERT_NE(0u, program);

    // All four uniforms are listed under the vertex stage, including `tex` and `u_tint`, which
    // only the fragment source declares. A linked OpenGL program has one set of uniforms for both
    // stages, hence the 0 for the fragment stage.
    ASSERT_EQ(4, shader->getParameterCount(ESS_VERTEX));
    EXPECT_EQ(1, shader->getAutomaticParameterCount(ESS_VERTEX));
    EXPECT_EQ(0, shader->getParameterCount(ESS_FRAGMENT));
    // The one automatic parameter comes first. The others are looked up by name below, because the
    // order in which OpenGL lists uniforms is not fixed.
    EXPECT_STREQ("worldViewProjection", shader->getParameter(ESS_VERTEX, 0).Name.c_str());
    // One uniform and the definition expected for it. `subId` is the number belonging to the name,
    // such as 1 for light1Position, or 255 where there is none.
    struct SExpected
    {
        const char* name;
        std::uint16_t type;
        std::uint8_t valueType;
        std::uint8_t subId;
    };
    const SExpected expected[] = {
        {"worldViewProjection", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4, 255},
        {"tex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0},
        {"light1Position", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 1},
        {"u_tint", ESPT_CONSTANT, ESPVT_FLOAT4, 255},
    };
    for (const SExpected& e : expected)
    {
        const std::uint16_t index = shader->getParameterID(e.name, ESS_VERTEX);
        // 0xFFFF means not found; stopping here keeps it from being used as an index in the next
        // call.
        ASSERT_NE(0xFFFF, index) << e.name;
        const SShaderParameterDef& def = shader->getParameter(ESS_VERTEX, index);
        EXPECT_EQ(e.type, def.Type) << e.name;
        EXPECT_EQ(e.valueType, def.ValueType) << e.name;
        EXPECT_EQ(e.subId, def.SubID) << e.name;
        EXPECT_EQ(1u, def.ArraySize) << e.name;
        // Offset holds the uniform's location. The location is signed in OpenGL, so it is cast to
        // compare; a missing uniform would give -1, that is 0xFFFFFFFF.
        EXPECT_EQ(static_cast<std::uint32_t>(glGetUniformLocation(program, e.name)), def.Offset) << e.name;
    }
    // Comes from light1Position, the only light uniform. A program without lights reports 255.
    EXPECT_EQ(1, shader->getLowestLightIndex());

    // The unrecognised attribute is left out; Position sits at its fixed location.
    ASSERT_EQ(1, shader->getVertexAttributeCount());
    EXPECT_STREQ("Position", shader->getVertexAttributeDef(0).Name.c_str());
    EXPECT_EQ(EVA_POSITION, shader->getVertexAttributeDef(0).Attribute);
    EXPECT_EQ(0, shader->getVertexAttributeDef(0).Location);
    // Bit 0 alone, the bit of EVA_POSITION.
    EXPECT_EQ(1u, shader->getVertexAttributeMask());

    // Relinking on a new context rebuilds the same tables.
    auto* glsl = static_cast<CGLSLShader*>(shader.get());
    ASSERT_TRUE(glsl->rmRegenerateShader(setup.driver.get()));
    EXPECT_NE(0u, glsl->getProgram());
    EXPECT_EQ(4, shader->getParameterCount(ESS_VERTEX));
    EXPECT_EQ(1, shader->getAutomaticParameterCount(ESS_VERTEX));
    EXPECT_EQ(1u, shader->getVertexAttributeMask());
    // The context has not really changed here, so the program linked first is deleted by hand,
    // using the id taken before the relink.
    glDeleteProgram(program);
}

// Before links, fixed locations are bound: position 0, normal 1, TexCoord0 4; attribute names are
// recognised in any case.
TEST_F(GLSLShaders, FixedAttributeLocations)
{
    // The numbers below hold only while fixed binding is on; otherwise the OpenGL linker chooses
    // the locations itself.
    ASSERT_TRUE(g_isBindAttribLocation);
    // Lower-case "position" next to "Normal" exercises the recognition in any case. All three
    // attributes are used, so that the linker keeps them.
    const char* vertex = "attribute vec3 position;\n"
                         "attribute vec3 Normal;\n"
                         "attribute vec2 TexCoord0;\n"
                         "varying vec3 v_mix;\n"
                         "void main() {\n"
                         "  v_mix = Normal + vec3(TexCoord0, 0.0);\n"
                         "  gl_Position = vec4(position, 1.0);\n"
                         "}\n";
    const char* fragment = "precision mediump float;\n"
                           "varying vec3 v_mix;\n"
                           "void main() { gl_FragColor = vec4(v_mix, 1.0); }\n";
    intrusive_ptr<IShader> shader = make("fixed", vertex, fragment);
    ASSERT_TRUE(shader);
    struct SExpected
    {
        E_VERTEX_ATTRIBUTE attribute;
        std::uint16_t location;
    };
    // TexCoord0 at 4 although only two attributes precede it: a location belongs to the attribute
    // and is not a running number.
    const SExpected expected[] = {{EVA_POSITION, 0}, {EVA_NORMAL, 1}, {EVA_TEXCOORD0, 4}};
    ASSERT_EQ(3, shader->getVertexAttributeCount());
    for (const SExpected& e : expected)
    {
        // The definition is found by attribute, since its place in the table is not promised. 0xFF
        // means that the program lacks it.
        const std::uint8_t index = shader->getVertexAttributeDefIndex(e.attribute);
        ASSERT_NE(0xFF, index) << e.attribute;
        EXPECT_EQ(e.location, shader->getVertexAttributeDef(index).Location) << e.attribute;
    }
    // The bits are numbered by attribute value, not by location.
    EXPECT_EQ((1u << EVA_POSITION) | (1u << EVA_NORMAL) | (1u << EVA_TEXCOORD0),
              shader->getVertexAttributeMask());
}

// Removing unused shaders also removes the registered codes that only the registry holds.
TEST_F(GLSLShaders, UnusedShadersAndCodesAreRemoved)
{
    intrusive_ptr<io::IReadFile> vs = memoryFile(PlainVertex, "kept.vs");
    intrusive_ptr<io::IReadFile> fs = memoryFile(PlainFragment, "kept.fs");
    intrusive_ptr<CGLSLShaderCode> vertex =
        manager->createShaderCode("kept.vs", EST_VERTEX, nullptr, vs.get());
    intrusive_ptr<CGLSLShaderCode> fragment =
        manager->createShaderCode("kept.fs", EST_FRAGMENT, nullptr, fs.get());
    ASSERT_TRUE(vertex && fragment);
    // The registry takes its own reference; creating a code alone does not register it.
    manager->addShaderCode(vertex);
    manager->addShaderCode(fragment);
    // The returned pointer is dropped at the end of this statement, so from here on only the
    // registry holds "user".
    ASSERT_TRUE(manager->createShader("user", vertex, fragment));
    // Stays referenced by the local pointer and must therefore survive the removal.
    intrusive_ptr<IShader> held = make("held", PlainVertex, PlainFragment);
    // These two references have to go before the removal, or the codes would still count as used
    // and stay registered.
    fragment.reset();
    vertex.reset();
    // "user" goes; then its codes are unused too.
    EXPECT_EQ(1, manager->removeUnusedShaders());
    // Zero even though "held" still has its codes: those made from files during createShader()
    // were not registered.
    EXPECT_EQ(0, manager->getShaderCodes().size());
    EXPECT_EQ(held, manager->get(manager->getId("held")));
}

// Covers the empty parameter table, then releases the OpenGL objects while the shader itself stays
// registered.
TEST_F(GLSLShaders, ProgramWithoutUniformsIsRegisteredAndUsable)
{
    intrusive_ptr<IShader> shader = make("plain", PlainVertex, PlainFragment);
    ASSERT_TRUE(shader);
    EXPECT_TRUE(shader->isValid());
    EXPECT_EQ(0, shader->getParameterCount(ESS_VERTEX));
    // 255 is the value for a program that reads no light.
    EXPECT_EQ(255, shader->getLowestLightIndex());
    EXPECT_EQ(1, shader->getVertexAttributeCount());
    const GLuint program = static_cast<CGLSLShader*>(shader.get())->getProgram();
    ASSERT_NE(0u, program);
    glUseProgram(program);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    // Unbound before the resources are cleared, because OpenGL only marks a program for deletion
    // while it is in use.
    glUseProgram(0);

    // Drops the program id and the codes but keeps the registry entry, so the name and the
    // pointers held by users remain good.
    manager->clearDriverSpecificResources();
    EXPECT_EQ(0u, static_cast<CGLSLShader*>(shader.get())->getProgram());
    EXPECT_FALSE(static_cast<CGLSLShader*>(shader.get())->getVertexCode());
    EXPECT_EQ(shader, manager->get(manager->getId("plain")));
}

// Shows that the name alone decides whether a program is built, both from files and from ready
// codes.
TEST_F(GLSLShaders, ProgramsAreLookedUpByNameBeforeCompiling)
{
    intrusive_ptr<IShader> first = make("p", PlainVertex, PlainFragment);
    ASSERT_TRUE(first);
    test::LogCapture log;
    // Sources that could not compile: the registered program comes back untouched.
    EXPECT_EQ(first, make("p", "broken", "broken"));
    EXPECT_TRUE(log.entries.empty());
    intrusive_ptr<IShader> second = make("q", PlainVertex, PlainFragment);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // Both programs used the file names "test.vs" and "test.fs", yet their codes differ, since
    // neither was registered for reuse.
    EXPECT_NE(static_cast<CGLSLShader*>(first.get())->getVertexCode(),
              static_cast<CGLSLShader*>(second.get())->getVertexCode());
    EXPECT_EQ(1, second->getID());

    // The program made from codes directly is registered too.
    intrusive_ptr<CGLSLShader> glsl(static_cast<CGLSLShader*>(second.get()));
    // The codes of "q" are offered under the name "p", and the existing "p" wins.
    EXPECT_EQ(first, manager->createShader("p", glsl->getVertexCode(), glsl->getFragmentCode()));
    // A missing stage gives no program and uses up no id: the next one made gets 2.
    EXPECT_FALSE(manager->createShader("r", glsl->getVertexCode(), nullptr));
    intrusive_ptr<IShader> third = manager->createShader("r", glsl->getVertexCode(), glsl->getFragmentCode());
    ASSERT_TRUE(third);
    EXPECT_EQ(2, third->getID());
}

// Breaks a program once at each stage, compiling and linking, and expects one error line each time
// and an empty registry.
TEST_F(GLSLShaders, CompileAndLinkFailuresAreLoggedAndGiveNothing)
{
    test::LogCapture log;
    EXPECT_FALSE(
        make("bad compile", PlainVertex, "precision mediump float;\nvoid main() { gl_FragColor = ; }\n"));
    ASSERT_EQ(1u, log.entries.size());
    // Position 0 means that the line starts with this text. The comparison is exact, spelling
    // included, so a change to the message has to be made here as well.
    EXPECT_EQ(0u, log.entries[0].text.find("GLSL fargment shader ("));
    EXPECT_NE(std::string::npos, log.entries[0].text.find(") failed to compile\n"));
    EXPECT_EQ(ELL_ERROR, log.entries[0].level);

    log.entries.clear();
    // Each source compiles by itself. Linking fails because the fragment shader reads a varying
    // that the vertex shader does not declare.
    EXPECT_FALSE(make("bad link", PlainVertex,
                      "precision mediump float;\nvarying vec4 v_missing;\n"
                      "void main() { gl_FragColor = v_missing; }\n"));
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ(0u, log.entries[0].text.find("bad link : GLSL shader program failed to link\n"));
    EXPECT_EQ(0, manager->size());
    // A failed program leaves no name behind either; 0xFFFF is the id for an unknown name.
    EXPECT_EQ(0xFFFF, manager->getId("bad link"));
}

// A file that delivers fewer bytes than its size gives no code.
TEST_F(GLSLShaders, ShortReadGivesNoCode)
{
    // Claims ten bytes more than the memory holds, so a read of the full size comes back short.
    class CShortFile : public io::CMemoryReadFile
    {
    public:
        using CMemoryReadFile::CMemoryReadFile;
        long getSize() const override { return CMemoryReadFile::getSize() + 10; }
    };
    // Declared before the file that reads from it, so it is destroyed after it.
    std::string text = PlainVertex;
    intrusive_ptr<io::IReadFile> file(
        new CShortFile(&text[0], static_cast<long>(text.size()), "short.vs", false), false);
    test::LogCapture log;
    EXPECT_FALSE(manager->createShaderCode("short.vs", EST_VERTEX, nullptr, file.get()));
    EXPECT_EQ("error reading short.vs", log.only());
    EXPECT_EQ(ELL_ERROR, log.entries.at(0).level);
    // A path that cannot be opened gives nothing, silently.
    log.entries.clear();
    // With no file given the manager opens the path itself.
    EXPECT_FALSE(manager->createShaderCode("no such file.vs", EST_VERTEX, nullptr, nullptr));
    EXPECT_TRUE(log.entries.empty());
}

// With no scratch memory for the names of its uniforms a program fails with a log line instead of
// writing through a missing buffer, and is not registered.
TEST_F(GLSLShaders, LinkWithoutScratchMemoryFails)
{
    // Both codes are made while memory is still available, so that only linking the program can
    // run short.
    intrusive_ptr<io::IReadFile> vs = memoryFile(PlainVertex, "v");
    intrusive_ptr<io::IReadFile> fs = memoryFile(PlainFragment, "f");
    intrusive_ptr<CGLSLShaderCode> vertex = manager->createShaderCode("v", EST_VERTEX, nullptr, vs.get());
    intrusive_ptr<CGLSLShaderCode> fragment = manager->createShaderCode("f", EST_FRAGMENT, nullptr, fs.get());
    ASSERT_TRUE(vertex && fragment);
    test::LogCapture log;
    // Declared outside the block so that the result can be examined after the full heap has ended;
    // the assertions may need memory themselves.
    intrusive_ptr<IShader> shader;
    {
        test::FullProcessHeap full;
        ASSERT_TRUE(full.isFull());
        shader = manager->createShader("starved", vertex, fragment);
    }
    EXPECT_FALSE(shader);
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ(0u, log.entries[0].text.find("starved: "));
    // The failed program took no place in the registry.
    EXPECT_EQ(0, manager->size());
}

} // namespace
