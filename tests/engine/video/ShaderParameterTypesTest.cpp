/*
 * Checks the functions that map shader variable names to parameter types, sub ids and light names,
 * along with the sorting of parameter definitions and the value type tables. TypeRows is the
 * reference for the type names: its rows are compared with the engine's display names and fed to
 * the guessing function as synonyms. The guesses rest on a dictionary built on demand and kept
 * between calls, so the last two tests depend on when it is built or released. Most other tests
 * walk a local table of cases and print the failing name.
 */
#include "engine/core/InitializationSteps.h"
#include "engine/core/SSharedString.h"
#include "engine/video/EShaderParameterTypes.h"
#include "engine/video/SShaderParameterDef.h"
#include "FullProcessHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace vitrel;
using namespace vitrel::video;

namespace
{

// One expected parameter type. The synonyms are split at blanks, so a synonym cannot contain one;
// names with blanks are covered by displayName. An empty list means that only the display name is
// known.
struct STypeRow
{
    // Serves both as the expected result of a guess and as the index into the engine's array of
    // display names.
    int type;
    const char* displayName;
    const char* synonyms; // blank-separated
};

// Each type with its display name and the synonyms it is known by.
const STypeRow TypeRows[] = {
    {0, "Constant", "constant"},
    {1, "Color", ""},
    {2, "Texture", "texture sampler"},
    {3, "Texture Matrix", "mattexcoord texture_matrix texturematrix"},
    {4, "Texture Env Color", "textureenvcolor"},
    {5, "Ambient Color", "ambientcolormaterial ambientcolor"},
    {6, "Diffuse Color", "diffusecolormaterial diffusecolor"},
    {7, "Specular Color", "specularcolormaterial specularcolor"},
    {8, "Emsission Color", "emissioncolormaterial emissioncolor"},
    {9, "Shininess", "shininesscolormaterial shininess specularpower"},
    {10, "Alpha Ref", "alpharef alpha_ref"},
    {11, "Bone Matrices", "bone_matrices bonematrices"},
    {12, "Bone Texture", "bone_texture bonetexture"},
    {13, "Bone Texture Params", "bone_texture_params bonetextureparams"},
    {14, "Bone Quaternions", "bone_quat bonequat"},
    {15, "Weight Mask", "weightmask weight_mask"},
    {16, "ColorGen Constant Color", "colorgencolor"},
    {17, "Light", ""},
    {18, "Light Position", "lightpos light.position light_position lightposition"},
    {19, "Light Direction", "lightdir light.direction light_direction lightdirection"},
    {20, "Light Attenuation", "light.attenuation lightattenuation light_attenuation"},
    {21, "Light Ambient Color",
     "light.ambientcolor light.ambient_color lightambientcolor light_ambient_color"},
    {22, "Light Diffuse Color",
     "lightcolor light.diffusecolor light.diffuse_color lightdiffusecolor light_diffuse_color"},
    {23, "Light Specular Color",
     "light.specularcolor light.specular_color lightspecularcolor light_specular_color"},
    {24, "Light Spot Exponent",
     "light.spotexponent light.spot_exponent lightspotexponent light_spot_exponent"},
    {25, "Light Spot Cutoff", "light.spotcutoff light.spot_cutoff lightspotcutoff light_spot_cutoff"},
    {26, "Light Cone Angles", ""},
    {27, "Scene Ambient Light",
     "sceneambientlight scene_ambient_light sceneambient scene_ambient ambientlightmodel ambient_light_model "
     "ambientlight ambient_light"},
    {28, "Fog Density", "fogdensity fog_density fog.density"},
    {29, "Fog Start End", "fogstartend fog_startend fog_start_end fog.startend fog.start_end"},
    {30, "Fog Color", "fogcolor fog_color fog.color"},
    {31, "Clip Plane", "clipplane clip_plane"},
    {32, "Texture Bias", "texture_bias sampler_bias"},
    {33, "Point Size", "pointsize"},
    {34, "Model Matrix", "matmodel matworld worldmatrix world"},
    {35, "View Matrix", "viewmatrix matview view"},
    {36, "Projection Matrix", "matprojection projectionmatrix projection"},
    {37, "Model View Matrix",
     "matmodelview matworldview worldviewmatrix worldview modelviewmatrix modelview"},
    {38, "Model View Projection Matrix",
     "wvp matwvp matmodelviewprojection matworldviewprojection worldviewprojectionmatrix modelviewprojection "
     "worldviewprojection"},
    {39, "Model Matrix Inverse",
     "matworldi matworldinv matmodeli matmodelinv worldi worldinv worldinverse modeli modelinv modelinverse"},
    {40, "View Matrix Inverse", "matviewi matviewinv viewi viewinv viewinverse"},
    {41, "View Projection Matrix Inverse",
     "matviewprojectioni matviewprojectioninv viewprojectioni viewprojectioninv viewprojectioninverse"},
    {42, "Model View Inverse",
     "matmodelviewi matmodelviewinv matworldviewi matworldviewinv modelviewi modelviewinv modelviewinverse "
     "worldviewi worldviewinv worldviewinverse"},
    {43, "Model View Projection Inverse",
     "matmodelviewprojectioni matmodelviewprojectioninv matworldviewprojectioni matworldviewprojectioninv "
     "modelviewprojectioni modelviewprojectioninv modelviewprojectioninverse worldviewprojectioni "
     "worldviewprojectioninv worldviewprojectioninverse"},
    {44, "Model Matrix Inverse Transpose",
     "matmodelit matworldit worldit modelinversetransposed worldinversetransposed"},
    {45, "View Matrix Inverse Transpose", "matviewit viewit viewinversetransposed"},
    {46, "View Projection Matrix Inverse Transpose",
     "matviewprojectionit viewprojectionit viewprojectioninversetransposed"},
    {47, "Model View Matrix Inverse Transpose",
     "matmodelviewit matworldviewit modelviewit modelviewinversetransposed worldviewit "
     "worldviewinversetransposed"},
    {48, "Model View Projection Inverse Transpose",
     "matmodelviewprojectionit matworldviewprojectionit modelviewprojectionit "
     "modelviewprojectioninversetransposed worldviewprojectionit worldviewprojectioninversetransposed"},
    {49, "Model Matrix Transpose",
     "matmodelt matmodeltrans matworldt matworldtrans modelt modeltrans modeltransposed worldt worldtrans "
     "worldtransposed"},
    {50, "View Matrix Transpose", "matviewt matviewtrans viewt viewtrans"},
    {51, "Model View Matrix Transpose",
     "matmodelviewt matmodelviewtrans matworldviewt matworldviewtrans modelviewt modelviewtrans "
     "modelviewtransposed worldviewt worldviewtrans worldviewtransposed"},
    {52, "Model View Projection Matrix Transpose",
     "wvpt matmodelviewprojectiont matmodelviewprojectiontrans matworldviewprojectiont "
     "matworldviewprojectiontrans modelviewprojectiont modelviewprojectiontrans "
     "modelviewprojectiontransposed worldviewprojectiont worldviewprojectiontrans "
     "worldviewprojectiontransposed"},
    {53, "Projection Matrix Inverse",
     "matprojectioni matprojectioninv projectioni projectioninv projectioninverse"},
    {54, "Projection Matrix Transpose",
     "matprojectiont matprojectiontrans projectiont projectiontrans projectiontransposed"},
    {55, "Projection Matrix Inverse Transpose", "matprojectionit projectionit projectioninversetransposed"},
    {56, "Camera Near and Far", "camnearandfar"},
    {57, "Eye Position",
     "eyepos eye_pos eyeposition eye_position cameraposition camerapos camera_position camera_pos"},
    {58, "Viewport", "viewport"},
    {59, "Viewport Dimensions", "viewportdimension viewportsize"},
    {60, "Viewport Dimensions Inverse", "viewportdimensioni viewportdimensioninv"},
    {61, "Time", "time systemtime"},
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold.
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(ShaderParameterTypes, DisplayNamesAreInValueOrderAndNullEnded)
{
    // The null pointer is never read here; its type alone picks the overload that returns the
    // names of this enumeration.
    const char* const* names = getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr));
    // The types run from 0 to 61, so 62 rows cover them and names[62] is the terminator. A new
    // type needs a new row and a change to both numbers.
    ASSERT_EQ(62u, sizeof(TypeRows) / sizeof(TypeRows[0]));
    for (const STypeRow& row : TypeRows)
        EXPECT_STREQ(row.displayName, names[row.type]);
    EXPECT_EQ(nullptr, names[62]);
    EXPECT_STREQ("Emsission Color", names[ESPT_EMISSION_COLOR]);
}

