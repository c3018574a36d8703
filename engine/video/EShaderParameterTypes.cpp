/*
 * Maps shader parameter names to parameter types and sub-indices, and holds the name, size,
 * element and conversion tables. The first type guess builds a dictionary from the synonyms and
 * the lower-cased display names; later guesses reuse it until engine shutdown or process exit
 * releases it. Sub-index and light-name guesses search a lower-cased copy of the name instead.
 * `sortParameters` stands apart and moves automatic definitions to the front of an array.
 */
#include "engine/video/EShaderParameterTypes.h"

#include "engine/core/InitializationSteps.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/core/SScopedProcessArray.h"
#include "engine/video/SShaderParameterDef.h"

#include <cctype>
#include <cstring>
#include <map>
#include <new>

namespace vitrel
{
namespace video
{
namespace
{

// The order is tied to the enumeration and to the numbers in `Synonyms`, so a type inserted in the
// middle shifts all three. Each name also goes lower-cased into the guess dictionary, so renaming
// one changes which shader names are recognised.
const char* const ParameterTypeNames[ESPT_COUNT + 1] = {
    "Constant",
    "Color",
    "Texture",
    "Texture Matrix",
    "Texture Env Color",
    "Ambient Color",
    "Diffuse Color",
    "Specular Color",
    "Emsission Color",
    "Shininess",
    "Alpha Ref",
    "Bone Matrices",
    "Bone Texture",
    "Bone Texture Params",
    "Bone Quaternions",
    "Weight Mask",
    "ColorGen Constant Color",
    "Light",
    "Light Position",
    "Light Direction",
    "Light Attenuation",
    "Light Ambient Color",
    "Light Diffuse Color",
    "Light Specular Color",
    "Light Spot Exponent",
    "Light Spot Cutoff",
    "Light Cone Angles",
    "Scene Ambient Light",
    "Fog Density",
    "Fog Start End",
    "Fog Color",
    "Clip Plane",
    "Texture Bias",
    "Point Size",
    "Model Matrix",
    "View Matrix",
    "Projection Matrix",
    "Model View Matrix",
    "Model View Projection Matrix",
    "Model Matrix Inverse",
    "View Matrix Inverse",
    "View Projection Matrix Inverse",
    "Model View Inverse",
    "Model View Projection Inverse",
    "Model Matrix Inverse Transpose",
    "View Matrix Inverse Transpose",
    "View Projection Matrix Inverse Transpose",
    "Model View Matrix Inverse Transpose",
    "Model View Projection Inverse Transpose",
    "Model Matrix Transpose",
    "View Matrix Transpose",
    "Model View Matrix Transpose",
    "Model View Projection Matrix Transpose",
    "Projection Matrix Inverse",
    "Projection Matrix Transpose",
    "Projection Matrix Inverse Transpose",
    "Camera Near and Far",
    "Eye Position",
    "Viewport",
    "Viewport Dimensions",
    "Viewport Dimensions Inverse",
    "Time",
    nullptr,
};

// Indexed by value type like the size, element count, base type and conversion tables further
// down; a new value type needs an entry at the same position in each.
const char* const ValueTypeNames[ESPVT_COUNT + 1] = {
    "ubyte",       "int",         "int2",     "int3",     "int4",     "float",     "float2",
    "float3",      "float4",      "float2x2", "float3x3", "float4x4", "sampler2D", "sampler3D",
    "samplerCUBE", "samplerRECT", "color",    "colorf",   "light",    nullptr,
};

// Keys must be lower case and free of digits and square brackets, because the guess lower-cases a
// name and drops those before the lookup; another key could never match.
struct SSynonym
{
    const char* Key;
    // The parameter type as a number, which is also the index of its display name: 18 is "Light
    // Position" in `ParameterTypeNames`.
    std::uint16_t Type;
};

// The lower-case synonyms the name guess knows besides the lower-cased display names.
const SSynonym Synonyms[] = {
    {"constant", 0},
    {"texture", 2},
    {"sampler", 2},
    {"mattexcoord", 3},
    {"texture_matrix", 3},
    {"texturematrix", 3},
    {"textureenvcolor", 4},
    {"ambientcolormaterial", 5},
    {"ambientcolor", 5},
    {"diffusecolormaterial", 6},
    {"diffusecolor", 6},
    {"specularcolormaterial", 7},
    {"specularcolor", 7},
    {"emissioncolormaterial", 8},
    {"emissioncolor", 8},
    {"shininesscolormaterial", 9},
    {"shininess", 9},
    {"specularpower", 9},
    {"alpharef", 10},
    {"alpha_ref", 10},
    {"bone_matrices", 11},
    {"bonematrices", 11},
    {"bone_texture", 12},
    {"bonetexture", 12},
    {"bone_texture_params", 13},
    {"bonetextureparams", 13},
    {"bone_quat", 14},
    {"bonequat", 14},
    {"weightmask", 15},
    {"weight_mask", 15},
    {"colorgencolor", 16},
    {"lightpos", 18},
    {"light.position", 18},
    {"light_position", 18},
    {"lightposition", 18},
    {"lightdir", 19},
    {"light.direction", 19},
    {"light_direction", 19},
    {"lightdirection", 19},
    {"light.attenuation", 20},
    {"lightattenuation", 20},
    {"light_attenuation", 20},
    {"light.ambientcolor", 21},
    {"light.ambient_color", 21},
    {"lightambientcolor", 21},
    {"light_ambient_color", 21},
    {"lightcolor", 22},
    {"light.diffusecolor", 22},
    {"light.diffuse_color", 22},
    {"lightdiffusecolor", 22},
    {"light_diffuse_color", 22},
    {"light.specularcolor", 23},
    {"light.specular_color", 23},
    {"lightspecularcolor", 23},
    {"light_specular_color", 23},
    {"light.spotexponent", 24},
    {"light.spot_exponent", 24},
    {"lightspotexponent", 24},
    {"light_spot_exponent", 24},
    {"light.spotcutoff", 25},
    {"light.spot_cutoff", 25},
    {"lightspotcutoff", 25},
    {"light_spot_cutoff", 25},
    {"sceneambientlight", 27},
    {"scene_ambient_light", 27},
    {"sceneambient", 27},
    {"scene_ambient", 27},
    {"ambientlightmodel", 27},
    {"ambient_light_model", 27},
    {"ambientlight", 27},
    {"ambient_light", 27},
    {"fogdensity", 28},
    {"fog_density", 28},
    {"fog.density", 28},
    {"fogstartend", 29},
    {"fog_startend", 29},
    {"fog_start_end", 29},
    {"fog.startend", 29},
    {"fog.start_end", 29},
    {"fogcolor", 30},
    {"fog_color", 30},
    {"fog.color", 30},
    {"clipplane", 31},
    {"clip_plane", 31},
    {"texture_bias", 32},
    {"sampler_bias", 32},
    {"pointsize", 33},
    {"matmodel", 34},
    {"matworld", 34},
    {"worldmatrix", 34},
    {"world", 34},
    {"viewmatrix", 35},
    {"matview", 35},
    {"view", 35},
    {"matprojection", 36},
    {"projectionmatrix", 36},
    {"projection", 36},
    {"matmodelview", 37},
    {"matworldview", 37},
    {"worldviewmatrix", 37},
    {"worldview", 37},
    {"modelviewmatrix", 37},
    {"modelview", 37},
    {"wvp", 38},
    {"matwvp", 38},
    {"matmodelviewprojection", 38},
    {"matworldviewprojection", 38},
    {"worldviewprojectionmatrix", 38},
    {"modelviewprojection", 38},
    {"worldviewprojection", 38},
    {"matworldi", 39},
    {"matworldinv", 39},
    {"matmodeli", 39},
    {"matmodelinv", 39},
    {"worldi", 39},
    {"worldinv", 39},
    {"worldinverse", 39},
    {"modeli", 39},
    {"modelinv", 39},
    {"modelinverse", 39},
    {"matviewi", 40},
    {"matviewinv", 40},
    {"viewi", 40},
    {"viewinv", 40},
    {"viewinverse", 40},
    {"matviewprojectioni", 41},
    {"matviewprojectioninv", 41},
    {"viewprojectioni", 41},
    {"viewprojectioninv", 41},
    {"viewprojectioninverse", 41},
    {"matmodelviewi", 42},
    {"matmodelviewinv", 42},
    {"matworldviewi", 42},
    {"matworldviewinv", 42},
    {"modelviewi", 42},
    {"modelviewinv", 42},
    {"modelviewinverse", 42},
    {"worldviewi", 42},
    {"worldviewinv", 42},
    {"worldviewinverse", 42},
    {"matmodelviewprojectioni", 43},
    {"matmodelviewprojectioninv", 43},
    {"matworldviewprojectioni", 43},
    {"matworldviewprojectioninv", 43},
    {"modelviewprojectioni", 43},
    {"modelviewprojectioninv", 43},
    {"modelviewprojectioninverse", 43},
    {"worldviewprojectioni", 43},
    {"worldviewprojectioninv", 43},
    {"worldviewprojectioninverse", 43},
    {"matmodelit", 44},
    {"matworldit", 44},
    {"worldit", 44},
    {"modelinversetransposed", 44},
    {"worldinversetransposed", 44},
    {"matviewit", 45},
    {"viewit", 45},
    {"viewinversetransposed", 45},
    {"matviewprojectionit", 46},
    {"viewprojectionit", 46},
    {"viewprojectioninversetransposed", 46},
    {"matmodelviewit", 47},
    {"matworldviewit", 47},
    {"modelviewit", 47},
    {"modelviewinversetransposed", 47},
    {"worldviewit", 47},
    {"worldviewinversetransposed", 47},
    {"matmodelviewprojectionit", 48},
    {"matworldviewprojectionit", 48},
    {"modelviewprojectionit", 48},
    {"modelviewprojectioninversetransposed", 48},
    {"worldviewprojectionit", 48},
    {"worldviewprojectioninversetransposed", 48},
    {"matmodelt", 49},
    {"matmodeltrans", 49},
    {"matworldt", 49},
    {"matworldtrans", 49},
    {"modelt", 49},
    {"modeltrans", 49},
    {"modeltransposed", 49},
    {"worldt", 49},
    {"worldtrans", 49},
    {"worldtransposed", 49},
    {"matviewt", 50},
    {"matviewtrans", 50},
    {"viewt", 50},
    {"viewtrans", 50},
    {"matmodelviewt", 51},
    {"matmodelviewtrans", 51},
    {"matworldviewt", 51},
    {"matworldviewtrans", 51},
    {"modelviewt", 51},
    {"modelviewtrans", 51},
    {"modelviewtransposed", 51},
    {"worldviewt", 51},
    {"worldviewtrans", 51},
    {"worldviewtransposed", 51},
    {"wvpt", 52},
    {"matmodelviewprojectiont", 52},
    {"matmodelviewprojectiontrans", 52},
    {"matworldviewprojectiont", 52},
    {"matworldviewprojectiontrans", 52},
    {"modelviewprojectiont", 52},
    {"modelviewprojectiontrans", 52},
    {"modelviewprojectiontransposed", 52},
    {"worldviewprojectiont", 52},
    {"worldviewprojectiontrans", 52},
    {"worldviewprojectiontransposed", 52},
    {"matprojectioni", 53},
    {"matprojectioninv", 53},
    {"projectioni", 53},
    {"projectioninv", 53},
    {"projectioninverse", 53},
    {"matprojectiont", 54},
    {"matprojectiontrans", 54},
    {"projectiont", 54},
    {"projectiontrans", 54},
    {"projectiontransposed", 54},
    {"matprojectionit", 55},
    {"projectionit", 55},
    {"projectioninversetransposed", 55},
    {"camnearandfar", 56},
    {"eyepos", 57},
    {"eye_pos", 57},
    {"eyeposition", 57},
    {"eye_position", 57},
    {"cameraposition", 57},
    {"camerapos", 57},
    {"camera_position", 57},
    {"camera_pos", 57},
    {"viewport", 58},
    {"viewportdimension", 59},
    {"viewportsize", 59},
    {"viewportdimensioni", 60},
    {"viewportdimensioninv", 60},
    {"time", 61},
    {"systemtime", 61},
};

// Orders keys by their text. Without it the map would compare addresses, and a name normalised
// into a fresh buffer would never be found.
struct SStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using Dictionary = std::map<const char*, std::uint16_t, SStringLess>;

// The display names interned for the dictionary; released by the engine's shutdown step.
core::SSharedString DisplayNameKeys[ESPT_COUNT];
// Built on the first guess of an engine lifetime and destroyed with the display-name keys, so that
// no key outlives the text it points at.
Dictionary* TheDictionary = nullptr;

// Builds the dictionary on first use and returns the same one afterwards. The reference is valid
// until `releaseDictionary` runs, so it must not be kept past a shutdown.
const Dictionary& getDictionary()
{
    if (TheDictionary)
        return *TheDictionary;
    Dictionary* dictionary = new Dictionary;
    // Synonyms go in first because `emplace` leaves an existing key alone: "texture" is both a
    // synonym and a lower-cased display name, and the synonym's entry stays.
    for (const SSynonym& synonym : Synonyms)
        dictionary->emplace(synonym.Key, synonym.Type);
    for (std::uint32_t type = 0; type < ESPT_COUNT; ++type)
    {
        const char* name = ParameterTypeNames[type];
        const std::size_t length = std::strlen(name);
        core::SScopedEnableProcessBufferHeapExcess excess;
        core::SScopedProcessArray<char> lower(core::allocProcessBuffer(static_cast<int>(length + 1)));
        // Without a buffer this display name is left out until the dictionary is released and
        // built again; its synonyms still work.
        if (!lower)
            continue;
        // Runs to `length` inclusive to copy the terminator. The cast matters: `std::tolower` is
        // undefined for negative values other than EOF, which a `char` outside ASCII can give.
        for (std::size_t i = 0; i <= length; ++i)
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        // `lower` is freed at the end of this round, so the map key has to point at the shared
        // string's text, not at this buffer.
        DisplayNameKeys[type] = lower.get();
        // A key already present keeps its first type.
        dictionary->emplace(DisplayNameKeys[type].c_str(), static_cast<std::uint16_t>(type));
    }
    TheDictionary = dictionary;
    return *TheDictionary;
}

// The map goes first, since its keys point into the strings cleared after it. Resetting the
// pointer makes a second call harmless and lets the next guess build a new dictionary.
void releaseDictionary()
{
    delete TheDictionary;
    TheDictionary = nullptr;
    for (core::SSharedString& key : DisplayNameKeys)
        key = core::SSharedString();
}

// Releases the keys once more at process exit, should the engine never have shut down.
struct SDictionaryExit
{
    // `DisplayNameKeys` is defined earlier in this file, so it is destroyed after this object and
    // its strings can still be assigned here.
    ~SDictionaryExit() { releaseDictionary(); }
} DictionaryExit;

// Runs for its side effects during static initialisation. The comma operator orders the calls: the
// shared-string heap first, then this file's step, which drops shared strings at shutdown.
const bool StepRegistered = (core::detail::registerSharedStringHeapInit(),
                             registerInitStep(&detail::shaderParameterTypesInitStep), true);

/// A lower-cased copy of `name` in a process buffer (excess allowed for the caller's scope); null
/// for a null name or when no memory is left.
char* lowerCaseCopy(const char* name)
{
    if (!name)
        return nullptr;
    const std::size_t length = std::strlen(name);
    char* copy = core::allocProcessBuffer(static_cast<int>(length + 1));
    if (!copy)
        return nullptr;
    for (std::size_t i = 0; i <= length; ++i)
        copy[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return copy;
}

// Plain ASCII test, independent of the locale. The terminating zero is not a digit, so loops over
// digits stop at the end of the text.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

const char* const* getStringsInternal(E_SHADER_PARAMETER_TYPE*)
{
    return ParameterTypeNames;
}

const char* const* getStringsInternal(E_SHADER_PARAMETER_VALUE_TYPE*)
{
    return ValueTypeNames;
}

// Normalises the name, then looks it up whole: "LightPos[3]" and "lightPos3" both become
// "lightpos" and give type 18. Underscores are kept, which is why many synonyms are listed with
// and without them. A null name, a missing buffer or no match gives `ESPT_UNKNOWN`.
E_SHADER_PARAMETER_TYPE guessShaderParameterType(const char* name)
{
    if (!name)
        return ESPT_UNKNOWN;
    const Dictionary& dictionary = getDictionary();
    const std::size_t length = std::strlen(name);
    // Declared before the array, so the array is destroyed first, while the excess is still
    // enabled.
    core::SScopedEnableProcessBufferHeapExcess excess;
    core::SScopedProcessArray<char> normalised(core::allocProcessBuffer(static_cast<int>(length + 1)));
    if (!normalised)
        return ESPT_UNKNOWN;
    // Bracketed parts (array indices) and digits are dropped; the depth may go below zero.
    int depth = 0;
    std::size_t out = 0;
    for (const char* c = name; *c; ++c)
    {
        // An unmatched closing bracket takes the depth to -1 and drops what follows until an
        // opening one brings it back to 0: "a]b[c" becomes "ac".
        if (*c == '[')
            ++depth;
        else if (*c == ']')
            --depth;
        else if (depth == 0 && !isDigit(*c))
            normalised[out++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    normalised[out] = '\0';
    const auto found = dictionary.find(normalised.get());
    return found == dictionary.end() ? ESPT_UNKNOWN : static_cast<E_SHADER_PARAMETER_TYPE>(found->second);
}

// Reads the first number after the first occurrence of `key`: "Light[2].Position" with "light"
// gives 2. `key` must be lower case, because only the name is lower-cased. 0xFF means no answer: a
// null argument, no buffer, the key absent or no digit after it.
std::uint8_t guessSubIdFromName(const char* name, const char* key)
{
    if (!name || !key)
        return 0xFF;
    core::SScopedEnableProcessBufferHeapExcess excess;
    core::SScopedProcessArray<char> lower(lowerCaseCopy(name));
    if (!lower)
        return 0xFF;
    const char* at = std::strstr(lower.get(), key);
    if (!at)
        return 0xFF;
    at += std::strlen(key);
    while (*at && !isDigit(*at))
        ++at;
    if (!*at)
        return 0xFF;
    std::uint8_t value = 0;
    // Each step is cut to 8 bits, so the result is the number modulo 256: "300" runs 3, 30, 44.
    // The number 255 gives the same value as no answer.
    for (; isDigit(*at); ++at)
        value = static_cast<std::uint8_t>(value * 10 + (*at - '0'));
    return value;
}

// Tries the search words of the type in order and takes the first answer other than 0xFF.
// "Texture3" for `ESPT_TEXTURE` has no "sampler", so "texture" gives 3. Types without search words
// give 0xFF.
std::uint8_t guessSubIdFromName(const char* name, E_SHADER_PARAMETER_TYPE type)
{
    const char* keys[2] = {nullptr, nullptr};
    // Used when no key yields a number: "fogColor" for `ESPT_FOG_COLOR` gives 0, so an unnumbered
    // light, clip plane, fog or texture gets index 0. A null name ends up here too.
    std::uint8_t fallback = 0;
    if (isLightFieldParameterType(type))
        keys[0] = "light";
    else if (type == ESPT_CLIP_PLANE)
    {
        keys[0] = "clipplane";
        keys[1] = "clip_plane";
    }
    else if (type == ESPT_BONE_QUATERNIONS)
    {
        keys[0] = "bonequat";
        keys[1] = "bone_quat";
        fallback = 0xFF; // the second key's own answer, 255 included
    }
    else if (type == ESPT_FOG_DENSITY || type == ESPT_FOG_START_END || type == ESPT_FOG_COLOR)
        keys[0] = "fog";
    else if (type == ESPT_TEXTURE || type == ESPT_TEXTURE_BIAS)
    {
        keys[0] = "sampler";
        keys[1] = "texture";
    }
    else
        return 0xFF;
    for (const char* key : keys)
    {
        if (!key)
            break;
        const std::uint8_t id = guessSubIdFromName(name, key);
        if (id != 0xFF)
            return id;
    }
    return fallback;
}

// Reduces a light field's name to its light: "Light[1].Position" gives "light1". A null name, a
// name without "light" or a missing buffer gives a default-constructed string.
core::SSharedString getLightParameterName(const char* name)
{
    core::SScopedEnableProcessBufferHeapExcess excess;
    core::SScopedProcessArray<char> lower(lowerCaseCopy(name));
    if (!lower)
        return core::SSharedString();
    const char* at = std::strstr(lower.get(), "light");
    if (!at)
        return core::SSharedString();
    at += 5;
    // Without a digit this stops at the terminator, so `digits` stays 0 and "lightColor" gives
    // plain "light".
    while (*at && !isDigit(*at))
        ++at;
    std::size_t digits = 0;
    while (isDigit(at[digits]))
        ++digits;
    core::SScopedProcessArray<char> result(core::allocProcessBuffer(static_cast<int>(6 + digits)));
    if (!result)
        return core::SSharedString();
    std::memcpy(result.get(), "light", 5);
    std::memcpy(result.get() + 5, at, digits);
    result[5 + digits] = '\0';
    return core::SSharedString(result.get());
}

// Returns the number of automatic definitions, now at the front; both groups keep their order.
// With A and C automatic, the array b A d C becomes A C b d and the result is 2. Without a scratch
// buffer it returns 0 and leaves the array as it was.
std::uint16_t sortParameters(SShaderParameterDef* defs, std::uint16_t count)
{
    if (count == 0 || !defs)
        return 0;
    core::SScopedEnableProcessBufferHeapExcess excess;
    core::SScopedProcessArray<char> block(
        core::allocProcessBuffer(static_cast<int>(sizeof(SShaderParameterDef) * count)));
    if (!block)
        return 0;
    SShaderParameterDef* others = reinterpret_cast<SShaderParameterDef*>(block.get());
    std::uint16_t automatic = 0;
    std::uint16_t otherCount = 0;
    // A stable partition: the automatic definitions move forward in place (never past their own
    // position), the others wait in the scratch array.
    for (std::uint16_t i = 0; i < count; ++i)
    {
        if (isAutomaticParameterType(defs[i].Type))
        {
            // Skips self-assignment while no other definition has come before. After that, slot
            // `automatic` may be overwritten: its definition has already been moved forward or
            // copied to the scratch array.
            if (automatic != i)
                defs[automatic] = defs[i];
            ++automatic;
        }
        else
            new (&others[otherCount++]) SShaderParameterDef(defs[i]);
    }
    for (std::uint16_t i = 0; i < otherCount; ++i)
    {
        defs[automatic + i] = others[i];
        // The scoped array holds plain `char`, so its release runs no destructor for the
        // definitions; each must be destroyed here, after its copy back.
        others[i].~SShaderParameterDef();
    }
    return automatic;
}

namespace detail
{

// Bytes one stored value takes. For types held directly this is the element count times the base
// size, such as 9 x 4 = 36 for float3x3.
const std::uint8_t SShaderParameterTypeInspection::ValueTypeSize[ESPVT_COUNT] = {
    1, 4, 8, 12, 16, 4, 8, 12, 16, 16, 36,
    // float4x4 and the samplers hold a reference to a pooled matrix or a texture.
    sizeof(void*), sizeof(void*), sizeof(void*), sizeof(void*), sizeof(void*), 4, 16,
    // light holds a reference to a light.
    sizeof(void*)};

// Number of base-type elements in a value. float4x4 counts 16 floats though its stored size is one
// pointer, so its byte size can't be derived from this.
const std::uint8_t SShaderParameterTypeInspection::ValueTypeArraySize[ESPVT_COUNT] = {
    1, 1, 2, 3, 4, 1, 2, 3, 4, 4, 9, 16, 1, 1, 1, 1, 4, 4, 1};

// Element type of each value type: color is four ubytes, colorf four floats. Samplers and light
// are their own base, with a count of 1.
const std::uint32_t SShaderParameterTypeInspection::ValueTypeBaseType[ESPVT_COUNT] = {
    ESPVT_UBYTE,       ESPVT_INT,   ESPVT_INT,       ESPVT_INT,       ESPVT_INT,
    ESPVT_FLOAT,       ESPVT_FLOAT, ESPVT_FLOAT,     ESPVT_FLOAT,     ESPVT_FLOAT,
    ESPVT_FLOAT,       ESPVT_FLOAT, ESPVT_SAMPLER2D, ESPVT_SAMPLER3D, ESPVT_SAMPLERCUBE,
    ESPVT_SAMPLERRECT, ESPVT_UBYTE, ESPVT_FLOAT,     ESPVT_LIGHT};

namespace
{
constexpr std::uint32_t bit(std::uint32_t valueType)
{
    return 1u << valueType;
}
constexpr std::uint32_t IntFloat = bit(ESPVT_INT) | bit(ESPVT_FLOAT);
constexpr std::uint32_t Colours = bit(ESPVT_FLOAT4) | bit(ESPVT_COLOR) | bit(ESPVT_COLORF);
} // namespace

// Each entry is the mask of the types its value type pairs with, itself included. The pairs are
// symmetric: int with float, and float4, color and colorf with each other. The rest pair only with
// themselves, so int2 and float2 don't mix.
const std::uint32_t SShaderParameterTypeInspection::Convertions[ESPVT_COUNT] = {bit(ESPVT_UBYTE),
                                                                                IntFloat,
                                                                                bit(ESPVT_INT2),
                                                                                bit(ESPVT_INT3),
                                                                                bit(ESPVT_INT4),
                                                                                IntFloat,
                                                                                bit(ESPVT_FLOAT2),
                                                                                bit(ESPVT_FLOAT3),
                                                                                Colours,
                                                                                bit(ESPVT_FLOAT2X2),
                                                                                bit(ESPVT_FLOAT3X3),
                                                                                bit(ESPVT_FLOAT4X4),
                                                                                bit(ESPVT_SAMPLER2D),
                                                                                bit(ESPVT_SAMPLER3D),
                                                                                bit(ESPVT_SAMPLERCUBE),
                                                                                bit(ESPVT_SAMPLERRECT),
                                                                                Colours,
                                                                                Colours,
                                                                                bit(ESPVT_LIGHT)};

// Start needs no work, as the first guess builds the dictionary; a guess made after shutdown would
// build it again.
void shaderParameterTypesInitStep(bool initialise)
{
    if (!initialise)
        releaseDictionary();
}

} // namespace detail

} // namespace video
} // namespace vitrel
