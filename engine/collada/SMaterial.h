#pragma once

#include "engine/collada/ObjectSlot.h"
#include "engine/collada/RelPtr.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>

// Image, effect and material records of a loaded resource image, read in place.

namespace vitrel
{
namespace video
{
class ITexture;
class CMaterialVertexAttributeMap;
class CVertexAttributeMap;
} // namespace video

namespace collada
{

/// An image of the images library (20 bytes).
struct SImage
{
    /// Kinds: 0 its texture is made after loading; 1 an animated image; others get no texture then.
    enum E_KIND : std::uint32_t
    {
        EK_TEXTURE = 0,
        EK_ANIMATED = 1
    };

    res::String Id;
    std::uint32_t m_cell4;
    res::String FileName;
    std::uint32_t Kind;
    res::ObjectSlot<video::ITexture> Texture;
};

/// The image a sampler value names: in the file an index into the images library (−1 none);
/// after post-load processing a reference to the image, or null.
struct SImageSlot
{
    res::RelPtr<SImage> Image;
};

/// The value of a sampler parameter (types `SParam::EPT_SAMPLER_FIRST` to `EPT_SAMPLER_LAST`):
/// it begins with a reference to its image slot; only the first element's slot is resolved.
struct SSamplerValue
{
    res::RelPtr<SImageSlot> Slot;
};

/// A parameter of a material (24 bytes).
struct SParam
{
    /// Value kinds; the full list belongs to the materials built from these records.
    enum E_TYPE : std::uint32_t
    {
        EPT_SAMPLER_FIRST = 11,
        EPT_SAMPLER_LAST = 14
    };

    static bool isSampler(std::uint32_t type)
    {
        return type >= EPT_SAMPLER_FIRST && type <= EPT_SAMPLER_LAST;
    }

    std::uint32_t m_cell0;
    res::String Name;
    std::uint32_t Type;
    std::uint32_t m_cell12;
    res::RelPtr<std::uint32_t> ElementCount;
    res::RelPtr<void> Value;
};

/// A parameter of an effect (24 bytes): like `SParam` with its value kind at 4, its meaning
/// (`E_SHADER_PARAMETER_TYPE`) and its dimension count (only 1 is supported).
struct SNewParam
{
    res::String Name;
    std::uint32_t Type;
    std::uint32_t Meaning;
    std::uint32_t Dimensions;
    res::RelPtr<std::uint32_t> ElementCount;
    res::RelPtr<void> Value;
};

/// Bytes one element of a parameter value kind ("int" 0 ... "technique" 20) occupies in a
/// record's values; references (samplers, light and URL strings) are 4-byte cells. 0 for kinds
/// without values and unknown kinds.
inline std::uint32_t valueElementBytes(std::uint32_t kind)
{
    static const std::uint8_t Bytes[] = {4, 8, 12, 16, 4, 8,  12, 16, 16, 36, 64,
                                         4, 4, 4,  4,  4, 16, 4,  0,  4,  0};
    return kind < sizeof(Bytes) ? Bytes[kind] : 0;
}

/// The packed render states of a pass (60 bytes), in the engine's enumeration values; converted
/// field by field into the engine's pass state.
struct SRenderStatesGLES
{
    std::uint8_t Bytes[60];
};

/// A binding of a null-profile pass (12 bytes): the shader parameter by meaning.
struct SBindNull
{
    /// `E_SHADER_PARAMETER_TYPE`; 255 for none.
    std::uint16_t Meaning;
    /// 1 global, else local.
    std::uint8_t Kind;
    /// `E_SHADER_STAGE`.
    std::uint8_t Stage;
    std::uint32_t m_cell4;
    /// Global: the global parameter's name (a string cell); local: the new-param index.
    std::uint32_t Target;