TEST(ShaderParameterTypes, EverySynonymAndDisplayNameGivesItsType)
{
    // A set, because a synonym may equal the lower-case display name. "Constant" adds the single
    // key "constant", while "Light Position" adds four synonyms and "light position", five keys in
    // all.
    std::set<std::string> keys;
    for (const STypeRow& row : TypeRows)
    {
        std::istringstream synonyms(row.synonyms);
        std::string synonym;
        // An empty synonym list yields no word, so such a row goes straight to its display name.
        while (synonyms >> synonym)
        {
            EXPECT_EQ(row.type, guessShaderParameterType(synonym.c_str())) << synonym;
            keys.insert(synonym);
        }
        // The display name is known in any case, blanks included.
        EXPECT_EQ(row.type, guessShaderParameterType(row.displayName)) << row.displayName;
        // Lower case is also the form counted in keys, so names that differ only in case are one
        // entry.
        EXPECT_EQ(row.type, guessShaderParameterType(lower(row.displayName).c_str())) << row.displayName;
        keys.insert(lower(row.displayName));
    }
    // The dictionary's size as the table defines it: distinct synonyms plus new display names.
    EXPECT_EQ(294u, keys.size());
}

// A guess ignores case and the index within the name: "Light[2].Position" matches the synonym
// "light.position" and gives sub id 2. A prefix is not skipped, so "u_lightdir3" stays unknown
// although "lightDir3" is found.
TEST(ShaderParameterTypes, VariableNamesGiveTypeAndSubId)
{
    struct SCase
    {
        const char* name;
        int type;
        // Not compared when the expected type is ESPT_UNKNOWN, since a sub id is asked for only
        // once a type was found; the 255 in those rows is a filler.
        int subId;
    };
    // Without digits the sub id depends on the type: "LightPosition", "FogDensity" and "ClipPlane"
    // give 0, while "boneQuat" and "Time" give 255. Matrices ignore an index altogether, so
    // "matWorld[3]" gives 255 too. Sub ids keep the low eight bits of the number: 300 - 256 = 44
    // for "light300Position".
    const SCase cases[] = {
        {"Light[2].Position", ESPT_LIGHT_POSITION, 2},
        {"LightPosition", ESPT_LIGHT_POSITION, 0},
        {"light300Position", ESPT_LIGHT_POSITION, 44},
        {"u_lightdir3", ESPT_UNKNOWN, 255},
        {"lightDir3", ESPT_LIGHT_DIRECTION, 3},
        {"Texture0", ESPT_TEXTURE, 0},
        {"sampler3", ESPT_TEXTURE, 3},
        {"sampler_bias1", ESPT_TEXTURE_BIAS, 1},
        {"fog1Color", ESPT_FOG_COLOR, 1},
        {"FogDensity", ESPT_FOG_DENSITY, 0},
        {"clip_plane2", ESPT_CLIP_PLANE, 2},
        {"ClipPlane", ESPT_CLIP_PLANE, 0},
        {"WorldViewProjectionMatrix", ESPT_MODEL_VIEW_PROJECTION_MATRIX, 255},
        {"matWVP", ESPT_MODEL_VIEW_PROJECTION_MATRIX, 255},
        {"wvp", ESPT_MODEL_VIEW_PROJECTION_MATRIX, 255},
        {"matWorld[3]", ESPT_MODEL_MATRIX, 255},
        {"viewInverseTransposed", ESPT_VIEW_MATRIX_INVERSE_TRANSPOSE, 255},
        {"u_viewInverseTransposed", ESPT_UNKNOWN, 255},
        {"u_WorldViewProjection", ESPT_UNKNOWN, 255},
        {"Color", ESPT_COLOR, 255},
        {"Light", ESPT_LIGHT, 255},
        {"boneQuat", ESPT_BONE_QUATERNIONS, 255},
        {"bone_quat2", ESPT_BONE_QUATERNIONS, 2},
        {"", ESPT_UNKNOWN, 255},
        // A closing bracket before any opening one takes the depth below zero: the rest is dropped.
        {"time]abc", ESPT_TIME, 255},
        {"Time", ESPT_TIME, 255},
    };
    for (const SCase& c : cases)
    {
        const E_SHADER_PARAMETER_TYPE type = guessShaderParameterType(c.name);
        EXPECT_EQ(c.type, type) << c.name;
        if (type != ESPT_UNKNOWN)
        {
            EXPECT_EQ(c.subId, guessSubIdFromName(c.name, type)) << c.name;
        }
    }
}

