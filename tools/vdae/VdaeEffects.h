#pragma once

// Image, effect and material records of resource images, written at the format's offsets.

#include "tools/vdae/VdaeWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

/// Root offsets of the libraries written here.
const std::uint32_t VdaeRootImages = 76;
const std::uint32_t VdaeRootEffects = 84;
const std::uint32_t VdaeRootMaterials = 92;

/// The packed render states of a pass (60 bytes), by field; `pack` lays them out.
struct VdaeRenderStates
{
    std::uint32_t blendFactorSrc = 1;  // one
    std::uint32_t blendFactorDest = 0; // zero
    std::uint32_t stencilFuncRef = 0;
    std::uint32_t stencilFuncMask = 0xFF;
    std::uint32_t blendEquation = 0;
    std::uint32_t stencilFunc = 7; // always
    std::uint32_t stencilOpFail = 0;
    std::uint32_t stencilOpZFail = 0;
    std::uint32_t stencilOpZPass = 0;
    std::uint32_t cullFace = 0;  // back
    std::uint32_t depthFunc = 3; // less or equal
    std::uint32_t polygonModeFront = 0;
    std::uint32_t polygonModeBack = 0;
    bool blendEnable = false;
    bool cullFaceEnable = false;
    std::uint32_t frontFace = 0;
    bool depthTestEnable = true;
    bool depthMask = true;
    bool polygonOffsetFillEnable = false;
    bool polygonOffsetLineEnable = false;
    bool polygonOffsetPointEnable = false;
    bool sampleAlphaToCoverageEnable = false;
    bool sampleCoverageEnable = false;
    bool sampleCoverageInvert = false;
    bool stencilTestEnable = false;
    std::uint32_t blendColor = 0;
    float lineWidth = 1.0f;
    float pointSize = 1.0f;
    float polygonOffsetFactor = 0.0f;
    float polygonOffsetUnits = 1.0f;
    float sampleCoverageValue = 1.0f;

    std::array<std::uint8_t, 60> pack() const;
};

/// A pass binding: a shader variable (by meaning in the null profile, by name in the OpenGL ES 2
/// profile) bound to a global parameter by name or to a declared parameter by index.
struct VdaeBind
{
    std::uint16_t meaning = 255;
    std::string symbol;
    bool global = false;
    std::uint8_t stage = 0;
    std::string globalName;
    std::uint32_t paramIndex = 0;
};

struct VdaePass
{
    /// OpenGL ES 2 profile only.
    std::string vertexShader, vertexDefines, fragmentShader, fragmentDefines;
    std::array<std::uint8_t, 60> states = VdaeRenderStates().pack();
    std::vector<VdaeBind> binds;
};

struct VdaeTechnique
{
    std::string name;
    std::vector<VdaePass> passes;
};

/// A typed value: numbers as 32-bit words, string cells (light and URL kinds; "" writes a null
/// cell), or a sampler's image index (−1 none).
struct VdaeValue
{
    std::uint32_t kind = 4;
    std::vector<std::uint32_t> words;
    std::vector<std::string> strings;
    std::int32_t image = -2; ///< −2: not a sampler
    /// The element count written; −1 derives it from the values; −2 writes no count reference.
    std::int64_t count = -1;

    static VdaeValue floats(std::uint32_t kind, const std::vector<float>& values);
    static VdaeValue ints(std::uint32_t kind, const std::vector<std::int32_t>& values);
    static VdaeValue texts(std::uint32_t kind, const std::vector<std::string>& values);
    static VdaeValue sampler(std::uint32_t kind, std::int32_t imageIndex);
};

struct VdaeNewParam
{
    std::string name;
    std::uint32_t meaning = 255;
    std::uint32_t dimensions = 1;
    VdaeValue value;
};

struct VdaeEffect
{
    std::string id;
    std::vector<VdaeTechnique> nullTechniques;
    std::vector<VdaeNewParam> nullParams;
    std::vector<VdaeTechnique> gles2Techniques;
    std::vector<VdaeNewParam> gles2Params;
};

struct VdaeMaterialParam
{
    std::string name;
    VdaeValue value;
};

struct VdaeMaterial
{
    std::string id;
    std::string effectFile;
    /// '#' and the effect id.
    std::string effectUrl;
    /// Index into this file's effects; −1: the external file's.
    std::int32_t effectIndex = 0;
    std::vector<VdaeMaterialParam> params;
};

struct VdaeImage
{
    std::string id;
    std::string fileName;
    std::uint32_t kind = 0;
};

/// The libraries of the root; each returns its array's place.
VdaePlace writeImages(VdaeWriter& writer, const std::vector<VdaeImage>& images);
VdaePlace writeEffects(VdaeWriter& writer, const std::vector<VdaeEffect>& effects);
/// A whole file holding only `effects`: version "0,0,0,777", the Y axis up and the effect library.
std::vector<std::uint8_t> buildEffectsFile(const std::vector<VdaeEffect>& effects);
VdaePlace writeMaterials(VdaeWriter& writer, const std::vector<VdaeMaterial>& materials);

/// Element bytes of a value kind in the file (references are 4-byte cells); 0 for kinds without
/// values.
std::uint32_t vdaeElementBytes(std::uint32_t kind);

} // namespace testsupport
