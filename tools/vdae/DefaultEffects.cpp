/*
 * Builds a set of default rendering effects and writes them to disk with the two GLSL sources they
 * share. A table gives each unlit effect a name and flags; the flags are turned into render states
 * and into preprocessor defines, so one vertex and one fragment source serve every effect. One
 * further effect, for drawing a texture as it is, is built apart from the table. Shader uniforms
 * are tied to effect parameters by position, so the order in which parameters are added matters.
 * The finished list is serialised by buildEffectsFile and saved beside the shaders under the file
 * names its passes refer to.
 */
#include "tools/vdae/DefaultEffects.h"

#include <cstring>
#include <cstdio>
#include <string>

namespace testsupport
{

namespace
{

// Parameter meanings and value kinds used here.
const std::uint32_t MeaningTexture = 2;
const std::uint32_t MeaningDiffuseColor = 6;
const std::uint32_t KindFloat4 = 7;
const std::uint32_t KindSampler2D = 11;
const std::uint32_t KindSamplerCube = 13;

// Blend factors, as the engine numbers them.
const std::uint32_t BlendOne = 1;
const std::uint32_t BlendSrcAlpha = 4;
const std::uint32_t BlendOneMinusSrcAlpha = 5;

// Bits that describe an effect. Blend, Additive and NoDepth act on the render states in statesFor,
// while VertexColor, Textured, Cube, Multi, Lerp and NoMatrices become shader defines in
// definesFor. Additive counts only together with Blend, as it just changes the destination factor.
enum EFlags : unsigned
{
    Blend = 1,
    Additive = 2,
    NoDepth = 4,
    NoCulling = 8,
    VertexColor = 16,
    Textured = 32,
    Cube = 64,
    Multi = 128,
    Lerp = 256,
    NoMatrices = 512
};

// One table row: the name becomes the effect's id, and the flags determine its states, defines and
// texture parameters.
struct SType
{
    const char* name;
    unsigned flags;
};

// Types 0 to 15 but 5, in order; the names state what each does. Every type whose clients pass
// vertex colours multiplies by them (the 2D driver's corners, particles, billboards, bullets); a
// draw without a colour stream gets opaque white, so the colour changes nothing there.
const SType Types[] = {
    {"Unlit Non Textured", VertexColor},
    {"Unlit Non Textured Blend", VertexColor | Blend},
    {"Unlit Non Textured Blend Material Color", VertexColor | Blend},
    {"Unlit Non Textured No Depth", VertexColor | NoDepth},
    {"Unlit Non Textured Blend No Depth", VertexColor | Blend | NoDepth},
    {"Unlit Textured Blend", VertexColor | Textured | Blend},
    {"Unlit Textured Blend No Depth", VertexColor | Textured | Blend | NoDepth},
    {"Unlit Textured Additive Blend No Depth No Culling",
     VertexColor | Textured | Blend | Additive | NoDepth | NoCulling},
    {"Unlit Textured Blend Texture Alpha No Culling", VertexColor | Textured | Blend | NoCulling},
    {"Unlit Textured Blend Texture Alpha No Culling No Depth",
     VertexColor | Textured | Blend | NoCulling | NoDepth},
    {"Unlit Textured No Depth", VertexColor | Textured | NoDepth},
    {"Unlit Cube Map No Depth", VertexColor | Cube | NoDepth},
    {"Unlit Textured Blend Color Filter", VertexColor | Textured | Blend},
    {"Unlit Multi Textured Blend", VertexColor | Textured | Multi | Blend},
    {"Unlit Two Texture Lerp No Matrices", Lerp | NoMatrices},
};

// With NO_MATRICES the position is taken as clip coordinates, so such geometry must already lie in
// the -1 to 1 range to be seen. vDirection carries the untransformed position, which makes a cube
// map lookup depend on where a vertex lies around the model's origin. The point size is set
// because OpenGL ES leaves it undefined for point draws otherwise.
const char* const VertexSource = R"(// The vertex stage of the default unlit effects.
attribute vec3 Position;
attribute vec4 Color0;
attribute vec2 TexCoord0;
#ifndef NO_MATRICES
uniform mat4 WorldViewProjectionMatrix;
#endif
varying vec4 vColor;
varying vec2 vTexCoord;
varying vec3 vDirection;
void main()
{
#ifdef NO_MATRICES
    gl_Position = vec4(Position, 1.0);
#else
    gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0);
#endif
    vColor = Color0;
    vTexCoord = TexCoord0;
    vDirection = Position;
    gl_PointSize = 1.0;
}
)";

// FORCE_COMMIT replaces the whole colour computation with a plain lookup in a uniform called
// Texture; the other variants multiply DiffuseColor by whatever their defines enable. LERP is the
// exception: it overwrites the product, so the vertex colour has no effect and the material's
// alpha becomes the mixing weight. An alpha of 0.25 gives three quarters Texture0 and one quarter
// Texture1. The uniform names must match the symbols bound in unlitEffect and forceCommitEffect.
const char* const FragmentSource =
    R"(// The fragment stage of the default unlit effects: the material colour, times the vertex colour