// This overload searches for a given key instead of going by type. The key may stand anywhere, in
// any case, and letters may come between it and the digits, as in "xLIGHTabc7". A missing key or
// missing digits give 255, so "nolite3" does not yield 3. Larger numbers wrap at 256: 999 - 3 *
// 256 = 231.
TEST(ShaderParameterTypes, SubIdByKey)
{
    struct SCase
    {
        const char* name;
        const char* key;
        int subId;
    };
    const SCase cases[] = {
        {"Light12Pos", "light", 12}, {"xLIGHTabc7", "light", 7}, {"light", "light", 255},
        {"nolite3", "light", 255},   {"fog999", "fog", 231},     {"sampler", "sampler", 255},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.subId, guessSubIdFromName(c.name, c.key)) << c.name;
}

// The result is "light" in lower case followed by the number, if there is one, so that different
// parameters of one light share a name. Unlike the type guess, this accepts text before "light":
// "u_lightdir3" gives "light3".
TEST(ShaderParameterTypes, LightParameterNames)
{
    struct SCase
    {
        const char* name;
        const char* light; // null: an empty handle
    };
    const SCase cases[] = {
        {"DirLight", "light"}, {"LIGHT12pos", "light12"},       {"u_lightdir3", "light3"},
        {"ambient", nullptr},  {"Light[2].Position", "light2"},
    };
    for (const SCase& c : cases)
    {
        const core::SSharedString name = getLightParameterName(c.name);
        // A name without "light" must give a handle that holds no string at all, which is why the
        // pointer itself is tested in the other branch.
        if (c.light)
        {
            EXPECT_EQ(core::SSharedString(c.light), name) << c.name;
        }
        else
        {
            EXPECT_EQ(nullptr, name.get()) << c.name;
        }
    }
}

