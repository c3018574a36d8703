/*
 * Assembles in memory one effect that draws Flash content, serialises it, and can write it to a
 * folder beside its two shader files. A single vertex source and a single fragment source serve
 * all the techniques: the preprocessor defines stored in a pass select the variant, and the
 * fixed-function blend factors packed beside them complete the blend mode. flashEffect fills both
 * profiles from one table, then derives the solid variants by copying passes it has already made.
 * The table's blend factors and the shader's branches therefore have to change together.
 */
#include "tools/vdae/FlashEffects.h"

#include "tools/vdae/DefaultEffects.h"

#include <string>

namespace testsupport
{

namespace
{

const std::uint32_t MeaningTexture = 2;
const std::uint32_t MeaningDiffuseColor = 6;
const std::uint32_t KindFloat4 = 7;
const std::uint32_t KindSampler2D = 11;

// Blend factors, as the engine numbers them.
const std::uint32_t BlendZero = 0;
const std::uint32_t BlendOne = 1;
const std::uint32_t BlendSrcColor = 2;
const std::uint32_t BlendSrcAlpha = 4;
const std::uint32_t BlendOneMinusSrcAlpha = 5;
const std::uint32_t BlendDstColor = 6;
const std::uint32_t BlendOneMinusDstColor = 7;

// Under SOLID neither stage touches vTexCoord: the fragment source leaves out its declaration, and
// this one skips the write. That agreement holds because a pass gives the same define string to
// both stages.
const char* const VertexSource = R"(// The vertex stage of the Flash drawing effect.
attribute vec3 Position;
attribute vec4 Color0;
attribute vec2 TexCoord0;
uniform mat4 WorldViewProjectionMatrix;
varying vec4 vColor;
varying vec2 vTexCoord;
void main()
{
    gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0);
    vColor = Color0;
#if !defined(SOLID)
    vTexCoord = TexCoord0;
#endif
}
)";

// Each blend technique shapes the colour for its fixed-function blend so that a transparent
// fragment leaves the picture unchanged.
const char* const FragmentSource = R"(// The fragment stage of the Flash drawing effect.
precision mediump float;
varying vec4 vColor;
#if defined(SOLID)
void main()
{
    // Solid fills: the white alpha texel plus (1, 1, 1, 0) is exactly 1, so the vertex colour
    // stands as it is.
    vec4 colour = vColor;
#else
uniform sampler2D Texture;
uniform vec4 DiffuseColor;
varying vec2 vTexCoord;
void main()
{
    vec4 colour = vColor * (texture2D(Texture, vTexCoord) + DiffuseColor);
#endif
#if defined(MULTIPLY)
    // Blended as destination × source: 1 where transparent.
    gl_FragColor = vec4(mix(vec3(1.0), colour.rgb, colour.a), colour.a);
#elif defined(SCREEN)
    // Blended as source × (1 − destination) + destination, with the source weighted by alpha.
    gl_FragColor = vec4(colour.rgb * colour.a, colour.a);
#elif defined(OVERLAY)
    // Blended as 2 × destination × source (overlay over dark pictures): 0.5 where transparent.
    gl_FragColor = vec4(mix(vec3(0.5), colour.rgb, colour.a), colour.a);
#else
    gl_FragColor = colour;
#endif
}
)";

// Ties a shader uniform to an effect parameter by position: `param` is an index into the effect's
// parameter list, not an identifier.
VdaeBind uniformBind(const char* symbol, std::uint32_t param)
{
    VdaeBind bind;
    bind.symbol = symbol;
    bind.stage = 0;
    bind.paramIndex = param;
    return bind;
}

// One row per blend mode; `defines` picks the fragment branch whose output suits the two blend
// factors.
struct STechniqueDef
{
    const char* name;
    const char* defines;
    std::uint32_t source;
    std::uint32_t destination;
};

// The factors weigh source and destination before they are added. Overlay, for example, gives
// source × destination + destination × source: over a picture value of 0.4, a transparent
// fragment's 0.5 yields 0.2 + 0.2 = 0.4, so the picture stays. Row order matters too, because
// flashEffect uses a row's index to find the technique made from it.
const STechniqueDef Techniques[] = {
    {"default", "", BlendSrcAlpha, BlendOneMinusSrcAlpha},
    {"multiply", "#define MULTIPLY\n", BlendDstColor, BlendZero},
    {"screen", "#define SCREEN\n", BlendOneMinusDstColor, BlendOne},
    {"overlay", "#define OVERLAY\n", BlendDstColor, BlendSrcColor},
};

} // namespace