    /// The global name's string cell; read it through the record checks.
    const res::String& getGlobalName() const { return *reinterpret_cast<const res::String*>(&Target); }
};

/// A binding of an OpenGL ES 2 pass (12 bytes): the shader variable by name.
struct SBindGLES2
{
    res::String Symbol;
    std::uint8_t Kind;
    std::uint8_t Stage;
    std::uint8_t m_cell6[2];
    std::uint32_t Target;

    /// The global name's string cell; read it through the record checks.
    const res::String& getGlobalName() const { return *reinterpret_cast<const res::String*>(&Target); }
};

/// A pass of the null profile (224 bytes).
struct SPassNull
{
    std::uint32_t m_cell0[35];
    SRenderStatesGLES RenderStates;
    std::uint32_t m_cell200[4];
    res::vector<SBindNull> Binds;
};

/// A pass of the OpenGL ES 2 profile (116 bytes): the two shader files with their defines.
struct SPassGLES2
{
    std::uint32_t m_cell0;
    res::String VertexShader;
    std::uint32_t m_cell8;
    res::String VertexDefines;
    res::String FragmentShader;
    std::uint32_t m_cell20;
    res::String FragmentDefines;
    SRenderStatesGLES RenderStates;
    std::uint32_t m_cell88[5];
    res::vector<SBindGLES2> Binds;
};

/// A technique of an effect's profile (12 bytes): its name and passes.
template <class Pass>
struct STechnique
{
    res::String Name;
    res::vector<Pass> Passes;
};

/// An effect of the effects library (116 bytes): per profile its techniques and its declared
/// parameters; two further parameter lists of other profiles.
struct SEffect
{
    res::String Id;
    std::uint32_t m_cell4;
    /// The null profile.
    res::vector<STechnique<SPassNull>> NullTechniques;
    res::vector<SNewParam> Params0;
    std::uint32_t m_cell24[2];
    /// The OpenGL ES 2 profile.
    res::vector<STechnique<SPassGLES2>> GLES2Techniques;
    res::vector<SNewParam> Params1;
    std::uint32_t m_cell48[5];
    res::vector<SNewParam> Params2;
    std::uint32_t m_cell76[5];
    res::vector<SNewParam> Params3;
    std::uint32_t m_cell104[3];

