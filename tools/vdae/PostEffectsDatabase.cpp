/*
 * Expands one static table of full-screen effects into effect records, turns those into the bytes
 * of a database, and supplies the two GLSL sources that go with it. Each table row names an
 * effect, the preprocessor symbol that selects its branch of the shared fragment shader, and the
 * defaults of the uniforms that branch reads. postEffects() turns rows into parameters, techniques
 * and binds, buildPostEffects() serialises them, and writePostEffects() hands the bytes and both
 * shader texts to the file writer. Uniform names in the table must match the shader text, because
 * a bind carries the name as its symbol.
 */
#include "tools/vdae/PostEffectsDatabase.h"

#include "tools/vdae/DefaultEffects.h"

namespace testsupport
{

namespace
{

// The uniforms from the table are declared with MeaningConstant, the picture sampler with
// MeaningTexture.
const std::uint32_t MeaningConstant = 0;
const std::uint32_t MeaningTexture = 2;
// The float kinds fix how many defaults a table value carries: one for KindFloat, up to four for
// KindFloat4.
const std::uint32_t KindFloat = 4;
const std::uint32_t KindFloat2 = 5;
const std::uint32_t KindFloat3 = 6;
const std::uint32_t KindFloat4 = 7;
const std::uint32_t KindSampler2D = 11;

// The varying vTexCoord has to be declared with the same type here and in FragmentSource, or the
// two stages do not link. WorldViewProjectionMatrix is not among the parameters or binds that
// postEffects() makes.
const char* const VertexSource = R"(// The vertex stage of the post effects: a screen quad in pixels.
attribute vec3 Position;
attribute vec2 TexCoord0;
uniform mat4 WorldViewProjectionMatrix;
varying vec2 vTexCoord;
void main()
{
    gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0);
    vTexCoord = TexCoord0;
}
)";

// One fragment stage for every effect; each effect's technique defines its name.
const char* const FragmentSource = R"(// The fragment stages of the post effects.
precision mediump float;
uniform sampler2D texture0;
varying vec2 vTexCoord;

vec3 picture(vec2 uv)
{
    return texture2D(texture0, uv).rgb;
}

float grey(vec3 colour)
{
    return dot(colour, vec3(0.299, 0.587, 0.114));
}

#if defined(PHOTO)
uniform float offsetX;
uniform float offsetY;
vec3 effect()
{
    // A shaken double picture.
    return 0.5 * (picture(vTexCoord) + picture(vTexCoord + vec2(offsetX, offsetY)));
}
#elif defined(BLOOM)
uniform float blurOffsetX;
uniform float blurOffsetY;
uniform vec4 threshold;
uniform vec4 bloomFactor;
uniform vec4 origFactor;
vec3 effect()
{
    vec3 original = picture(vTexCoord);
    vec3 blur = 0.25 * (picture(vTexCoord + vec2(blurOffsetX, 0.0)) + picture(vTexCoord - vec2(blurOffsetX, 0.0)) +
                        picture(vTexCoord + vec2(0.0, blurOffsetY)) + picture(vTexCoord - vec2(0.0, blurOffsetY)));
    vec3 bright = max(blur - threshold.rgb, vec3(0.0));
    return original * origFactor.rgb + bright * bloomFactor.rgb;
}
#elif defined(FILTER)
uniform float offsetX;
uniform float offsetY;
uniform float offset;
uniform vec3 weight0;
uniform vec3 weight1;
uniform vec3 weight2;
vec3 row(float dy, vec3 weights)
{
    return weights.x * picture(vTexCoord + vec2(-offsetX, dy)) + weights.y * picture(vTexCoord + vec2(0.0, dy)) +
           weights.z * picture(vTexCoord + vec2(offsetX, dy));
}
vec3 effect()
{
    // A 3 x 3 kernel: one weight row per line, plus a constant.
    return row(-offsetY, weight0) + row(0.0, weight1) + row(offsetY, weight2) + vec3(offset);
}
#elif defined(FLASH)
uniform float blurOffsetX;
uniform float blurOffsetY;
uniform vec4 threshold;
vec3 effect()
{
    vec3 blur = 0.5 * (picture(vTexCoord + vec2(blurOffsetX, blurOffsetY)) +
                       picture(vTexCoord - vec2(blurOffsetX, blurOffsetY)));
    return blur + threshold.rgb;
}
#elif defined(LENS)
uniform float scale;
uniform float uvScale;
uniform float offsetX;
uniform float offsetY;
vec3 effect()
{
    // A barrel distortion about (offsetX, offsetY).
    vec2 centre = vec2(offsetX, offsetY);
    vec2 p = vTexCoord - centre;
    return picture(centre + p * uvScale * (1.0 + scale * dot(p, p)));
}
#elif defined(DEPTHOFFIELD)
uniform float scale;
uniform float focus;
vec3 effect()
{
    vec3 blur = 0.25 * (picture(vTexCoord + vec2(scale, scale)) + picture(vTexCoord - vec2(scale, scale)) +
                        picture(vTexCoord + vec2(scale, -scale)) + picture(vTexCoord - vec2(scale, -scale)));
    return mix(picture(vTexCoord), blur, clamp(focus - 1.0, 0.0, 1.0));
}
#elif defined(RADIALBLUR)
uniform vec2 center;
uniform float radiusSQ;
vec3 effect()
{
    // Samples towards the centre, more of them weighing in away from it.
    vec2 towards = center - vTexCoord;
    float amount = clamp(dot(towards, towards) / max(radiusSQ, 0.0001), 0.0, 1.0) * 0.1;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i)
        sum += picture(vTexCoord + towards * amount * float(i));
    return sum * 0.25;
}
#elif defined(SHOCKWAVE)
uniform vec2 center;
uniform float timeFactor;
uniform vec3 shockParams;
vec3 effect()
{
    // A ring of radius timeFactor, shockParams.z wide, pushes the picture outwards.
    vec2 uv = vTexCoord;
    float distance = length(uv - center);
    if (distance <= timeFactor + shockParams.z && distance >= timeFactor - shockParams.z)
    {
        float diff = distance - timeFactor;
        float power = 1.0 - pow(abs(diff * shockParams.x), shockParams.y);
        uv += normalize(uv - center + vec2(0.0001)) * diff * power;
    }
    return picture(uv);
}
#elif defined(DESATURATE)
uniform float desaturate;
vec3 effect()
{
    vec3 colour = picture(vTexCoord);
    return mix(colour, vec3(grey(colour)), desaturate);
}
#elif defined(BULLETTIME)
uniform float glowFactor;
uniform float blurOffsetX;
vec3 effect()
{
    vec3 colour = picture(vTexCoord);
    vec3 blur = 0.5 * (picture(vTexCoord + vec2(blurOffsetX, 0.0)) + picture(vTexCoord - vec2(blurOffsetX, 0.0)));
    return mix(colour, vec3(grey(colour)), 0.5) + blur * glowFactor;
}
#else
vec3 effect()
{
    return picture(vTexCoord);
}
#endif