// Types 33 to 61 count as automatic in these cases, while 0, 1, 2, 32, 62 and 255 do not. The
// return value is the number of automatic parameters, which is also the index of the first other
// one. The others keep their input order, as 32, 255, 62 shows.
TEST(ShaderParameterTypes, SortPutsAutomaticParametersFirstInOrder)
{
    struct SCase
    {
        std::vector<std::uint16_t> types;
        std::vector<std::uint16_t> sorted;
        std::uint16_t automatic;
    };
    const SCase cases[] = {
        {{0, 38, 2, 61}, {38, 61, 0, 2}, 2},
        {{0, 1, 2}, {0, 1, 2}, 0},
        {{33, 61}, {33, 61}, 2},
        {{32, 33, 255, 34, 61, 62}, {33, 34, 61, 32, 255, 62}, 3},
    };
    for (const SCase& c : cases)
    {
        std::vector<SShaderParameterDef> defs;
        // Name and offset both record the starting position. In the first case type 38 starts at
        // index 1 as "p1_38" with offset 1 and must arrive at index 0 with both unchanged.
        for (std::size_t i = 0; i < c.types.size(); ++i)
            defs.emplace_back(("p" + std::to_string(i) + "_" + std::to_string(c.types[i])).c_str(),
                              c.types[i], ESPVT_FLOAT, 255, 1, static_cast<std::uint32_t>(i));
        ASSERT_EQ(c.automatic, sortParameters(defs.data(), static_cast<std::uint16_t>(defs.size())));
        for (std::size_t i = 0; i < defs.size(); ++i)
        {
            EXPECT_EQ(c.sorted[i], defs[i].Type) << i;
            // Each definition moves whole: its name and offset go with its type.
            const std::string expectedSuffix = "_" + std::to_string(defs[i].Type);
            // The part from the underscore on must match the type and the number before it the
            // offset, so a sort that swapped only some fields would fail here.
            const std::string name = defs[i].Name.c_str();
            EXPECT_EQ(expectedSuffix, name.substr(name.find('_'))) << name;
            EXPECT_EQ(name, "p" + std::to_string(defs[i].Offset) + expectedSuffix);
        }
    }
    // An empty list may be passed as a null pointer; the count of 0 keeps it from being read.
    EXPECT_EQ(0, sortParameters(nullptr, 0));
}

