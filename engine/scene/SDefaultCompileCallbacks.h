#pragma once

#include "engine/scene/SCompileInfo.h"
#include "engine/video/CMaterial.h"
#include "engine/video/SRenderPass.h"

#include <cstdint>
#include <map>

namespace vitrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{

class CBatchSceneNode;
class CSceneManager;

/// Records every piece the batch driver bakes as a segment of the compiled node's mesh, opening a
/// batch for the first piece of each.
struct SDefaultSegmentCompileCallback : ISegmentCompileCallback
{
    SDefaultSegmentCompileCallback(CBatchSceneNode* node, CSceneManager* manager,
                                   ISegmentCompileCallback* user)
        : BatchNode(node), SceneManager(manager), UserCallback(user)
    {
    }
    void operator()(CBatchMesh* mesh, void* data, const SCompileInfo& info) override;

    CBatchSceneNode* BatchNode;
    CSceneManager* SceneManager;
    ISegmentCompileCallback* UserCallback;
    /// −1: no batch open.
    std::int32_t BatchId = -1;
};

/// What a closed batch becomes: its material, the state of its one pass and its geometry.
struct SBatchConfig
{
    boost::intrusive_ptr<video::CMaterial> Material;
    video::detail::renderpass::SRenderState PassState;
    std::uint32_t MaterialState = 0;
    boost::intrusive_ptr<CMeshBuffer> MeshBuffer;
};

/// Copies every closed batch out of the append buffer; `finalize` then gives each its own
/// one-pass material and hands it to the compiled node's mesh.
struct SDefaultEndOfBatchCallback : IEndOfBatchCallback
{
    SDefaultEndOfBatchCallback(CBatchSceneNode* node, SDefaultSegmentCompileCallback* segments,
                               video::IVideoDriver* driver)
        : BatchNode(node), SegmentCallback(segments), Driver(driver)
    {
    }
    void operator()(const CAppendMeshBuffer& buffer,
                    const boost::intrusive_ptr<video::CMaterial>& material) override;
    void finalize();

    CBatchSceneNode* BatchNode;
    SDefaultSegmentCompileCallback* SegmentCallback;
    video::IVideoDriver* Driver;
    std::uint8_t Usage = 4;
    std::map<std::uint32_t, SBatchConfig> Batches;
};

} // namespace scene
} // namespace vitrel