    /// The four parameter lists in order.
    const res::vector<SNewParam>& getParamList(int i) const
    {
        return i == 0 ? Params0 : i == 1 ? Params1 : i == 2 ? Params2 : Params3;
    }
};

/// A material of the materials library (36 bytes).
struct SMaterial
{
    res::String Id;
    std::uint32_t m_cell4;
    /// The file holding the effect; null: this file.
    res::String ExternalFile;
    /// '#' and the effect's id.
    res::String EffectURL;
    res::vector<SParam> Params;
    /// In the file an index into this file's effects (−1: the effect of the external file); after
    /// post-load processing a reference to the effect, or null.
    res::RelPtr<SEffect> Effect;
    std::uint32_t m_cell28[2];
};

/// The vertex inputs of one pass: `Count` pairs {shader attribute, stream attribute} (12 bytes).
struct SPassVertexInputs
{
    std::uint32_t m_cell0;
    std::uint32_t Count;
    res::RelPtr<std::uint8_t> Pairs;
};

/// The vertex inputs of one technique of a bound material, pass by pass (12 bytes).
struct STechniqueVertexInputs
{
    res::String Technique;
    std::uint32_t PassCount;
    res::RelPtr<SPassVertexInputs> Passes;
};

/// A material bound to an instance (60 bytes).
struct SInstanceMaterial
{
    /// Null: the material lies in this file.
    res::String ExternalFile;
    /// '#' and the material's id (used with an external file).
    res::String MaterialURL;
    /// The material's index in this file's materials library.
    std::uint32_t MaterialIndex;
    std::uint32_t m_cell12[2];
    /// The vertex-input bindings of each driver family: [0] for driver type bits 5–6, [1] bits
    /// 0–2, [2] bits 3–4 (OpenGL ES 2), [3] bits 8–9.
    res::vector<STechniqueVertexInputs> VertexInputs[4];
    /// The vertex-attribute map made for this binding (run time; the side table holds a reference).
    res::ObjectSlot<boost::intrusive_ptr<video::CMaterialVertexAttributeMap>> AttributeMap;
    /// The next record of the root's list of bound materials (run time).
    res::RelPtr<SInstanceMaterial> Next;
};

static_assert(sizeof(SImage) == 20 && offsetof(SImage, FileName) == 8 && offsetof(SImage, Kind) == 12 &&
                  offsetof(SImage, Texture) == 16,
              "SImage layout");
static_assert(sizeof(SParam) == 24 && offsetof(SParam, Name) == 4 && offsetof(SParam, Type) == 8 &&
                  offsetof(SParam, ElementCount) == 16 && offsetof(SParam, Value) == 20,
              "SParam layout");
static_assert(sizeof(SNewParam) == 24 && offsetof(SNewParam, Type) == 4 && offsetof(SNewParam, Value) == 20,
              "SNewParam layout");
static_assert(sizeof(SEffect) == 116 && offsetof(SEffect, Params0) == 16 &&
                  offsetof(SEffect, Params1) == 40 && offsetof(SEffect, Params2) == 68 &&
                  offsetof(SEffect, Params3) == 96,
              "SEffect layout");
static_assert(sizeof(SRenderStatesGLES) == 60 && sizeof(SBindNull) == 12 && sizeof(SBindGLES2) == 12 &&
                  offsetof(SBindGLES2, Kind) == 4 && offsetof(SBindGLES2, Stage) == 5 &&
                  offsetof(SBindGLES2, Target) == 8 && offsetof(SBindNull, Kind) == 2 &&
                  offsetof(SBindNull, Stage) == 3 && offsetof(SBindNull, Target) == 8,
              "bind layouts");
static_assert(sizeof(SPassNull) == 224 && offsetof(SPassNull, RenderStates) == 140 &&
                  offsetof(SPassNull, Binds) == 216,
              "null pass layout");
static_assert(sizeof(SPassGLES2) == 116 && offsetof(SPassGLES2, VertexShader) == 4 &&
                  offsetof(SPassGLES2, VertexDefines) == 12 && offsetof(SPassGLES2, FragmentShader) == 16 &&
                  offsetof(SPassGLES2, FragmentDefines) == 24 && offsetof(SPassGLES2, RenderStates) == 28 &&
                  offsetof(SPassGLES2, Binds) == 108,
              "OpenGL ES 2 pass layout");
static_assert(sizeof(STechnique<SPassNull>) == 12 && offsetof(SEffect, NullTechniques) == 8 &&
                  offsetof(SEffect, GLES2Techniques) == 32 && offsetof(SNewParam, Meaning) == 8 &&
                  offsetof(SNewParam, Dimensions) == 12 && offsetof(SNewParam, ElementCount) == 16,
              "effect layout");
static_assert(sizeof(SMaterial) == 36 && offsetof(SMaterial, ExternalFile) == 8 &&
                  offsetof(SMaterial, EffectURL) == 12 && offsetof(SMaterial, Params) == 16 &&
                  offsetof(SMaterial, Effect) == 24,
              "SMaterial layout");
static_assert(sizeof(SPassVertexInputs) == 12 && sizeof(STechniqueVertexInputs) == 12,
              "vertex-input record layout");
static_assert(sizeof(SInstanceMaterial) == 60 && offsetof(SInstanceMaterial, MaterialURL) == 4 &&
                  offsetof(SInstanceMaterial, MaterialIndex) == 8 &&
                  offsetof(SInstanceMaterial, VertexInputs) == 20 &&
                  offsetof(SInstanceMaterial, AttributeMap) == 52 && offsetof(SInstanceMaterial, Next) == 56,
              "SInstanceMaterial layout");

} // namespace collada
} // namespace vitrel