// Zero could not mark a missing parameter, since type 0 is "Constant", value type 0 is "ubyte" and
// offset 0 is a valid place. The largest values are used instead.
TEST(ShaderParameterTypes, EmptyDefinitionStandsForNoParameter)
{
    const SShaderParameterDef empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(255, empty.Type);
    EXPECT_EQ(255, empty.ValueType);
    EXPECT_EQ(255, empty.SubID);
    EXPECT_EQ(0xFFFFFFFFu, empty.ArraySize);
    EXPECT_EQ(0xFFFFFFFFu, empty.Offset);
}

TEST(ShaderParameterTypes, ValueTypeTables)
{
    using Inspection = detail::SShaderParameterTypeInspection;
    const char* const* names = getStringsInternal(static_cast<E_SHADER_PARAMETER_VALUE_TYPE*>(nullptr));
    // Holds the size of a pointer, because these values are kept by reference: "float4x4" has 16
    // components but takes only P bytes, 8 on a 64-bit platform.
    const unsigned P = sizeof(void*); // references to matrices, textures and lights
    // The row's position is the value type it describes. Both base and convertible refer to such
    // positions: base 5 is "float", and {8, 16, 17} means "float4", "color" and "colorf".
    struct SRow
    {
        const char* name;
        unsigned size;
        unsigned components;
        unsigned base;
        std::vector<unsigned> convertible;
    };
    const SRow rows[] = {
        {"ubyte", 1, 1, 0, {0}},         {"int", 4, 1, 1, {1, 5}},        {"int2", 8, 2, 1, {2}},
        {"int3", 12, 3, 1, {3}},         {"int4", 16, 4, 1, {4}},         {"float", 4, 1, 5, {1, 5}},
        {"float2", 8, 2, 5, {6}},        {"float3", 12, 3, 5, {7}},       {"float4", 16, 4, 5, {8, 16, 17}},
        {"float2x2", 16, 4, 5, {9}},     {"float3x3", 36, 9, 5, {10}},    {"float4x4", P, 16, 5, {11}},
        {"sampler2D", P, 1, 12, {12}},   {"sampler3D", P, 1, 13, {13}},   {"samplerCUBE", P, 1, 14, {14}},
        {"samplerRECT", P, 1, 15, {15}}, {"color", 4, 4, 0, {8, 16, 17}}, {"colorf", 16, 4, 5, {8, 16, 17}},
        {"light", P, 1, 18, {18}},
    };
    // The loop runs to the engine's count but indexes the local table, so a new value type needs a
    // row at the matching position; otherwise the access would run past the end.
    for (unsigned v = 0; v < ESPVT_COUNT; ++v)
    {
        const SRow& row = rows[v];
        EXPECT_STREQ(row.name, names[v]);
        EXPECT_EQ(row.size, Inspection::ValueTypeSize[v]) << row.name;
        EXPECT_EQ(row.components, Inspection::ValueTypeArraySize[v]) << row.name;
        EXPECT_EQ(row.base, Inspection::ValueTypeBaseType[v]) << row.name;
        // Turns the listed positions into the bit mask the engine stores. For "float4", bits 8, 16
        // and 17 give 0x30100; for "int", bits 1 and 5 give 0x22.
        std::uint32_t mask = 0;
        for (unsigned bit : row.convertible)
            mask |= 1u << bit;
        EXPECT_EQ(mask, Inspection::Convertions[v]) << row.name;
    }
    EXPECT_EQ(nullptr, names[ESPVT_COUNT]);
}