// and the textures where the effect uses them.
precision mediump float;
varying vec4 vColor;
varying vec2 vTexCoord;
varying vec3 vDirection;
#if defined(FORCE_COMMIT) && defined(CUBE)
uniform samplerCube Texture;
#elif defined(FORCE_COMMIT)
uniform sampler2D Texture;
#else
uniform vec4 DiffuseColor;
#endif
#if defined(TEXTURED) || defined(LERP)
uniform sampler2D Texture0;
#endif
#if defined(CUBE) && !defined(FORCE_COMMIT)
uniform samplerCube Texture0;
#endif
#if defined(MULTI) || defined(LERP)
uniform sampler2D Texture1;
#endif
#ifdef MULTI
uniform sampler2D Texture2;
#endif
void main()
{
#if defined(FORCE_COMMIT) && defined(CUBE)
    gl_FragColor = textureCube(Texture, vec3(vTexCoord, 1.0));
#elif defined(FORCE_COMMIT)
    gl_FragColor = texture2D(Texture, vTexCoord);
#else
    vec4 colour = DiffuseColor;
#ifdef VERTEX_COLOR
    colour *= vColor;
#endif
#ifdef TEXTURED
    colour *= texture2D(Texture0, vTexCoord);
#endif
#ifdef CUBE
    colour *= textureCube(Texture0, vDirection);
#endif
#ifdef MULTI
    colour *= texture2D(Texture1, vTexCoord) * texture2D(Texture2, vTexCoord);
#endif
#ifdef LERP
    colour = vec4(DiffuseColor.rgb, 1.0) * mix(texture2D(Texture0, vTexCoord), texture2D(Texture1, vTexCoord),
                                                DiffuseColor.a);
#endif
    gl_FragColor = colour;
#endif
}
)";

VdaeRenderStates statesFor(unsigned flags)
{
    VdaeRenderStates s;
    if (flags & Blend)
    {
        s.blendEnable = true;
        s.blendFactorSrc = BlendSrcAlpha;
        // A source alpha of 0.25 gives 0.25 of the source plus 0.75 of the destination; the
        // additive form keeps the destination whole and so can only brighten it.
        s.blendFactorDest = (flags & Additive) ? BlendOne : BlendOneMinusSrcAlpha;
        // Blended surfaces leave the depth buffer alone, so that they don't hide what is drawn
        // behind them later. The depth test itself isn't changed here.
        s.depthMask = false;
    }
    if (flags & NoDepth)
    {
        s.depthTestEnable = false;
        s.depthMask = false;
    }
    // The engine draws these types on quads of either winding (the full-screen quad, 2D
    // rectangles, billboards): no type culls faces, so those named "No Culling" differ from the
    // others only in blending and depth.
    s.cullFaceEnable = false;
    return s;
}

std::string definesFor(unsigned flags)
{
    std::string defines;
    const struct
    {
        unsigned flag;
        const char* name;
    } names[] = {{VertexColor, "VERTEX_COLOR"},
                 {Textured, "TEXTURED"},
                 {Cube, "CUBE"},
                 {Multi, "MULTI"},
                 {Lerp, "LERP"},
                 {NoMatrices, "NO_MATRICES"}};
    // Each define ends with a newline because a preprocessor directive runs to the end of its
    // line. VertexColor, Textured and Blend together give two lines, VERTEX_COLOR and TEXTURED, as
    // blending needs no shader code.
    for (const auto& entry : names)
        if (flags & entry.flag)
            defines += std::string("#define ") + entry.name + "\n";
    return defines;
}

// The default material colour: multiplying by one in each channel leaves the vertex and texture
// colours as they are.
VdaeValue white()
{
    return VdaeValue::floats(KindFloat4, {1, 1, 1, 1});
}

/// A pass of the OpenGL ES 2 profile with the shared files and `defines` in both stages.
VdaePass glesPass(const std::string& defines, const VdaeRenderStates& states)
{
    // Both stages get the same defines, so one string selects matching variants; a define that a
    // stage doesn't test has no effect there.
    VdaePass pass;
    pass.vertexShader = DefaultVertexShaderName;
    pass.vertexDefines = defines;
    pass.fragmentShader = DefaultFragmentShaderName;
    pass.fragmentDefines = defines;
    pass.states = states.pack();
    return pass;
}

/// A program's uniforms all belong to its first stage.
VdaeBind uniformBind(const char* symbol, std::uint32_t param)
{
    VdaeBind bind;
    bind.symbol = symbol;
    bind.stage = 0;
    // The index is a position in the effect's gles2Params, so reordering those parameters means
    // changing the binds too.
    bind.paramIndex = param;
    return bind;
}

