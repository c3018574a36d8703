#pragma once

#include "engine/collada/IMesh.h"
#include "engine/core/aabbox3d.h"
#include "engine/core/matrix4.h"
#include "engine/core/vector4d.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/EVertexAttributes.h"

#include <cstdint>

namespace vitrel
{
namespace res
{
class File;
}
namespace scene
{
class CMeshBuffer;
class ISceneNode;
} // namespace scene
namespace video
{
class CVertexStreams;
class IVideoDriver;
struct SVertexStream;
} // namespace video

namespace collada
{

struct SSkin;
struct SSkinBuffer;
struct SSkinCache;

namespace detail
{

/// One way of deforming a skinned mesh's buffers by its joints. The skinned mesh owns one object
/// of each technique, all sharing the mesh's skin record and skin cache, and gives every buffer
/// the first technique that accepts the buffer's material technique. The base builds the proxy
/// buffer that carries the influences and computes what every technique shares: joint lookup,
/// skinning matrices and the skinned box. Render thread only.
class IColladaSkinTechnique
{
public:
    /// `file` is the loaded file of `skin`, whose side table keeps the influence buffer.
    IColladaSkinTechnique(SSkin& skin, SSkinCache& cache, res::File* file);
    virtual ~IColladaSkinTechnique() = default;

    IColladaSkinTechnique(const IColladaSkinTechnique&) = delete;
    IColladaSkinTechnique& operator=(const IColladaSkinTechnique&) = delete;

    /// The box of the skinned mesh in world space, from the joints; clears the box bit.
    virtual core::aabbox3d<float> computeBoundingBox();
    /// Whether skinned positions go to process storage of the proxy (CPU skinning).
    virtual bool needOutputBuffer() const = 0;
    /// Brings the cache results this technique uses up to date.
    virtual void prepareCache() = 0;
    /// Prepares `buffer` (for `source`) for this technique; the result is the buffer's ready bit.
    virtual bool init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver,
                      bool perDraw) = 0;
    /// Computes the skinned vertices (or the shader's joint data) for `buffer`.
    virtual void skin(SSkinBuffer& buffer, scene::CMeshBuffer* source) = 0;
    /// Whether this technique can serve a material drawn with `technique`.
    virtual bool checkAvailability(const video::CMaterialRenderer::STechnique& technique) const = 0;
    /// The node below which joints are looked up by scope id.
    virtual void attach(scene::ISceneNode* node);
    /// Readies `buffer` for the scene step `step`; an `E_DRIVER_ALLOCATION_RESULT` value.
    virtual int onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                            SSkinBuffer& buffer, scene::CMeshBuffer* source) = 0;

    /// Creates `buffer`'s proxy on first use and refreshes its streams: every stream shares the
    /// source's, except SkinWeights and SkinIndices, which read the skin's influence buffer
    /// (made once per skin record, larger when a source needs more vertices). The proxy.
    scene::CMeshBuffer* initProxyBuffer(scene::CMeshBuffer* source, SSkinBuffer& buffer, SSkin& skin,
                                        video::IVideoDriver* driver);

    /// Kᵢ = (Jᵢ after Bᵢ) after S, with Jᵢ counted as the identity when flagged or unresolved.
    void computeSkinningMatrix(std::uint32_t joint, core::CMatrix4<float>& out) const;

protected:
    /// Shared steps of the techniques that leave blending to the vertex shader: `init` builds or
    /// refreshes the proxy and promotes the influence buffer (the result, false, is the buffer's
    /// ready bit); `onPrepareBufferForRendering` sets the joint data at the drawing step and
    /// answers that the data is current.
    bool initForShader(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver);
    int prepareForShader(E_PREPARE_BUFFER_STEP step, SSkinBuffer& buffer, scene::CMeshBuffer* source);
    /// Makes the influence buffer Static, so that the next bind uploads it for the shader; a Static
    /// buffer is left alone.
    void promoteInfluenceBuffer() const;
    /// The weight mask of this technique's skin.
    core::vector4d<float> getWeightMask() const;
    /// Kᵢ of every joint, without storing them (joints looked up first when stale).
    template <class F>
    void forEachSkinningMatrix(F visit)
    {
        const std::uint32_t count = resolveJoints();
        core::CMatrix4<float> k(core::CMatrix4<float>::EM4CONST_NOTHING);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            computeSkinningMatrix(i, k);
            visit(i, k);
        }
    }

    /// Looks the joint nodes up below the attached node when the cache asks for it.
    void preparePtrCache();
    /// `preparePtrCache`, then the number of joints.
    std::uint32_t resolveJoints();
    /// The cache's skinning matrices, behind the matrices bit.
    void prepareMatrices();

    SSkin& m_skin;
    SSkinCache& m_cache;
    res::File* m_file;
    scene::ISceneNode* m_node = nullptr;
};

/// Whether the passes' shaders together read SkinWeights and SkinIndices (a shader-blended
/// technique's first test).
bool readsInfluences(const video::CMaterialRenderer::STechnique& technique);

/// The weight mask a shader gets: slot k is 1 when more than k influences are in use, else 0.
core::vector4d<float> computeWeightMask(std::uint32_t maxInfluences);

/// Position and Normal (the attributes skinning writes).
constexpr std::uint32_t SkinnedAttributeMask = 0x20001u;

/// The attribute mask of the pass-0 shader of the technique `material` currently selects; 0
/// when there is none.
std::uint32_t getPass0AttributeMask(const video::CMaterial* material);

/// Takes `attribute` off its shared buffer: no buffer, packed three floats (the layout skinning
/// and morphing write into their own storage).
void detachFloat3Stream(video::CVertexStreams& streams, video::E_VERTEX_ATTRIBUTE attribute);

} // namespace detail
} // namespace collada
} // namespace vitrel
