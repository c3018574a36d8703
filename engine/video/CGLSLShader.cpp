/*
 * Links a vertex and a fragment shader into a GL program and builds the tables that describe its
 * inputs. `createProgram` attaches the compiled codes; `linkProgram` fixes attribute locations,
 * links, then asks GL for the active attributes and uniforms and writes a record for each
 * recognised attribute and each uniform into one shared memory block. `freeTables` destroys those
 * records and runs before each refill and in the destructor. After a context loss,
 * `rmRegenerateShader` repeats the whole path with recompiled codes.
 */
#include "engine/video/CGLSLShader.h"

#include "engine/core/SScopedProcessArray.h"
#include "engine/os/Printer.h"
#include "engine/video/CCommonGLDriverBase.h"
#include "engine/video/GLInfoLog.h"
#include "engine/video/SShaderParameterDef.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace vitrel
{
namespace video
{

bool g_isBindAttribLocation = true;

namespace
{

struct SFixedLocation
{
    GLuint Location;
    const char* Name;
};

// Several spellings share a location, and binding a name the program lacks has no effect. A
// program should therefore use just one active name per location, for instance not both "pos" and
// "position".
const SFixedLocation FixedLocations[] = {
    {0, "vertex"},   {0, "Vertex"},   {0, "pos"},      {0, "Pos"},       {0, "position"},  {0, "Position"},
    {0, "vertices"}, {0, "Vertices"}, {1, "normal"},   {1, "Normal"},    {1, "normals"},   {2, "tangent"},
    {2, "tangents"}, {2, "tangent0"}, {3, "binormal"}, {3, "binormals"}, {3, "binormal0"}, {4, "TexCoord0"},
};

// The GLES2 header has no names for these two sampler types, so their values are given here for
// `valueTypeOf`.
constexpr GLenum SamplerRect = 0x8B63;
constexpr GLenum Sampler3D = 0x8B5F;

// Booleans map to the integer types of the same width, since GL lets integer uniform calls set
// them. Types without a case come back as `ESPVT_UNKNOWN`.
std::uint8_t valueTypeOf(GLenum type)
{
    switch (type)
    {
    case GL_INT:
    case GL_BOOL:
        return ESPVT_INT;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        return ESPVT_INT2;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        return ESPVT_INT3;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        return ESPVT_INT4;
    case GL_FLOAT:
        return ESPVT_FLOAT;
    case GL_FLOAT_VEC2:
        return ESPVT_FLOAT2;
    case GL_FLOAT_VEC3:
        return ESPVT_FLOAT3;
    case GL_FLOAT_VEC4:
        return ESPVT_FLOAT4;
    case GL_FLOAT_MAT2:
        return ESPVT_FLOAT2X2;
    case GL_FLOAT_MAT3:
        return ESPVT_FLOAT3X3;
    case GL_FLOAT_MAT4:
        return ESPVT_FLOAT4X4;
    case GL_SAMPLER_2D:
        return ESPVT_SAMPLER2D;
    case Sampler3D:
        return ESPVT_SAMPLER3D;
    case GL_SAMPLER_CUBE:
        return ESPVT_SAMPLERCUBE;
    case SamplerRect:
        return ESPVT_SAMPLERRECT;
    default:
        return ESPVT_UNKNOWN;
    }
}

} // namespace

CGLSLShader::CGLSLShader(IVideoDriver* driver) : IShader(0, "", driver) {}

CGLSLShader::CGLSLShader(std::uint16_t id, const char* name,
                         const boost::intrusive_ptr<CGLSLShaderCode>& vertex,
                         const boost::intrusive_ptr<CGLSLShaderCode>& fragment, IVideoDriver* driver,
                         bool link)
    : IShader(id, name, driver), VertexCode(vertex), FragmentCode(fragment)
{
    createProgram();
    // Without `link` the program object exists but the tables stay empty until `linkProgram` is
    // called.
    if (link && !linkProgram())
    {
        detail::getGLFunctions(Driver).glDeleteProgram(Program);
        Program = 0;
    }
}

CGLSLShader::~CGLSLShader()
{
    const detail::CProgrammableGLFunctionPointerSet& gl = detail::getGLFunctions(Driver);
    if (Program)
        gl.glDeleteProgram(Program);
    Program = 0;
    freeTables();
    FragmentCode.reset();
    VertexCode.reset();
}

// Overwrites `Program` without deleting the previous object, so it may be called only when there
// is none or when it was lost with its context.
void CGLSLShader::createProgram()
{
    const detail::CProgrammableGLFunctionPointerSet& gl = detail::getGLFunctions(Driver);
    Program = gl.glCreateProgram();
    if (VertexCode)
        gl.glAttachShader(Program, VertexCode->getShader());
    if (FragmentCode)
        gl.glAttachShader(Program, FragmentCode->getShader());
}

// The records were built by placement new inside a char array, so their destructors are called by
// hand before the block is freed. Both counts must equal the number of records actually built.
// Empty tables are fine, as the loops do nothing and deleting null is harmless.
void CGLSLShader::freeTables()
{
    for (std::uint8_t i = 0; i < VertexAttributeCount; ++i)
        VertexAttributes[i].~SShaderVertexAttributeDef();
    SStage& stage = Stages[ESS_VERTEX];
    for (std::uint16_t i = 0; i < stage.Count; ++i)
        stage.Parameters[i].~SShaderParameterDef();
    delete[] TableBlock;
    TableBlock = nullptr;
    VertexAttributes = nullptr;
    VertexAttributeCount = 0;
    stage = SStage();
}

bool CGLSLShader::linkProgram()
{
    const detail::CProgrammableGLFunctionPointerSet& gl = detail::getGLFunctions(Driver);
    const GLuint program = Program;
    // GL applies attribute bindings at the next link, so they have to be set before
    // `glLinkProgram`.
    if (g_isBindAttribLocation)
        for (const SFixedLocation& fixed : FixedLocations)
            gl.glBindAttribLocation(program, fixed.Location, fixed.Name);

    gl.glLinkProgram(program);
    GLint status = GL_FALSE;
    GLint logLength = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (status != GL_TRUE)
    {
        core::SScopedProcessArray<char> log;
        readInfoLog(log, program, logLength, gl.glGetProgramInfoLog);
        os::Printer::logf(ELL_ERROR, "%s : GLSL shader program failed to link\n%s", Name.c_str(),
                          log ? log.get() : "");
        Valid = false;
        return false;
    }
    // The length includes the terminating zero, so 1 means an empty log.
    if (logLength > 1)
    {
        core::SScopedProcessArray<char> log;
        readInfoLog(log, program, logLength, gl.glGetProgramInfoLog);
        if (log && std::strstr(log.get(), "WARNING"))
            os::Printer::logf(ELL_WARNING, "%s : GLSL shader program has warnings\n%s", Name.c_str(),
                              log.get());
    }

    GLint attributeCount = 0;
    GLint uniformCount = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &attributeCount);
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    // Drops the tables of an earlier link before anything is read back, so the early returns below
    // leave empty tables rather than outdated ones.
    freeTables();
    attributeCount = std::max(attributeCount, 0);
    uniformCount = std::max(uniformCount, 0);

    GLint attributeMaxLength = 0;
    GLint uniformMaxLength = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &attributeMaxLength);
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &uniformMaxLength);
    // A program without uniforms is valid with an empty table; a program whose lists cannot be
    // read is not.
    if (attributeCount > 0 && attributeMaxLength <= 0)
    {
        os::Printer::log(Name.c_str(), "failed to find attribute information", ELL_ERROR);
        Valid = false;
        return false;
    }
    if (uniformCount > 0 && uniformMaxLength <= 0)
    {
        os::Printer::log(Name.c_str(), "failed to find uniform information", ELL_ERROR);
        Valid = false;
        return false;
    }
    // The limits are the largest values of the 8-bit and 16-bit indexes with which `freeTables`
    // walks the records.
    if (attributeCount > 0xFF || uniformCount > 0xFFFF)
    {
        os::Printer::log(Name.c_str(), "too many active attributes or uniforms", ELL_ERROR);
        Valid = false;
        return false;
    }
    // One buffer serves both lists, so it takes the longer maximum: 12 for attributes and 20 for
    // uniforms give 21 bytes.
    const GLint nameLength = std::max(attributeMaxLength, uniformMaxLength) + 1;
    core::SScopedProcessArray<char> name(core::allocProcessBuffer(nameLength));
    if (!name)
    {
        os::Printer::log(Name.c_str(), "no room for the names of the program's attributes and uniforms",
                         ELL_ERROR);
        Valid = false;
        return false;
    }

    const std::size_t attributeBytes =
        sizeof(SShaderVertexAttributeDef) * static_cast<std::size_t>(attributeCount);
    const std::size_t blockBytes =
        attributeBytes + sizeof(SShaderParameterDef) * static_cast<std::size_t>(uniformCount);
    // Attribute records come first and parameter records start at `attributeBytes`. Space is
    // reserved for all active attributes, so with 3 active and 2 recognised one slot between the
    // two tables stays unused.
    TableBlock = blockBytes ? new char[blockBytes]() : nullptr;
    VertexAttributes = reinterpret_cast<SShaderVertexAttributeDef*>(TableBlock);

    // Only recognised attributes get a record, so that no empty record stands for Position.
    for (GLint i = 0; i < attributeCount; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        name[0] = '\0';
        gl.glGetActiveAttrib(program, static_cast<GLuint>(i), nameLength, nullptr, &size, &type, name.get());
        name[nameLength - 1] = '\0';
        const E_VERTEX_ATTRIBUTE attribute = guessShaderVertexAttribute(name.get());
        if (attribute >= EVA_COUNT)
            continue;
        // The loop index numbers the active attributes and is not their location, which has to be
        // asked for by name.
        const GLint location = gl.glGetAttribLocation(program, name.get());
        SShaderVertexAttributeDef* def =
            new (&VertexAttributes[VertexAttributeCount]) SShaderVertexAttributeDef;
        def->Name = name.get();
        def->Attribute = attribute;
        def->Location = static_cast<std::uint16_t>(location);
        ++VertexAttributeCount;
        VertexAttributeMask |= 1u << attribute;
    }
    // `TableBlock` still owns the memory, so clearing this pointer neither leaks it nor affects
    // the parameters.
    if (VertexAttributeCount == 0)
        VertexAttributes = nullptr;

    if (uniformCount > 0)
    {
        SStage& stage = Stages[ESS_VERTEX];
        stage.Parameters = reinterpret_cast<SShaderParameterDef*>(TableBlock + attributeBytes);
        // 0xFF stands for no light parameter. Light parameters with sub-ids 2 and 0 lower it to 0.
        LowestLightIndex = 0xFF;
        for (GLint i = 0; i < uniformCount; ++i)
        {
            GLint size = 0;
            GLenum glType = 0;
            name[0] = '\0';
            gl.glGetActiveUniform(program, static_cast<GLuint>(i), nameLength, nullptr, &size, &glType,
                                  name.get());
            name[nameLength - 1] = '\0';
            const std::uint8_t valueType = valueTypeOf(glType);
            E_SHADER_PARAMETER_TYPE type = guessShaderParameterType(name.get());
            // A name that is not recognised is classed by its GL type: samplers become textures,
            // anything else a plain constant.
            if (type == ESPT_UNKNOWN)
                type = isSamplerValueType(valueType) ? ESPT_TEXTURE : ESPT_CONSTANT;
            const GLint location = gl.glGetUniformLocation(program, name.get());
            const std::uint8_t subId = guessSubIdFromName(name.get(), type);
            // GL reports a uniform without a location as -1, which the cast passes on as
            // 0xFFFFFFFF.
            new (&stage.Parameters[i]) SShaderParameterDef(
                core::SSharedString(name.get()), static_cast<std::uint16_t>(type), valueType, subId,
                static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(location));
            // Counted after construction, so that `freeTables` destroys only records that exist.
            ++stage.Count;
            if (isLightFieldParameterType(type))
                LowestLightIndex = std::min(LowestLightIndex, subId);
        }
        // Sorting moves records, so it waits until all are built; its result is the number of
        // automatic parameters at the front.
        stage.AutomaticCount = sortParameters(stage.Parameters, stage.Count);
    }
    return true;
}

bool CGLSLShader::rmRegenerateShader(IVideoDriver*)
{
    const detail::CProgrammableGLFunctionPointerSet& gl = detail::getGLFunctions(Driver);
    // The codes must be recompiled first because `createProgram` attaches their new shader
    // objects. Their results are not checked here: a shader that did not compile makes the link
    // fail.
    if (VertexCode)
        VertexCode->rmRecompileShader();
    if (FragmentCode)
        FragmentCode->rmRecompileShader();
    createProgram();
    // `linkProgram` only adds bits to this mask, so the old ones are cleared beforehand.
    VertexAttributeMask = 0;
    const bool linked = linkProgram();
    if (!linked)
    {
        gl.glDeleteProgram(Program);
        Program = 0;
    }
    return linked;
}

void CGLSLShader::releaseDriverSpecificResources()
{
    const detail::CProgrammableGLFunctionPointerSet& gl = detail::getGLFunctions(Driver);
    if (Program)
        gl.glDeleteProgram(Program);
    Program = 0;
    // With the codes gone, `createProgram` would have nothing to attach. The tables remain until
    // the next link or the destructor.
    VertexCode.reset();
    FragmentCode.reset();
}

} // namespace video
} // namespace vitrel