// Builds one effect from a table row, with a technique that only sets states and a GLES technique
// that also has shaders, binds and parameters. Both get the same states.
VdaeEffect unlitEffect(const SType& type)
{
    VdaeEffect effect;
    effect.id = type.name;
    const VdaeRenderStates states = statesFor(type.flags);
    VdaePass nullPass;
    nullPass.states = states.pack();
    effect.nullTechniques = {{"Default", {nullPass}}};

    VdaePass pass = glesPass(definesFor(type.flags), states);
    // The colour has to be the first parameter, since its bind below uses the fixed index 0.
    effect.gles2Params.push_back({"DiffuseColor", MeaningDiffuseColor, 1, white()});
    pass.binds.push_back(uniformBind("DiffuseColor", 0));
    std::vector<std::string> textures;
    // Texture names are gathered in sampler order: a plain textured or cube effect gets Texture0,
    // a lerp Texture0 and Texture1, and the multi-textured row, which also has Textured set, gets
    // three.
    if (type.flags & (Textured | Cube | Lerp))
        textures.push_back("Texture0");
    if (type.flags & (Multi | Lerp))
        textures.push_back("Texture1");
    if (type.flags & Multi)
        textures.push_back("Texture2");
    for (const std::string& name : textures)
    {
        const std::uint32_t kind = (type.flags & Cube) ? KindSamplerCube : KindSampler2D;
        // The bind is made before its parameter is added, so the current size is the index that
        // parameter will get: 1 for Texture0, 2 for Texture1. Swapping the two statements would
        // make every index one too high.
        pass.binds.push_back(
            uniformBind(name.c_str(), static_cast<std::uint32_t>(effect.gles2Params.size())));
        effect.gles2Params.push_back({name, MeaningTexture, 1, VdaeValue::sampler(kind, -1)});
    }
    // The pass is copied into the technique, so its binds must be complete by now.
    effect.gles2Techniques = {{"Default", {pass}}};
    return effect;
}

/// Technique k and parameter k serve textures of type k (2D, 3D, cube, rectangle). The profile has
/// no 3D or rectangle samplers: those techniques sample as 2D and are never asked for.
VdaeEffect forceCommitEffect()
{
    VdaeEffect effect;
    effect.id = "Force Commit Texture";
    VdaeRenderStates states;
    states.depthTestEnable = false;
    states.depthMask = false;
    states.cullFaceEnable = false;
    const char* const names[] = {"Texture2D", "Texture3D", "TextureCube", "TextureRect"};
    // The 3D and rectangle techniques sample as 2D, so their parameters are 2D samplers here.
    const std::uint32_t kinds[] = {KindSampler2D, KindSampler2D, KindSamplerCube, KindSampler2D};
    // The shader's uniform is called Texture in each technique, but technique k binds it to
    // parameter k. Names, kinds and the cube test on k == 2 therefore have to keep the same order.
    for (std::uint32_t k = 0; k < 4; ++k)
    {
        VdaePass nullPass;
        nullPass.states = states.pack();
        effect.nullTechniques.push_back({names[k], {nullPass}});
        VdaePass pass =
            glesPass(k == 2 ? "#define FORCE_COMMIT\n#define CUBE\n" : "#define FORCE_COMMIT\n", states);
        pass.binds.push_back(uniformBind("Texture", k));
        effect.gles2Techniques.push_back({names[k], {pass}});
        effect.gles2Params.push_back({names[k], MeaningTexture, 1, VdaeValue::sampler(kinds[k], -1)});
    }
    return effect;
}

} // namespace

// Creates or replaces the file in binary mode, which keeps newlines from being translated, and
// returns false if opening, writing or closing fails. A failed write can leave a partial file
// behind.
bool writeFileBytes(const std::string& path, const void* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // Closing comes first in the condition so that it happens even after a short write. Its result
    // counts because buffered data may reach the disk only at this point.
    return std::fclose(file) == 0 && written;
}

std::vector<VdaeEffect> defaultEffects()
{
    std::vector<VdaeEffect> effects;
    for (const SType& type : Types)
        effects.push_back(unlitEffect(type));
    effects.push_back(forceCommitEffect());
    return effects;
}

std::vector<std::uint8_t> buildDefaultEffects()
{
    return buildEffectsFile(defaultEffects());
}

const char* defaultVertexShaderSource()
{
    return VertexSource;
}

const char* defaultFragmentShaderSource()
{
    return FragmentSource;
}

bool writeEffectsWithShaders(const std::string& folder, const char* effectsName,
                             const std::vector<std::uint8_t>& effectsBytes, const char* vertexName,
                             const char* vertexSource, const char* fragmentName, const char* fragmentSource)
{
    // An empty folder means the current directory: adding the slash regardless would point at the
    // root. The folder must exist, as fopen doesn't create it.
    const std::string base = folder.empty() ? std::string() : folder + "/";
    // Writing stops at the first failure, and files already written stay in place. The shader
    // sources are saved without their terminating zero.
    return writeFileBytes(base + effectsName, effectsBytes.data(), effectsBytes.size()) &&
           writeFileBytes(base + vertexName, vertexSource, std::strlen(vertexSource)) &&
           writeFileBytes(base + fragmentName, fragmentSource, std::strlen(fragmentSource));
}

bool writeDefaultEffects(const std::string& folder)
{
    // The shader names given here are the constants glesPass stores in each pass, so the effects
    // file refers to the very files written beside it.
    return writeEffectsWithShaders(folder, DefaultEffectsFileName, buildDefaultEffects(),
                                   DefaultVertexShaderName, VertexSource, DefaultFragmentShaderName,
                                   FragmentSource);
}

} // namespace testsupport