void main()
{
    gl_FragColor = vec4(effect(), 1.0);
}
)";

// One uniform of an effect. The name must be spelled as in the effect's shader branch.
struct SValue
{
    const char* name;
    std::uint32_t kind;
    // One float per component of `kind`, in x, y, z, w order.
    std::vector<float> defaults;
};

// One row of the effect table. Rows may share a define: Bloom and BloomHD run the same shader
// branch and differ only in their blur offsets.
struct SEffectDef
{
    const char* id;
    // Must not be null, since postEffects() reads its first character; an empty string selects the
    // shader's #else branch.
    const char* define;
    std::vector<SValue> values;
};

// The table is built on the first call and shared by reference afterwards. Row order becomes the
// order of the effects, and the order of values within a row fixes their parameter indices.
const std::vector<SEffectDef>& Definitions()
{
    // The defaults can be traced through the shader. Filter has weight 1 in the middle, 0
    // elsewhere and offset 0, so it returns the picture as it is. DepthOfField's focus of 1.4
    // mixes in 1.4 - 1.0 = 0.4 of the blur. For Bloom, a blurred red of 0.8 exceeds its threshold
    // of 0.6 by 0.2, and the factor 0.5 adds 0.1 to the original.
    static const std::vector<SEffectDef> definitions = {
        {"Null", "", {}},
        {"Photo", "PHOTO", {{"offsetX", KindFloat, {0.004f}}, {"offsetY", KindFloat, {0.005f}}}},
        {"Bloom",
         "BLOOM",
         {{"blurOffsetX", KindFloat, {0.008f}},
          {"blurOffsetY", KindFloat, {0.01f}},
          {"threshold", KindFloat4, {0.6f, 0.5f, 0.4f, 0.0f}},
          {"bloomFactor", KindFloat4, {0.5f, 0.5f, 0.5f, 1.0f}},
          {"origFactor", KindFloat4, {1, 1, 1, 1}}}},
        {"BloomHD",
         "BLOOM",
         {{"blurOffsetX", KindFloat, {0.004f}},
          {"blurOffsetY", KindFloat, {0.005f}},
          {"threshold", KindFloat4, {0.6f, 0.5f, 0.4f, 0.0f}},
          {"bloomFactor", KindFloat4, {0.5f, 0.5f, 0.5f, 1.0f}},
          {"origFactor", KindFloat4, {1, 1, 1, 1}}}},
        {"Filter",
         "FILTER",
         {{"offsetX", KindFloat, {0.008f}},
          {"offsetY", KindFloat, {0.01f}},
          {"offset", KindFloat, {0.0f}},
          {"weight0", KindFloat3, {0, 0, 0}},
          {"weight1", KindFloat3, {0, 1, 0}},
          {"weight2", KindFloat3, {0, 0, 0}}}},
        {"Flash",
         "FLASH",
         {{"blurOffsetX", KindFloat, {0.004f}},
          {"blurOffsetY", KindFloat, {0.005f}},
          {"threshold", KindFloat4, {0, 0, 0, 0}}}},
        {"Lens",
         "LENS",
         {{"scale", KindFloat, {-0.25f}},
          {"uvScale", KindFloat, {1.0f}},
          {"offsetX", KindFloat, {0.03125f}},
          {"offsetY", KindFloat, {0.1875f}}}},
        {"DepthOfField", "DEPTHOFFIELD", {{"scale", KindFloat, {0.004f}}, {"focus", KindFloat, {1.4f}}}},
        {"RadialBlur", "RADIALBLUR", {{"center", KindFloat2, {0.5f, 0.5f}}, {"radiusSQ", KindFloat, {1.0f}}}},
        {"ShockWave",
         "SHOCKWAVE",
         {{"center", KindFloat2, {0.5f, 0.5f}},
          {"timeFactor", KindFloat, {0.0f}},
          {"shockParams", KindFloat3, {10.0f, 0.8f, 0.1f}}}},
        {"Desaturate", "DESATURATE", {{"desaturate", KindFloat, {0.5f}}}},
        {"BulletTime",
         "BULLETTIME",
         {{"glowFactor", KindFloat, {0.1f}}, {"blurOffsetX", KindFloat, {0.004f}}}},
    };
    return definitions;
}

