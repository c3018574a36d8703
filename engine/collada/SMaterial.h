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

/// A parameter of an effect (24 bytes): like `SParam` with its value kind at 4.
struct SNewParam
{
    res::String Name;
    std::uint32_t Type;
    std::uint32_t m_cell8[2];
    res::RelPtr<std::uint32_t> ElementCount;
    res::RelPtr<void> Value;
};

/// An effect of the effects library (116 bytes) with its four parameter lists.
struct SEffect
{
    res::String Id;
    std::uint32_t m_cell4[3];
    res::vector<SNewParam> Params0;
    std::uint32_t m_cell24[4];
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