// The name functions make their scratch copies with the heap's excess path enabled, so they work
// when the process-buffer heap is full.
TEST(ShaderParameterTypes, NameFunctionsWorkWithAFullScratchHeap)
{
    guessShaderParameterType("wvp"); // the dictionary exists before the heap fills
    test::FullProcessHeap full;
    ASSERT_TRUE(full.isFull());
    EXPECT_EQ(ESPT_LIGHT_POSITION, guessShaderParameterType("Light[2].Position"));
    EXPECT_EQ(2, guessSubIdFromName("Light[2].Position", ESPT_LIGHT_POSITION));
    EXPECT_EQ(core::SSharedString("light4"), getLightParameterName("light4Dir"));
    SShaderParameterDef defs[2] = {{"a", 0, ESPVT_FLOAT, 255, 1, 0}, {"b", 40, ESPVT_FLOAT4X4, 255, 1, 1}};
    // Type 40 is automatic and type 0 is not, so the two definitions must change places, which
    // makes the sort move data while the heap is full.
    EXPECT_EQ(1, sortParameters(defs, 2));
    EXPECT_EQ(40, defs[0].Type);
    // The excess setting is shared by the whole process, so the functions must not leave it
    // switched on after their own copies.
    EXPECT_FALSE(core::isProcessBufferHeapExcessEnabled());
}

// The module's shutdown step releases the interned display names; a later guess builds the
// dictionary again. Its step runs after the shared-string heap's at start-up.
TEST(ShaderParameterTypes, ShutdownStepReleasesTheInternedNames)
{
    const InitializationSteps& steps = getInitializationSteps();
    // std::find returns end() for a step that is not registered. The two assertions below must
    // come before the order check, as a missing own step would otherwise count as later than the
    // heap's.
    const auto heapStep = std::find(steps.begin(), steps.end(), &core::detail::CSharedStringHeap::initStep);
    const auto ownStep = std::find(steps.begin(), steps.end(), &detail::shaderParameterTypesInitStep);
    ASSERT_NE(steps.end(), heapStep);
    ASSERT_NE(steps.end(), ownStep);
    EXPECT_LT(heapStep - steps.begin(), ownStep - steps.begin());

    // The lower-case display name of type 46, which is not among its synonyms. It is kept as a
    // plain pointer because an SSharedString held here could keep the entry alive past the
    // shutdown step.
    const char* key = "view projection matrix inverse transpose";
    EXPECT_EQ(ESPT_VIEW_PROJECTION_MATRIX_INVERSE_TRANSPOSE, guessShaderParameterType(key));
    // Passing false only looks the string up without adding it, so a null result means that no
    // such entry exists.
    EXPECT_NE(nullptr, core::SSharedString::SData::get(key, false));
    // Calling the step with false runs its shutdown half. The guesses that follow must rebuild the
    // dictionary, both for a display name and for a synonym, which also leaves it usable for later
    // tests.
    detail::shaderParameterTypesInitStep(false);
    EXPECT_EQ(nullptr, core::SSharedString::SData::get(key, false));
    EXPECT_EQ(ESPT_VIEW_PROJECTION_MATRIX_INVERSE_TRANSPOSE, guessShaderParameterType(key));
    EXPECT_EQ(ESPT_MODEL_VIEW_PROJECTION_MATRIX, guessShaderParameterType("wvp"));
}

} // namespace
