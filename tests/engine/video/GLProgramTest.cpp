/*
 * Checks that a shader program can be linked, lose its OpenGL objects and be rebuilt with the same
 * read-back. The test compiles two small shaders, links them and turns the program's attribute and
 * parameter tables into text. It then deletes the program and both shaders, regenerates, and
 * compares the new text with the old. A last stage sets the driver's shadowed state, changes
 * OpenGL directly and has the driver put its own values back.
 */
#include "GLDriverTestUtil.h"

#include "engine/video/CGLSLShader.h"

#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::GLCallLog;

// Both attributes and both uniforms take part in the result, Tint through Tint.x, because a linker
// may drop unused inputs and the test counts on reading them back.
const char* const VertexSource = "attribute vec3 Position;\n"
                                 "attribute vec2 TexCoord0;\n"
                                 "uniform mat4 WorldViewProjectionMatrix;\n"
                                 "uniform vec4 Tint;\n"
                                 "varying vec2 uv;\n"
                                 "void main() { uv = TexCoord0; gl_Position = WorldViewProjectionMatrix * "
                                 "vec4(Position, 1.0) * Tint.x; }\n";
const char* const FragmentSource = "precision mediump float;\n"
                                   "uniform sampler2D Picture;\n"
                                   "varying vec2 uv;\n"
                                   "void main() { gl_FragColor = texture2D(Picture, uv); }\n";

/// Everything a program's read-back produced, as text, for comparing two link results.
std::vector<std::string> tablesOf(const IShader& shader)
{
    std::vector<std::string> rows;
    for (std::uint8_t i = 0; i < shader.getVertexAttributeCount(); ++i)
    {
        const SShaderVertexAttributeDef& a = shader.getVertexAttributeDef(i);
        rows.push_back(std::string("attribute ") + a.Name.c_str() + " " + std::to_string(a.Attribute) + " " +
                       std::to_string(a.Location));
    }
    for (std::uint16_t i = 0; i < shader.getParameterCount(ESS_VERTEX); ++i)
    {
        const SShaderParameterDef& p = shader.getParameter(ESS_VERTEX, i);
        rows.push_back(std::string("parameter ") + p.Name.c_str() + " " + std::to_string(p.Type) + " " +
                       std::to_string(p.ValueType) + " " + std::to_string(p.SubID) + " " +
                       std::to_string(p.ArraySize) + " " + std::to_string(p.Offset));
    }
    // These two rows are added even when the tables are empty, so they are part of the expected
    // row count.
    rows.push_back("automatic " + std::to_string(shader.getAutomaticParameterCount(ESS_VERTEX)));
    rows.push_back("mask " + std::to_string(shader.getVertexAttributeMask()));
    return rows;
}

using GLProgram = test::GLDriverTest;

TEST_F(GLProgram, RegeneratedProgramGivesTheSameTablesThroughTheDriversTable)
{
    const char* vertexSources[] = {VertexSource, nullptr};
    const char* fragmentSources[] = {FragmentSource, nullptr};
    boost::intrusive_ptr<CGLSLShaderCode> vertex(
        new CGLSLShaderCode("test.vs", vertexSources, EST_VERTEX, driver.get(), true));
    boost::intrusive_ptr<CGLSLShaderCode> fragment(
        new CGLSLShaderCode("test.fs", fragmentSources, EST_FRAGMENT, driver.get(), true));
    ASSERT_TRUE(vertex->isCompiled());
    ASSERT_TRUE(fragment->isCompiled());
    boost::intrusive_ptr<CGLSLShader> program(
        new CGLSLShader(1, "test", vertex, fragment, driver.get(), true));
    ASSERT_NE(program->getProgram(), 0u);
    EXPECT_EQ(GLCallLog::of("glLinkProgram"), 1) << "programs of this driver call through its table";
    EXPECT_EQ(GLCallLog::of("glCompileShader"), 2);
    const std::vector<std::string> before = tablesOf(*program);
    // Two attributes, three parameters (WorldViewProjectionMatrix, Tint and Picture) and the two
    // closing rows make 7. Picture is declared in the fragment shader but is counted in the
    // ESS_VERTEX list.
    ASSERT_EQ(before.size(), 2u + 3u + 2u);

    // The context is lost: every OpenGL object is gone.
    glDeleteProgram(program->getProgram());
    glDeleteShader(vertex->getShader());
    glDeleteShader(fragment->getShader());
    ASSERT_TRUE(program->rmRegenerateShader(driver.get()));
    EXPECT_NE(program->getProgram(), 0u);
    EXPECT_TRUE(glIsProgram(program->getProgram()));
    EXPECT_TRUE(program->isValid());
    EXPECT_EQ(tablesOf(*program), before);
    // Regenerating compiles both shaders again, so the count goes from 2 to 4.
    EXPECT_EQ(GLCallLog::of("glCompileShader"), 4);

    // The shadow's restore makes the program current again with its attribute arrays.
    driver->setCurrentProgram(program->getProgram());
    // 0x11 has bits 0 and 4 set, so attribute arrays 0 and 4 are to be on.
    driver->setEnabledAttributeMask(0x11u);
    // These calls bypass the driver, so its shadow still holds the old values. Array 0 goes off
    // and array 1 on, which makes the restore work in both directions.
    glUseProgram(0);
    glDisableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    driver->restoreShadowState();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), program->getProgram());
    for (GLuint index : {0u, 1u, 4u})
    {
        GLint enabled = 0;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled != 0, index != 1) << "attribute " << index;
    }
    // Program and arrays are switched off again so that no state of this test stays in the
    // context.
    driver->setCurrentProgram(0);
    glUseProgram(0);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
