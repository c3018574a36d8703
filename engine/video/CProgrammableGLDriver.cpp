/*
 * Turns the engine's transforms and materials into OpenGL state and uniforms. setTransform keeps
 * two copies of view, world and projection and marks what depends on them as stale, and
 * getDerivedMatrix rebuilds a stale product, inverse or transpose when it is next asked for. A
 * draw needs commitCurrentMaterial first, which applies render state, puts the program in use and
 * sends the first binding group. commitCurrentMaterialIndirectParameters then sends the per-draw
 * group, the global group and the values the driver computes itself. The uniform calls write to
 * the program in use, so they rely on commitShader having run for that pass.
 */
#include "engine/video/CProgrammableGLDriver.h"

#include "engine/core/IDevice.h"
#include "engine/os/ITimer.h"
#include "engine/video/CGLSLShaderHandler.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CLight.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/CVertexStreams.h"

#include <cstring>

namespace vitrel
{
namespace video
{

// 0xFF fails the test for pass 0 in commitCurrentMaterial, so the first commit applies its render
// state in full. Both values are static, so they are shared by all driver instances and not kept
// per context.
std::uint8_t detail::applyRenderStates::lastTechnique = 0xFF;
std::uint8_t detail::applyRenderStates::lastPass = 0xFF;

namespace
{

// Bit i of each mask stands for case i of getDerivedMatrix and is set when that matrix uses the
// named transform. For example, 0xDCE7 leaves out bit 3, the inverse view, but has bit 2, the
// inverse world. A new or reordered case needs all three masks changed with it, or a stale matrix
// would be returned.
constexpr std::uint32_t ViewDirtyMask = 0xEF7B;
constexpr std::uint32_t WorldDirtyMask = 0xDCE7;
constexpr std::uint32_t ProjectionDirtyMask = 0x78A52;
constexpr std::uint16_t GlobalBit = 0x8000;

// Types of the parameters the driver computes itself.
constexpr std::uint16_t TextureBiasType = 32;
constexpr std::uint16_t FirstAutomaticType = 33;
constexpr std::uint16_t LastAutomaticType = 61;
// Type minus 37 is the index into DerivedMatrices, so 37 to 55 cover indices 0 to 18, which is
// exactly DerivedMatrixCount entries.
constexpr std::uint16_t FirstDerivedType = 37;
constexpr std::uint16_t LastDerivedType = 55;

// Some switches below use bare type numbers (33 and 56 to 61) and others use the enumerators.
// These checks stop the build if one of the anchor values moves, where otherwise a uniform would
// quietly receive another parameter's value.
static_assert(ESPT_TEXTURE_BIAS == TextureBiasType, "texture bias is parameter type 32");
static_assert(ESPT_POINT_SIZE == FirstAutomaticType, "automatic parameters start at 33");
static_assert(ESPT_MODEL_VIEW_MATRIX == FirstDerivedType, "derived matrices start at 37");
static_assert(ESPT_LIGHT_POSITION == 18, "light fields start at 18");

// A cell in a parameter block holds a pointer to the value, not the value itself. The pointer is
// copied out bytewise because the block is a plain byte array, and a direct cast would rely on its
// alignment. The result may be null, and callers handle that.
template <class P>
P* loadCell(const std::uint8_t* cell)
{
    P* pointer;
    std::memcpy(&pointer, cell, sizeof(pointer));
    return pointer;
}

// A matrix without an inverse gives identity, so a degenerate transform such as a zero scale never
// leaves the result unset. The identity flag is taken from the source, since the inverse of an
// identity is an identity.
core::CMatrix4<float> inverseOf(const core::CMatrix4<float>& m)
{
    core::CMatrix4<float> result(core::CMatrix4<float>::EM4CONST_NOTHING);
    if (!m.getInverse(result))
        result.makeIdentity();
    result.setIdentityFlag(m.getIdentityFlag());
    return result;
}

core::CMatrix4<float> transposeOf(const core::CMatrix4<float>& m)
{
    core::CMatrix4<float> result = m.getTransposed();
    result.setIdentityFlag(m.getIdentityFlag());
    return result;
}

} // namespace

template <class THandler>
void CProgrammableGLDriver<THandler>::setTransform(E_TRANSFORMATION_STATE state,
                                                   const core::CMatrix4<float>& matrix)
{
    // The bound of 6 matches getTransform, and other states are ignored. Only view, world and
    // projection continue into the shader copies; the remaining slots end with this store.
    if (state >= 6)
        return;
    FixedTransforms[state] = matrix;
    switch (state)
    {
    case ETS_VIEW:
        // The pending batch has to go out while ShaderTransforms still holds the old view, because
        // the automatic parameters read that array at draw time. The world case does not flush, so
        // a world change alone leaves the batch pending.
        this->flush();
        ShaderTransforms[ETS_VIEW] = matrix;
        DerivedMatrixDirtyMask |= ViewDirtyMask;
        break;
    case ETS_WORLD:
        ShaderTransforms[ETS_WORLD] = matrix;
        DerivedMatrixDirtyMask |= WorldDirtyMask;
        break;
    case ETS_PROJECTION:
    {
        this->flush();
        // The fix-up works on a copy, so getTransform still returns the projection exactly as the
        // caller gave it, while programs see the adjusted one.
        core::CMatrix4<float> projection = matrix;
        fixUpProjectionMatrix(projection);
        ShaderTransforms[ETS_PROJECTION] = projection;
        DerivedMatrixDirtyMask |= ProjectionDirtyMask;
        break;
    }
    default:
        break;
    }
}

// Computes on demand and caches the result: a clear bit returns the stored matrix at once, and a
// set bit recomputes just that one entry. The reference points into the cache, so its contents
// change when the same index is recomputed after a later setTransform. An index of 19 or more
// yields the shared identity matrix.
template <class THandler>
const core::CMatrix4<float>& CProgrammableGLDriver<THandler>::getDerivedMatrix(std::uint32_t index)
{
    if (index >= DerivedMatrixCount)
        return core::IdentityMatrix;
    const std::uint32_t bit = 1u << index;
    if ((DerivedMatrixDirtyMask & bit) == 0)
        return DerivedMatrices[index];
    const core::CMatrix4<float>& V = ShaderTransforms[ETS_VIEW];
    const core::CMatrix4<float>& W = ShaderTransforms[ETS_WORLD];
    const core::CMatrix4<float>& P = ShaderTransforms[ETS_PROJECTION];
    core::CMatrix4<float>& out = DerivedMatrices[index];
    switch (index)
    {
    case 0:
        out = V * W;
        break;
    case 1:
        out = P * V * W;
        break;
    case 2:
        out = inverseOf(W);
        break;
    case 3:
        out = inverseOf(V);
        break;
    case 4:
        out = inverseOf(V * P);
        break;
    case 5:
        out = inverseOf(V * W);
        break;
    case 6:
        out = inverseOf(P * V * W);
        break;
    case 7:
        out = transposeOf(inverseOf(W));
        break;
    case 8:
        out = transposeOf(inverseOf(V));
        break;
    case 9:
        out = transposeOf(inverseOf(V * P));
        break;
    case 10:
        out = transposeOf(inverseOf(V * W));
        break;
    case 11:
        out = transposeOf(inverseOf(P * V * W));
        break;
    case 12:
        out = transposeOf(W);
        break;
    case 13:
        out = transposeOf(V);
        break;
    case 14:
        out = transposeOf(V * W);
        break;
    case 15:
        out = transposeOf(P * V * W);
        break;
    case 16:
        out = inverseOf(P);
        break;
    case 17:
        out = transposeOf(P);
        break;
    default:
        out = transposeOf(inverseOf(P));
        break;
    }
    // Only this entry's bit is cleared; other matrices made stale by the same transform change
    // stay marked until they are requested themselves.
    DerivedMatrixDirtyMask &= ~bit;
    ++DerivedMatrixComputeCount;
    return out;
}

// A null shader selects program 0. The cast assumes that every shader given to this driver is a
// CGLSLShader. CurrentProgram and CurrentShader are set together, because one is used to restore
// the context and the other to skip redundant program switches.
template <class THandler>
void CProgrammableGLDriver<THandler>::commitShader(const IShader* shader)
{
    const CGLSLShader* program = static_cast<const CGLSLShader*>(shader);
    const std::uint32_t name = program ? program->getProgram() : 0;
    GL.glUseProgram(name);
    CurrentProgram = name;
    CurrentShader = program;
    LastCommittedShader = const_cast<IShader*>(shader);
}

template <class THandler>
void CProgrammableGLDriver<THandler>::onShaderDestroyed(IShader* shader)
{
    if (shader == nullptr || shader != CurrentShader)
        return;
    IVideoDriver::onShaderDestroyed(shader);
    // commitCurrentMaterial compares shader addresses, so a pointer left here could match a new
    // shader allocated at the same address, and its program would never be put in use. Zeroing
    // CurrentProgram likewise keeps restoreShadowState from selecting the destroyed program.
    CurrentShader = nullptr;
    CurrentProgram = 0;
}

template <class THandler>
void CProgrammableGLDriver<THandler>::commitCurrentMaterial()
{
    CMaterial* material = CurrentMaterial;
    if (!material)
        return;
    const std::uint8_t t = CurrentTechnique;
    CMaterialRenderer* renderer = material->getMaterialRenderer().get();
    CMaterialRenderer::STechnique* technique = renderer ? renderer->getTechnique(t) : nullptr;
    if (!technique || technique->PassCount == 0)
        return;
    SRenderPass& pass = technique->Passes[0];
    // Render state is skipped only if the last committed material used the same renderer, the same
    // technique and pass 0, and the pass has not been changed since. Techniques with several
    // passes do not qualify and are applied each time.
    const bool applied =
        LastCommittedMaterial && LastCommittedMaterial->getMaterialRenderer().get() == renderer &&
        technique->PassCount <= 1 && pass.RenderStateChanged == 0 &&
        detail::applyRenderStates::lastPass == 0 && detail::applyRenderStates::lastTechnique == t;
    if (!applied)
    {
        detail::apply(pass.RenderState, *this);
        pass.RenderStateChanged = 0;
    }
    detail::applyRenderStates::lastTechnique = t;
    detail::applyRenderStates::lastPass = 0;
    // The program must be in use before the parameters below are sent, since glUniform calls act
    // on the current program.
    if (pass.Shader.get() != CurrentShader)
        commitShader(pass.Shader.get());
    commitCurrentMaterialDirectParameters(0);
}

template <class THandler>
void CProgrammableGLDriver<THandler>::commitCurrentMaterialDirectParameters(std::uint8_t passIndex)
{
    CMaterial* material = CurrentMaterial;
    if (!material)
        return;
    const CMaterialRenderer::STechnique* technique =
        material->getMaterialRenderer()->getTechnique(CurrentTechnique);
    if (!technique || passIndex >= technique->PassCount)
        return;
    // The first group covers the pairs from 0 up to MaterialBindingCount, with texture units
    // counted from 0.
    const SRenderPass& pass = technique->Passes[passIndex];
    commitCurrentMaterialParametersAux(pass, material, 0, pass.MaterialBindingCount, 0);
}

template <class THandler>
void CProgrammableGLDriver<THandler>::commitCurrentMaterialIndirectParameters(
    std::uint8_t passIndex, const CVertexStreams* streams, const std::uint8_t* attributeMap)
{
    CMaterial* material = CurrentMaterial;
    if (!material)
        return;
    const CMaterialRenderer::STechnique* technique =
        material->getMaterialRenderer()->getTechnique(CurrentTechnique);
    if (!technique || passIndex >= technique->PassCount)
        return;
    const SRenderPass& pass = technique->Passes[passIndex];
    // The binding list holds three groups in a row. With 3 material bindings, 2 per-draw bindings
    // and 7 program parameters over both stages, the material group is [0, 3), the per-draw group
    // [3, 5) and the global group [5, 7).
    const std::uint32_t first = pass.MaterialBindingCount;
    const std::uint32_t second = first + pass.PerDrawBindingCount;
    std::uint32_t total = 0;
    if (pass.Shader)
        total = static_cast<std::uint32_t>(pass.Shader->getParameterCount(ESS_VERTEX)) +
                pass.Shader->getParameterCount(ESS_FRAGMENT);
    // Texture units go on from the per-draw group into the global group, so that a global
    // sampler never takes the unit of a material sampler.
    const std::uint32_t unit = commitCurrentMaterialParametersAux(pass, material, first, second, 0);
    // A null material selects the global parameters as the source. The maximum makes the range
    // empty when the program has no more parameters than the first two groups cover, or when the
    // pass has no shader.
    commitCurrentMaterialParametersAux(pass, nullptr, second, std::max(second, total), unit);
    commitCurrentMaterialAutomaticParameters(static_cast<const CGLSLShader*>(pass.Shader.get()), streams,
                                             attributeMap);
}

template <class THandler>
std::uint32_t CProgrammableGLDriver<THandler>::commitCurrentMaterialParametersAux(const SRenderPass& pass,
                                                                                  const CMaterial* material,
                                                                                  std::uint32_t first,
                                                                                  std::uint32_t last,
                                                                                  std::uint32_t unit)
{
    const IShader* program = pass.Shader.get();
    if (!program || !pass.BindingList)
        return unit;
    for (std::uint32_t i = first; i < last; ++i)
    {
        // Each binding is a pair: the program parameter, then the index of its source. The top bit
        // of the first value selects the stage, so 0x8002 is fragment parameter 2 and 0x0002 is
        // vertex parameter 2. The all-ones test has to come before this split, which would turn
        // 0xFFFF into fragment entry 0x7FFF.
        const std::uint16_t programIndex = pass.BindingList[2 * i];
        const std::uint16_t source = pass.BindingList[2 * i + 1];
        // Entries that bind nothing hold all ones (the global bit is stripped in the global group).
        if (programIndex == 0xFFFF || source == 0xFFFF || (!material && source == 0x7FFF))
            continue;
        const E_SHADER_STAGE stage = (programIndex & GlobalBit) ? ESS_FRAGMENT : ESS_VERTEX;
        const std::uint16_t entry = programIndex & 0x7FFF;
        if (entry >= program->getParameterCount(stage))
            continue;
        const SShaderParameterDef& parameter = program->getParameter(stage, entry);
        const SShaderParameterDef* def = nullptr;
        const std::uint8_t* block = nullptr;
        if (material)
        {
            def = material->getParameterDef(source);
            block = material->getParameterBlock();
        }
        else if (GlobalParameters)
        {
            def = GlobalParameters->getParameterDef(source);
            block = GlobalParameters->getParameterBlock();
        }
        if (!def || def->empty() || !block)
            continue;
        // Works on a copy because the clamp must not alter the program's own definition. If the
        // shader declares 8 elements and the source holds 4, then 4 are sent and the remaining
        // elements keep their earlier values.
        SShaderParameterDef sent = parameter;
        // Never read more elements than the source holds.
        sent.ArraySize = std::min(parameter.ArraySize, def->ArraySize);
        if (sent.ArraySize == 0)
            continue;
        // Offset has two meanings here: in the program's definition it is the uniform location, in
        // the source's definition it is a byte offset into the block. The value type comes from
        // the source, as it describes how those bytes are laid out.
        commitValue(sent, def->ValueType, block + def->Offset, unit);
    }
    return unit;
}

// The buffer grows but never shrinks, which avoids an allocation per draw. Old contents are not
// cleared, and a later call may move the storage, so the pointer should be used up before the next
// request.
template <class THandler>
float* CProgrammableGLDriver<THandler>::scratchFloats(std::size_t count)
{
    if (ScratchFloats.size() < count)
        ScratchFloats.resize(count);
    return ScratchFloats.data();
}

template <class THandler>
void CProgrammableGLDriver<THandler>::commitValue(const SShaderParameterDef& parameter,
                                                  std::uint8_t valueType, const std::uint8_t* value,
                                                  std::uint32_t& unit)
{
    const GLint location = static_cast<GLint>(parameter.Offset);
    const GLsizei n = static_cast<GLsizei>(parameter.ArraySize);
    const GLint* ints = reinterpret_cast<const GLint*>(value);
    const GLfloat* floats = reinterpret_cast<const GLfloat*>(value);
    switch (valueType)
    {
    case ESPVT_INT:
        GL.glUniform1iv(location, n, ints);
        break;
    case ESPVT_INT2:
        GL.glUniform2iv(location, n, ints);
        break;
    case ESPVT_INT3:
        GL.glUniform3iv(location, n, ints);
        break;
    case ESPVT_INT4:
        GL.glUniform4iv(location, n, ints);
        break;
    case ESPVT_FLOAT:
        GL.glUniform1fv(location, n, floats);
        break;
    case ESPVT_FLOAT2:
        GL.glUniform2fv(location, n, floats);
        break;
    case ESPVT_FLOAT3:
        GL.glUniform3fv(location, n, floats);
        break;
    case ESPVT_FLOAT4:
    case ESPVT_COLORF:
        GL.glUniform4fv(location, n, floats);
        break;
    case ESPVT_FLOAT4X4:
    {
        // A single matrix is uploaded straight from where it lives. Arrays need the copy below,
        // because the block holds one pointer per matrix while OpenGL expects the floats back to
        // back. A null pointer sends identity in both paths.
        if (n == 1)
        {
            const core::CMatrix4<float>* matrix = loadCell<core::CMatrix4<float>>(value);
            GL.glUniformMatrix4fv(location, 1, GL_FALSE,
                                  matrix ? matrix->pointer() : core::IdentityMatrix.pointer());
            break;
        }
        float* out = scratchFloats(16u * static_cast<std::size_t>(n));
        for (GLsizei k = 0; k < n; ++k)
        {
            const core::CMatrix4<float>* matrix =
                loadCell<core::CMatrix4<float>>(value + static_cast<std::size_t>(k) * sizeof(void*));
            std::memcpy(out + 16 * k, matrix ? matrix->pointer() : core::IdentityMatrix.pointer(),
                        16 * sizeof(float));
        }
        GL.glUniformMatrix4fv(location, n, GL_FALSE, out);
        break;
    }
    case ESPVT_COLOR:
    {
        // Colours are stored as four bytes each and sent as floats from 0 to 1, so a byte of 51
        // becomes 0.2 and 255 becomes 1.0.
        float* out = scratchFloats(4u * static_cast<std::size_t>(n));
        for (GLsizei k = 0; k < 4 * n; ++k)
            out[k] = static_cast<float>(value[k]) / 255.0f;
        GL.glUniform4fv(location, n, out);
        break;
    }
    case ESPVT_SAMPLER2D:
    case ESPVT_SAMPLER3D:
    case ESPVT_SAMPLERCUBE:
    case ESPVT_SAMPLERRECT:
    {
        ITexture* texture = loadCell<ITexture>(value);
        // A bias parameter is bound to a texture source but wants only that texture's LOD bias as
        // a float. It leaves before the binding code, so it uses up no texture unit.
        if (parameter.Type == TextureBiasType)
        {
            GL.glUniform1f(location, texture ? texture->getLODBias() : 0.0f);
            break;
        }
        // The subtraction relies on E_TEXTURE_TYPE listing its types in the same order as the
        // sampler value types. The result picks a placeholder of the matching kind for a missing
        // texture or one whose bind failed.
        const E_TEXTURE_TYPE type = static_cast<E_TEXTURE_TYPE>(valueType - ESPVT_SAMPLER2D);
        if (TextureManager)
        {
            if (!texture)
                texture = TextureManager->getPlaceHolder(CTextureManager::EPH_TEXTURE_NOT_FOUND, type);
            else if (texture->getStatus() & ITexture::ETS_BIND_FAILED)
                texture = TextureManager->getPlaceHolder(CTextureManager::EPH_BIND_FAILED, type);
        }
        // The sampler uniform receives the unit number, not the texture name. The unit is a
        // reference that advances after each sampler, which is how the caller learns the next free
        // one.
        setTexture(unit, texture, texture ? texture->getType() : type);
        GL.glUniform1i(location, static_cast<GLint>(unit));
        ++unit;
        break;
    }
    case ESPVT_LIGHT:
        commitLightParameter(loadCell<CLight>(value), parameter);
        break;
    default:
        break;
    }
}

// Sends the one field of the light that the parameter's type names. Without a light nothing is
// sent, so the uniform keeps its previous value.
template <class THandler>
void CProgrammableGLDriver<THandler>::commitLightParameter(const CLight* light,
                                                           const SShaderParameterDef& parameter)
{
    if (!light)
        return;
    const GLint location = static_cast<GLint>(parameter.Offset);
    const core::CMatrix4<float>& m = light->getTransformation();
    const float* t = m.pointer();
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The shader's declared type decides how many components go out: a three-component uniform
    // drops the fourth value, and types other than these three receive nothing.
    auto send34 = [&]()
    {
        if (parameter.ValueType == ESPVT_FLOAT3)
            GL.glUniform3fv(location, 1, v);
        else if (parameter.ValueType == ESPVT_FLOAT4 || parameter.ValueType == ESPVT_COLORF)
            GL.glUniform4fv(location, 1, v);
    };
    auto colour = [&](const SColorf& c)
    {
        v[0] = c.r;
        v[1] = c.g;
        v[2] = c.b;
        v[3] = c.a;
        send34();
    };
    switch (parameter.Type)
    {
    case ESPT_LIGHT_POSITION:
        // Elements 8 to 10 are the transformation's third axis and 12 to 14 its translation. A
        // directional light sends the axis with w = 0, and other lights send their place with w =
        // 1, so a light at (3, 4, 5) arrives as (3, 4, 5, 1) and the shader can tell the cases
        // apart by w.
        if (light->Type == ELT_DIRECTIONAL)
        {
            v[0] = t[8];
            v[1] = t[9];
            v[2] = t[10];
            v[3] = 0.0f;
        }
        else
        {
            v[0] = t[12];
            v[1] = t[13];
            v[2] = t[14];
            v[3] = 1.0f;
        }
        send34();
        break;
    case ESPT_LIGHT_DIRECTION:
        v[0] = t[8];
        v[1] = t[9];
        v[2] = t[10];
        send34();
        break;
    case ESPT_LIGHT_ATTENUATION:
        v[0] = light->Attenuation.X;
        v[1] = light->Attenuation.Y;
        v[2] = light->Attenuation.Z;
        GL.glUniform3fv(location, 1, v);
        break;
    case ESPT_LIGHT_AMBIENT_COLOR:
        colour(light->AmbientColor);
        break;
    case ESPT_LIGHT_DIFFUSE_COLOR:
        colour(light->DiffuseColor);
        break;
    case ESPT_LIGHT_SPECULAR_COLOR:
        colour(light->SpecularColor);
        break;
    case ESPT_LIGHT_SPOT_EXPONENT:
        GL.glUniform1f(location, light->Falloff);
        break;
    case ESPT_LIGHT_SPOT_CUTOFF:
        GL.glUniform1f(location, light->OuterConeAngle);
        break;
    default:
        break;
    }
}

// Fills in parameters of types 33 to 61, which come from driver state and not from a material. If
// positions are stored quantised, the world matrix is changed for the length of this call so that
// shaders decode them without extra work, and it is put back at the end.
template <class THandler>
void CProgrammableGLDriver<THandler>::commitCurrentMaterialAutomaticParameters(
    const CGLSLShader* program, const CVertexStreams* streams, const std::uint8_t* attributeMap)
{
    if (!program)
        return;
    bool dequantised = false;
    if (streams && attributeMap && attributeMap[EVA_POSITION] < streams->getStreamCount())
    {
        const SVertexStream& stream = streams->getStreams()[attributeMap[EVA_POSITION]];
        const std::uint32_t attribute = stream.Attribute;
        // Flag bit 2 + attribute tells whether that attribute is quantised, so attribute 0 tests
        // bit 2 and attribute 3 tests bit 5. The bounds keep both the shift and the table index in
        // range.
        if (attribute <= streams->getTexCoordCount() && attribute < 13 &&
            (streams->getFlags() & (1u << (2 + attribute))) != 0)
        {
            const CVertexStreams::SDequantisation& d = streams->getDequantisationTable()[attribute];
            core::CMatrix4<float>& W = ShaderTransforms[ETS_WORLD];
            float* w = W.pointer();
            const float offset[3] = {d.Offset.X, d.Offset.Y, d.Offset.Z};
            const float scale[3] = {d.Scale.X, d.Scale.Y, d.Scale.Z};
            // The world matrix becomes world * translate(offset) * scale(scale). The translation
            // must be updated first, while the axes are still unscaled, or the offset would be
            // scaled too. With scale 0.5 and offset 10, a stored 4 decodes to 12 before the world
            // transform applies.
            for (int row = 0; row < 3; ++row)
                w[12 + row] += w[row] * offset[0] + w[4 + row] * offset[1] + w[8 + row] * offset[2];
            for (int axis = 0; axis < 3; ++axis)
                for (int row = 0; row < 4; ++row)
                    w[4 * axis + row] *= scale[axis];
            W.setIdentityFlag(false);
            // Every derived matrix built from world must now be recomputed with the decoding
            // included.
            DerivedMatrixDirtyMask |= WorldDirtyMask;
            dequantised = true;
        }
    }
    for (std::uint32_t s = 0; s < ESS_COUNT; ++s)
    {
        const E_SHADER_STAGE stage = static_cast<E_SHADER_STAGE>(s);
        const std::uint16_t count = program->getParameterCount(stage);
        for (std::uint16_t i = 0; i < count; ++i)
        {
            const SShaderParameterDef& parameter = program->getParameter(stage, i);
            const std::uint16_t type = parameter.Type;
            if (type < FirstAutomaticType || type > LastAutomaticType)
                continue;
            const GLint location = static_cast<GLint>(parameter.Offset);
            const std::uint8_t valueType = parameter.ValueType;
            const core::CMatrix4<float>* matrix = nullptr;
            if (type == ESPT_MODEL_MATRIX)
                matrix = &ShaderTransforms[ETS_WORLD];
            else if (type == ESPT_VIEW_MATRIX)
                matrix = &ShaderTransforms[ETS_VIEW];
            else if (type == ESPT_PROJECTION_MATRIX)
                matrix = &ShaderTransforms[ETS_PROJECTION];
            else if (type >= FirstDerivedType && type <= LastDerivedType)
                matrix = &getDerivedMatrix(type - FirstDerivedType);
            if (matrix)
            {
                GL.glUniformMatrix4fv(location, 1, GL_FALSE, matrix->pointer());
                // This writes to the driver's own array through the const reference. The derived
                // range ends at index 18, so the shared identity matrix that getDerivedMatrix
                // returns for larger indices is never reached here; widening the range without
                // adding entries would modify it.
                const_cast<core::CMatrix4<float>*>(matrix)->setIdentityFlag(false);
                continue;
            }
            const IRenderTarget* target = getCurrentRenderTarget();
            const core::rect<int> viewport = target ? target->getViewport() : core::rect<int>();
            const float width = static_cast<float>(viewport.getWidth());
            const float height = static_cast<float>(viewport.getHeight());
            switch (type)
            {
            case 33:
                GL.glUniform1f(location, Shadow.PointSize);
                break;
            case 56:
            {
                // Recovers the near and far distances from a projection that maps depth to 0..1
                // with z pointing forward. With near 1 and far 101, m[10] is 1.01 and m[14] is
                // -1.01, which gives 1 and 101. It reads the projection as passed to setTransform,
                // before the fix-up.
                const float* m = FixedTransforms[ETS_PROJECTION].pointer();
                const float values[2] = {-m[14] / m[10], m[14] / (1.0f - m[10])};
                if (valueType == ESPVT_FLOAT2)
                    GL.glUniform2fv(location, 1, values);
                else if (valueType == ESPVT_INT2)
                {
                    const GLint ivalues[2] = {static_cast<GLint>(values[0]), static_cast<GLint>(values[1])};
                    GL.glUniform2iv(location, 1, ivalues);
                }
                break;
            }
            case 57:
            {
                // Index 3 is the inverse view, whose translation is the camera position in world
                // space. A four-component uniform also takes element 15 as its w.
                const float* m = getDerivedMatrix(3).pointer();
                if (valueType == ESPVT_FLOAT4)
                    GL.glUniform4fv(location, 1, m + 12);
                else
                    GL.glUniform3fv(location, 1, m + 12);
                break;
            }
            case 58:
            {
                const GLint iv[4] = {viewport.UpperLeftCorner.X, viewport.UpperLeftCorner.Y,
                                     viewport.getWidth(), viewport.getHeight()};
                const GLfloat fv[4] = {static_cast<float>(iv[0]), static_cast<float>(iv[1]), width, height};
                if (valueType == ESPVT_INT4)
                    GL.glUniform4iv(location, 1, iv);
                else if (valueType == ESPVT_FLOAT4)
                    GL.glUniform4fv(location, 1, fv);
                break;
            }
            case 59:
            {
                const GLint iv[2] = {viewport.getWidth(), viewport.getHeight()};
                const GLfloat fv[2] = {width, height};
                if (valueType == ESPVT_INT2)
                    GL.glUniform2iv(location, 1, iv);
                else if (valueType == ESPVT_FLOAT2)
                    GL.glUniform2fv(location, 1, fv);
                break;
            }
            case 60:
            {
                // Size of one pixel as a fraction of the viewport: 800 by 600 gives 0.00125 and
                // about 0.00167.
                const GLfloat fv[2] = {1.0f / width, 1.0f / height};
                if (valueType == ESPVT_FLOAT2)
                    GL.glUniform2fv(location, 1, fv);
                break;
            }
            case 61:
            {
                const ITimer* timer = Device ? Device->getTimer() : nullptr;
                // Integer uniforms get the time in milliseconds and float uniforms get seconds, so
                // 1500 is sent as 1500 or as 1.5.
                const std::uint32_t ms = timer ? timer->getTime() : 0;
                if (valueType == ESPVT_INT)
                {
                    const GLint value = static_cast<GLint>(ms);
                    GL.glUniform1iv(location, 1, &value);
                }
                else if (valueType == ESPVT_FLOAT)
                    GL.glUniform1f(location, static_cast<float>(ms) * 0.001f);
                break;
            }
            default:
                break;
            }
        }
    }
    if (dequantised)
    {
        // setTransform stores the same world matrix in both arrays, so the fixed copy is the one
        // without decoding. The matrices are marked stale again because those just computed
        // include this mesh's scale and offset and would misplace the next one.
        ShaderTransforms[ETS_WORLD] = FixedTransforms[ETS_WORLD];
        DerivedMatrixDirtyMask |= WorldDirtyMask;
    }
}

// The member bodies live in this source file, so each handler type in use needs its own
// instantiation here, or its users fail to link.
template class CProgrammableGLDriver<CGLSLShaderHandler>;

} // namespace video
} // namespace vitrel
