/*
 * Turns in-memory images, effects and materials into the records of a resource image, addressing a
 * VdaeWriter by byte offset. A library writer asks for a counted array under the root and fills it
 * record by record; nested arrays, strings and values are allocated as they are met and tied in by
 * references. The two effect profiles share one technique routine with different offsets, and
 * declared and material parameters share one value routine. Pass states arrive already packed by
 * VdaeRenderStates::pack. Array order matters, because samplers, binds and materials name their
 * targets by index.
 */
#include "tools/vdae/VdaeEffects.h"

#include <cstring>

namespace testsupport
{

namespace
{

// Replaces one bit field and keeps the rest of its 32-bit word, so fields can be set in any order.
// The field must fit within the word at `offset`. Excess bits of `value` are masked off rather
// than spilling into a neighbour: writing 3 with shift 4 and width 4 turns 0xF1 into 0x31.
void orBits(std::array<std::uint8_t, 60>& bytes, std::uint32_t offset, std::uint32_t shift,
            std::uint32_t width, std::uint32_t value)
{
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + offset, 4);
    // Shifting a 32-bit value by 32 is undefined in C++, so a full-width field such as the blend
    // colour needs its own mask.
    const std::uint32_t mask = (width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u);
    word = (word & ~(mask << shift)) | ((value & mask) << shift);
    std::memcpy(bytes.data() + offset, &word, 4);
}

void putFloatAt(std::array<std::uint8_t, 60>& bytes, std::uint32_t offset, float value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Copies the bit pattern instead of converting the number, so 1.0f becomes 0x3F800000 and not 1.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

/// Writes a value's count reference (at `countRef`) and values reference (at `valueRef`).
void writeValue(VdaeWriter& w, VdaePlace countRef, VdaePlace valueRef, const VdaeValue& value)
{
    // The first source that is set wins: image, then strings, then words. With none of them no
    // values reference is written, yet a count of 0 still is unless `value.count` is -2.
    std::uint32_t count = 0;
    VdaePlace data;
    bool hasData = false;
    // Only -2 means "not a sampler". An index of -1 still takes this branch and is stored as
    // 0xFFFFFFFF.
    if (value.image != -2)
    {
        // A reference to an image slot holding the image's index.
        VdaePlace slot = w.alloc(4);
        w.put32(slot, static_cast<std::uint32_t>(value.image));
        // The value cell refers to the slot, and the slot holds the index, so a reader follows one
        // more reference than for plain numbers.
        data = w.alloc(4);
        w.ref(data, slot);
        hasData = true;
        count = 1;
    }
    else if (!value.strings.empty())
    {
        data = w.alloc(4 * static_cast<std::uint32_t>(value.strings.size()));
        // An empty string is skipped but keeps its cell, so later strings stay at their own index
        // and the count includes it.
        for (std::uint32_t i = 0; i < value.strings.size(); ++i)
            if (!value.strings[i].empty())
                w.refStr(data + 4 * i, value.strings[i]);
        hasData = true;
        count = static_cast<std::uint32_t>(value.strings.size());
    }
    else if (!value.words.empty())
    {
        data = w.alloc(4 * static_cast<std::uint32_t>(value.words.size()));
        for (std::uint32_t i = 0; i < value.words.size(); ++i)
            w.put32(data + 4 * i, value.words[i]);
        hasData = true;
        // Words are counted in elements of the kind: eight words of a 16-byte kind give 8 * 4 / 16
        // = 2. A trailing partial element is not counted, and kinds of size 0 give 0 instead of
        // dividing by zero.
        const std::uint32_t bytes = vdaeElementBytes(value.kind);
        count = bytes ? static_cast<std::uint32_t>(value.words.size() * 4 / bytes) : 0;
    }
    // A count of 0 or more replaces the derived one without changing the data, so the two may
    // disagree on purpose.
    if (value.count >= 0)
        count = static_cast<std::uint32_t>(value.count);
    if (value.count != -2)
    {
        VdaePlace countPlace = w.alloc(4);
        w.put32(countPlace, count);
        w.ref(countRef, countPlace);
    }
    if (hasData)
        w.ref(valueRef, data);
}

void writeTechniques(VdaeWriter& w, VdaePlace countAt, const std::vector<VdaeTechnique>& techniques,
                     bool gles2)
{
    // Pass records differ by profile in size and in where the shared parts sit. These three values
    // must change together: the 60 state bytes have to end before the binds, and the bind array's
    // count and reference take the last eight bytes (108 + 8 = 116, 216 + 8 = 224).
    const std::uint32_t passSize = gles2 ? 116 : 224;
    const std::uint32_t statesAt = gles2 ? 28 : 140;
    const std::uint32_t bindsAt = gles2 ? 108 : 216;
    VdaePlace array = w.array(countAt, static_cast<std::uint32_t>(techniques.size()), 12);
    for (std::uint32_t t = 0; t < techniques.size(); ++t)
    {
        const VdaeTechnique& technique = techniques[t];
        VdaePlace record = array + 12 * t;
        w.refStr(record, technique.name);
        VdaePlace passes = w.array(record + 4, static_cast<std::uint32_t>(technique.passes.size()), passSize);
        for (std::uint32_t p = 0; p < technique.passes.size(); ++p)
        {
            const VdaePass& pass = technique.passes[p];
            VdaePlace at = passes + passSize * p;
            if (gles2)
            {
                w.refStr(at + 4, pass.vertexShader);
                w.refStr(at + 12, pass.vertexDefines);
                w.refStr(at + 16, pass.fragmentShader);
                w.refStr(at + 24, pass.fragmentDefines);
            }
            // Loads words in the same native byte order in which `pack` stored them, so each word
            // reaches put32 with the value that was packed.
            for (std::uint32_t i = 0; i < 60; i += 4)
            {
                std::uint32_t word;
                std::memcpy(&word, pass.states.data() + i, 4);
                w.put32(at + statesAt + i, word);
            }
            VdaePlace binds = w.array(at + bindsAt, static_cast<std::uint32_t>(pass.binds.size()), 12);
            for (std::uint32_t b = 0; b < pass.binds.size(); ++b)
            {
                const VdaeBind& bind = pass.binds[b];
                VdaePlace bp = binds + 12 * b;
                if (gles2)
                {
                    w.refStr(bp, bind.symbol);
                    // The shader variable is named by the string in the first cell, so this word
                    // carries just the global flag in bit 0 and the stage from bit 8.
                    w.put32(bp + 4, (bind.global ? 1u : 0u) | (std::uint32_t(bind.stage) << 8));
                }
                else
                {
                    // Here one word holds everything: meaning in the low 16 bits, global flag in
                    // bit 16, stage from bit 24. A global bind with meaning 255 and stage 1
                    // becomes 0x010100FF.
                    w.put32(bp, bind.meaning | ((bind.global ? 1u : 0u) << 16) |
                                    (std::uint32_t(bind.stage) << 24));
                }
                // The last cell is either a string reference or a plain index, and only the global
                // flag written above tells which.
                if (bind.global)
                    w.refStr(bp + 8, bind.globalName);
                else
                    w.put32(bp + 8, bind.paramIndex);
            }
        }
    }
}

void writeNewParams(VdaeWriter& w, VdaePlace countAt, const std::vector<VdaeNewParam>& params)
{
    VdaePlace array = w.array(countAt, static_cast<std::uint32_t>(params.size()), 24);
    for (std::uint32_t k = 0; k < params.size(); ++k)
    {
        const VdaeNewParam& param = params[k];
        VdaePlace at = array + 24 * k;
        w.refStr(at, param.name);
        w.put32(at + 4, param.value.kind);
        w.put32(at + 8, param.meaning);
        w.put32(at + 12, param.dimensions);
        // The count and values references are the last two cells of the 24-byte record. Material
        // parameters keep them at the same offsets, although their name and kind sit four bytes
        // later.
        writeValue(w, at + 16, at + 20, param.value);
    }
}

} // namespace

std::array<std::uint8_t, 60> VdaeRenderStates::pack() const
{
    // Starts from zeros because bits and words that no field covers, such as the word at offset 4,
    // must come out as zero. With the default fields the word at offset 12 is 0x00C03000:
    // depthFunc 3 from bit 12, depthTestEnable in bit 22 and depthMask in bit 23.
    std::array<std::uint8_t, 60> b{};
    orBits(b, 0, 0, 4, blendFactorSrc);
    orBits(b, 0, 4, 4, blendFactorDest);
    orBits(b, 0, 16, 8, stencilFuncRef);
    orBits(b, 0, 24, 8, stencilFuncMask);
    orBits(b, 8, 12, 3, blendEquation);
    orBits(b, 8, 18, 3, stencilFunc);
    orBits(b, 8, 21, 3, stencilOpFail);
    orBits(b, 8, 24, 3, stencilOpZFail);
    orBits(b, 8, 27, 3, stencilOpZPass);
    orBits(b, 8, 30, 2, cullFace);
    orBits(b, 12, 12, 3, depthFunc);
    orBits(b, 12, 15, 2, polygonModeFront);
    orBits(b, 12, 17, 2, polygonModeBack);
    orBits(b, 12, 19, 1, blendEnable);
    orBits(b, 12, 20, 1, cullFaceEnable);
    orBits(b, 12, 21, 1, frontFace);
    orBits(b, 12, 22, 1, depthTestEnable);
    orBits(b, 12, 23, 1, depthMask);
    orBits(b, 12, 25, 1, polygonOffsetFillEnable);
    orBits(b, 12, 26, 1, polygonOffsetLineEnable);
    orBits(b, 12, 27, 1, polygonOffsetPointEnable);
    orBits(b, 12, 28, 1, sampleAlphaToCoverageEnable);
    orBits(b, 12, 29, 1, sampleCoverageEnable);
    orBits(b, 12, 30, 1, sampleCoverageInvert);
    orBits(b, 16, 0, 1, stencilTestEnable);
    orBits(b, 20, 0, 32, blendColor);
    putFloatAt(b, 40, lineWidth);
    putFloatAt(b, 44, pointSize);
    putFloatAt(b, 48, polygonOffsetFactor);
    putFloatAt(b, 52, polygonOffsetUnits);
    putFloatAt(b, 56, sampleCoverageValue);
    return b;
}

std::uint32_t vdaeElementBytes(std::uint32_t kind)
{
    static const std::uint8_t Bytes[] = {4, 8, 12, 16, 4, 8,  12, 16, 16, 36, 64,
                                         4, 4, 4,  4,  4, 16, 4,  0,  4,  0};
    // `sizeof` equals the number of entries only while they are one byte wide. A kind past the
    // table gives 0, which writeValue turns into a derived count of 0.
    return kind < sizeof(Bytes) ? Bytes[kind] : 0;
}

VdaeValue VdaeValue::floats(std::uint32_t kind, const std::vector<float>& values)
{
    VdaeValue v;
    v.kind = kind;
    for (float f : values)
        v.words.push_back(bitsOf(f));
    return v;
}

VdaeValue VdaeValue::ints(std::uint32_t kind, const std::vector<std::int32_t>& values)
{
    VdaeValue v;
    v.kind = kind;
    for (std::int32_t i : values)
        v.words.push_back(static_cast<std::uint32_t>(i));
    return v;
}

VdaeValue VdaeValue::texts(std::uint32_t kind, const std::vector<std::string>& values)
{
    VdaeValue v;
    v.kind = kind;
    // The count later comes from the number of strings, not from the element size of `kind`.
    v.strings = values;
    return v;
}

VdaeValue VdaeValue::sampler(std::uint32_t kind, std::int32_t imageIndex)
{
    VdaeValue v;
    v.kind = kind;
    v.image = imageIndex;
    return v;
}

VdaePlace writeImages(VdaeWriter& w, const std::vector<VdaeImage>& images)
{
    VdaePlace array = w.array(w.root() + VdaeRootImages, static_cast<std::uint32_t>(images.size()), 20);
    for (std::uint32_t i = 0; i < images.size(); ++i)
    {
        // The position `i` is the index that VdaeValue::sampler refers to, so reordering images
        // changes what samplers show.
        VdaePlace at = array + 20 * i;
        w.refStr(at, images[i].id);
        w.refStr(at + 8, images[i].fileName);
        w.put32(at + 12, images[i].kind);
    }
    return array;
}

VdaePlace writeEffects(VdaeWriter& w, const std::vector<VdaeEffect>& effects)
{
    VdaePlace array = w.array(w.root() + VdaeRootEffects, static_cast<std::uint32_t>(effects.size()), 116);
    for (std::uint32_t e = 0; e < effects.size(); ++e)
    {
        const VdaeEffect& effect = effects[e];
        VdaePlace at = array + 116 * e;
        w.refStr(at, effect.id);
        // Both profiles are always written, even when empty. The flag has to match the list, since
        // it selects the pass layout.
        writeTechniques(w, at + 8, effect.nullTechniques, false);
        writeNewParams(w, at + 16, effect.nullParams);
        writeTechniques(w, at + 32, effect.gles2Techniques, true);
        writeNewParams(w, at + 40, effect.gles2Params);
    }
    return array;
}

std::vector<std::uint8_t> buildEffectsFile(const std::vector<VdaeEffect>& effects)
{
    VdaeWriter writer;
    // The version the loader expects, and the Y axis up.
    writer.refStr(writer.root(), "0,0,0,777");
    writer.put32(writer.root() + 12, 1);
    writeEffects(writer, effects);
    // Building comes last, after everything has been written to the writer.
    return writer.build();
}

VdaePlace writeMaterials(VdaeWriter& w, const std::vector<VdaeMaterial>& materials)
{
    VdaePlace array = w.array(w.root() + VdaeRootMaterials, static_cast<std::uint32_t>(materials.size()), 36);
    for (std::uint32_t m = 0; m < materials.size(); ++m)
    {
        const VdaeMaterial& material = materials[m];
        VdaePlace at = array + 36 * m;
        w.refStr(at, material.id);
        // The cell is left without a reference when the material names no external file.
        if (!material.effectFile.empty())
            w.refStr(at + 8, material.effectFile);
        w.refStr(at + 12, material.effectUrl);
        VdaePlace params = w.array(at + 16, static_cast<std::uint32_t>(material.params.size()), 24);
        for (std::uint32_t k = 0; k < material.params.size(); ++k)
        {
            VdaePlace p = params + 24 * k;
            w.refStr(p + 4, material.params[k].name);
            w.put32(p + 8, material.params[k].value.kind);
            writeValue(w, p + 16, p + 20, material.params[k].value);
        }
        // An index of -1, meaning the effect is in the external file, is stored as 0xFFFFFFFF.
        w.put32(at + 24, static_cast<std::uint32_t>(material.effectIndex));
    }
    return array;
}

} // namespace testsupport