// `param` is an index into the parameter list of the same effect, so it is valid only for the list
// it was counted in.
VdaeBind uniformBind(const char* symbol, std::uint32_t param)
{
    VdaeBind bind;
    bind.symbol = symbol;
    bind.paramIndex = param;
    return bind;
}

} // namespace

// Gives every row one single-pass "Default" technique for each of the two profiles, both over the
// same parameters. The sampler takes index 0, so value i of a row becomes parameter i + 1: for
// Photo, offsetX is 1 and offsetY is 2.
std::vector<VdaeEffect> postEffects()
{
    std::vector<VdaeEffect> effects;
    for (const SEffectDef& def : Definitions())
    {
        VdaeEffect effect;
        effect.id = def.id;
        // The list starts with texture0 because every shader branch reads the picture through it;
        // the row's own values follow in table order.
        std::vector<VdaeNewParam> params = {
            {"texture0", MeaningTexture, 1, VdaeValue::sampler(KindSampler2D, -1)}};
        for (const SValue& value : def.values)
            params.push_back({value.name, MeaningConstant, 1, VdaeValue::floats(value.kind, value.defaults)});
        // Both profiles declare identical parameters. The local list is still needed below, where
        // the binds are counted from it.
        effect.gles2Params = params;
        effect.nullParams = params;
        // The quad covers the screen: no blending, no depth test or write, both faces.
        VdaeRenderStates states;
        states.depthTestEnable = false;
        states.depthMask = false;
        states.cullFaceEnable = false;
        // The null-profile pass gets render states only: no shader names, defines or binds are set
        // on it.
        VdaePass nullPass;
        nullPass.states = states.pack();
        effect.nullTechniques.push_back({"Default", {nullPass}});
        VdaePass pass;
        pass.vertexShader = PostEffectsVertexShaderName;
        pass.fragmentShader = PostEffectsFragmentShaderName;
        // Photo gets "#define PHOTO" and a newline, which ends the directive so that text after it
        // is not taken as part of the macro. Null has an empty define, gets no line, and so falls
        // through to the branch that returns the picture unchanged.
        if (*def.define)
            pass.fragmentDefines = std::string("#define ") + def.define + "\n";
        pass.states = states.pack();
        // Binds every parameter under its own name, texture0 included, so bind i and parameter i
        // stay in step when a row gains or loses a value.
        for (std::uint32_t i = 0; i < params.size(); ++i)
            pass.binds.push_back(uniformBind(params[i].name.c_str(), i));
        effect.gles2Techniques.push_back({"Default", {pass}});
        effects.push_back(effect);
    }
    return effects;
}

// Generates the records afresh on each call; only the row table behind them is kept between calls.
std::vector<std::uint8_t> buildPostEffects()
{
    return buildEffectsFile(postEffects());
}

// Returns a string literal, valid for the whole run and not to be freed; it is the same text
// writePostEffects() passes on.
const char* postEffectsVertexShaderSource()
{
    return VertexSource;
}

// The text holds all branches at once. Used without one of the effect defines, it yields the plain
// picture.
const char* postEffectsFragmentShaderSource()
{
    return FragmentSource;
}

// The shader file names are the same constants that postEffects() stores in each pass, so the
// names in the database match the files written. The writer's result is returned as it is.
bool writePostEffects(const std::string& folder)
{
    return writeEffectsWithShaders(folder, PostEffectsFileName, buildPostEffects(),
                                   PostEffectsVertexShaderName, VertexSource, PostEffectsFragmentShaderName,
                                   FragmentSource);
}

} // namespace testsupport