VdaeEffect flashEffect(bool solidTechniques)
{
    VdaeEffect effect;
    effect.id = FlashEffectId;
    // The order here fixes the indices used by the binds below: 0 is "Texture" and 1 is
    // "DiffuseColor". Both profiles receive the same list.
    const std::vector<VdaeNewParam> params = {
        {"Texture", MeaningTexture, 1, VdaeValue::sampler(KindSampler2D, -1)},
        {"DiffuseColor", MeaningDiffuseColor, 1, VdaeValue::floats(KindFloat4, {0, 0, 0, 0})}};
    effect.gles2Params = params;
    effect.nullParams = params;
    for (const STechniqueDef& def : Techniques)
    {
        VdaeRenderStates states;
        states.blendEnable = true;
        states.blendFactorSrc = def.source;
        states.blendFactorDest = def.destination;
        states.depthTestEnable = false;
        states.depthMask = false;
        states.depthFunc = 3;
        states.cullFaceEnable = false;
        // The null-profile pass carries the render states alone, without shaders or binds.
        VdaePass nullPass;
        nullPass.states = states.pack();
        effect.nullTechniques.push_back({def.name, {nullPass}});
        VdaePass pass;
        pass.vertexShader = FlashVertexShaderName;
        pass.fragmentShader = FlashFragmentShaderName;
        pass.vertexDefines = pass.fragmentDefines = def.defines;
        pass.states = states.pack();
        pass.binds.push_back(uniformBind("Texture", 0));
        pass.binds.push_back(uniformBind("DiffuseColor", 1));
        effect.gles2Techniques.push_back({def.name, {pass}});
    }
    if (!solidTechniques)
        return effect;
    // Texture-free twins for solid fills. "screen" has none: its premultiplied colour is rounded
    // differently by Mesa's rasteriser when nothing is sampled, and solid fills must not change
    // a pixel.
    for (const STechniqueDef& def : Techniques)
    {
        // Wrapping the name in std::string compares characters; two const char pointers would
        // compare addresses.
        if (std::string(def.name) == "screen")
            continue;
        const std::string name = std::string(def.name) + "_solid";
        // `&def - Techniques` is the row's index, which equals the index of its textured technique
        // because the first loop appended them in table order and the twins go after them. Overlay
        // is row 3, so its twin copies technique 3 even though it lands at index 6. The pass is
        // copied into a temporary before push_back can reallocate the vector.
        effect.nullTechniques.push_back({name, {effect.nullTechniques[&def - Techniques].passes[0]}});
        VdaePass pass = effect.gles2Techniques[&def - Techniques].passes[0];
        // For multiply this gives SOLID followed by MULTIPLY, so the colour comes from the vertex
        // and the blend branch still applies.
        pass.vertexDefines = pass.fragmentDefines = std::string("#define SOLID\n") + def.defines;
        // With SOLID defined, the fragment source declares neither "Texture" nor "DiffuseColor",
        // so the copied binds would name uniforms the program lacks.
        pass.binds.clear();
        effect.gles2Techniques.push_back({name, {pass}});
    }
    return effect;
}

std::vector<std::uint8_t> buildFlashEffects(bool solidTechniques)
{
    return buildEffectsFile({flashEffect(solidTechniques)});
}

const char* flashVertexShaderSource()
{
    return VertexSource;
}

const char* flashFragmentShaderSource()
{
    return FragmentSource;
}

bool writeFlashEffects(const std::string& folder, bool solidTechniques)
{
    // The file names passed here are the same constants flashEffect stores in its passes, which
    // keeps the effects file's references matched to the shader files written.
    return writeEffectsWithShaders(folder, FlashEffectsFileName, buildFlashEffects(solidTechniques),
                                   FlashVertexShaderName, VertexSource, FlashFragmentShaderName,
                                   FragmentSource);
}

} // namespace testsupport
