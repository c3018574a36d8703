#include "tools/vdae/FlashEffects.h"

#include "tools/vdae/DefaultEffects.h"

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
    vTexCoord = TexCoord0;
}
)";

// Each blend technique shapes the colour for its fixed-function blend so that a transparent
// fragment leaves the picture unchanged.
const char* const FragmentSource = R"(// The fragment stage of the Flash drawing effect.
precision mediump float;
uniform sampler2D Texture;
uniform vec4 DiffuseColor;
varying vec4 vColor;
varying vec2 vTexCoord;
void main()
{
    vec4 colour = vColor * (texture2D(Texture, vTexCoord) + DiffuseColor);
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

VdaeBind uniformBind(const char* symbol, std::uint32_t param)
{
    VdaeBind bind;
    bind.symbol = symbol;
    bind.stage = 0;
    bind.paramIndex = param;
    return bind;
}

struct STechniqueDef
{
    const char* name;
    const char* defines;
    std::uint32_t source;
    std::uint32_t destination;
};

const STechniqueDef Techniques[] = {
    {"default", "", BlendSrcAlpha, BlendOneMinusSrcAlpha},
    {"multiply", "#define MULTIPLY\n", BlendDstColor, BlendZero},
    {"screen", "#define SCREEN\n", BlendOneMinusDstColor, BlendOne},
    {"overlay", "#define OVERLAY\n", BlendDstColor, BlendSrcColor},
};

} // namespace

VdaeEffect flashEffect()
{
    VdaeEffect effect;
    effect.id = FlashEffectId;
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
    return effect;
}

std::vector<std::uint8_t> buildFlashEffects()
{
    return buildEffectsFile({flashEffect()});
}

const char* flashVertexShaderSource()
{
    return VertexSource;
}

const char* flashFragmentShaderSource()
{
    return FragmentSource;
}

bool writeFlashEffects(const std::string& folder)
{
    return writeEffectsWithShaders(folder, FlashEffectsFileName, buildFlashEffects(), FlashVertexShaderName,
                                   VertexSource, FlashFragmentShaderName, FragmentSource);
}

} // namespace testsupport
