// Compiling static nodes into one batch node through the batch driver.
#include "engine/core/vitrelString.h"
#include "engine/os/Printer.h"
#include "engine/scene/CBatchDriver.h"
#include "engine/scene/CBatchSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/CSceneManagerRegisterWalk.h"
#include "engine/scene/SDefaultCompileCallbacks.h"
#include "engine/video/BatchUtils.h"
#include "engine/video/CAppendMeshBuffer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>

namespace vitrel
{
namespace scene
{

// Records one drawn primitive stream as a segment of the open batch. The mesh and pointer
// arguments are ignored; the mesh comes from BatchNode, so every segment lands in the node being
// compiled.
void SDefaultSegmentCompileCallback::operator()(CBatchMesh*, void*, const SCompileInfo& info)
{
    CBatchMesh* mesh = BatchNode->getBatchMesh().get();
    // -1 means that no batch is open. The first segment opens one, and later segments join it
    // until the end-of-batch callback puts -1 back.
    if (BatchId == -1)
        BatchId = static_cast<std::int32_t>(mesh->addBatch());
    const video::CPrimitiveStream& ps = *info.PrimitiveStream;
    ISceneNode* node = SceneManager->getCurrentRenderedNode();
    const std::int16_t layer = static_cast<std::int16_t>(node ? node->getRenderingLayer() : 0);
    // VertexEnd is exclusive and three indices are counted per primitive: a stream over vertices
    // 100 to 124 with 12 triangles gives a segment of 24 vertices and 36 indices.
    const std::uint32_t id = mesh->addSegment(static_cast<std::uint16_t>(ps.VertexEnd - ps.VertexStart),
                                              3 * ps.getPrimitiveCount(), layer);
    if (info.MeshBuffer && info.MeshBuffer->hasPerSegmentBounds() && node)
    {
        // The segment gives up its present box and then points at the node's own bounding box
        // instead of a copy, so that pointer is good only while the node lives.
        CBatchMesh::SSegment* segment = mesh->getSegment(id);
        segment->releaseBox();
        segment->Box = const_cast<core::aabbox3d<float>*>(&node->getBoundingBox());
        segment->Source = info.MeshBuffer.get();
    }
    if (UserCallback)
    {
        // The info is const, so the manager is filled in on a copy. The user callback gets the
        // segment id packed into its pointer argument and must cast it back to an integer, not
        // dereference it.
        SCompileInfo copy = info;
        copy.SceneManager = SceneManager;
        (*UserCallback)(mesh, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)), copy);
    }
}

// Closes the open batch: the used bytes of the append buffer are copied into buffers of the
// batch's own, and the result waits in Batches, keyed by batch index, until finalize(). Both ways
// out reset BatchId, so the next segment starts a new batch.
void SDefaultEndOfBatchCallback::operator()(const CAppendMeshBuffer& buffer,
                                            const boost::intrusive_ptr<video::CMaterial>& material)
{
    if (SegmentCallback->BatchId < 0 || !material)
    {
        os::Printer::log("compiling: a batch without segments or material is dropped", ELL_WARNING);
        SegmentCallback->BatchId = -1;
        return;
    }
    // Both fill levels are in bytes, which is why they are divided by the element sizes further
    // down.
    const std::uint32_t vertexBytes = buffer.VertexUsed;
    const std::uint32_t indexBytes = buffer.IndexUsed;
    std::uint8_t* vertices = new std::uint8_t[vertexBytes > 0 ? vertexBytes : 1];
    std::uint8_t* indices = new std::uint8_t[indexBytes > 0 ? indexBytes : 1];
    {
        // The inner block limits both mappings to the copy, so they are gone before the new
        // buffers are created.
        video::SMapBufferRead v(buffer.VertexBuffer, video::EBRMA_CLIENT);
        video::SMapBufferRead i(buffer.IndexBuffer, video::EBRMA_CLIENT);
        if (v.Pointer)
            std::memcpy(vertices, v.Pointer, vertexBytes);
        if (i.Pointer)
            std::memcpy(indices, i.Pointer, indexBytes);
    }
    boost::intrusive_ptr<video::IBuffer> vb = Driver->createBuffer(
        video::EBT_VERTEX, static_cast<video::E_BUFFER_USAGE>(Usage), vertexBytes, vertices, true);
    boost::intrusive_ptr<video::IBuffer> ib = Driver->createBuffer(
        video::EBT_INDEX, static_cast<video::E_BUFFER_USAGE>(Usage), indexBytes, indices, true);
    boost::intrusive_ptr<video::CVertexStreams> streams = buffer.allocateConfiguredVertexStreams(vb);
    // With 720 index bytes of size 2 and 5120 vertex bytes of size 32, the stream covers indices 0
    // to 360 and vertices 0 to 160.
    const video::CPrimitiveStream ps(ib, 0, indexBytes / buffer.IndexSize, 0, vertexBytes / buffer.VertexSize,
                                     video::EIT_16BIT, video::EPT_TRIANGLES);
    SBatchConfig config;
    config.Material = material->clone(core::randomString(14).c_str());
    const video::CMaterialRenderer::STechnique* technique =
        material->getMaterialRenderer()->getTechnique(material->getTechnique());
    // Only the first pass is recorded. A technique without passes leaves PassState at its default,
    // and finalize() skips such a batch.
    if (technique && technique->PassCount > 0)
        config.PassState = technique->Passes[0].RenderState;
    // The false given to reset() adopts the new mesh buffer without adding a reference.
    config.MeshBuffer.reset(new CMeshBuffer(streams, ps, false), false);
    Batches[static_cast<std::uint32_t>(SegmentCallback->BatchId)] = config;
    SegmentCallback->BatchId = -1;
}

// Turns each stored batch into a drawable one: a renderer with a single technique and pass, a
// material instance of it, then the buffer set on the mesh. A batch that fails a step is skipped
// and gets no buffer here.
void SDefaultEndOfBatchCallback::finalize()
{
    video::CMaterialRendererManager* manager = Driver->getMaterialRendererManager();
    if (!manager)
        return;
    for (auto& entry : Batches)
    {
        SBatchConfig& config = entry.second;
        if (!config.Material)
            continue;
        const boost::intrusive_ptr<video::CMaterialRenderer>& source = config.Material->getMaterialRenderer();
        const std::uint8_t techniqueIndex = config.Material->getTechnique();
        const video::CMaterialRenderer::STechnique* technique = source->getTechnique(techniqueIndex);
        if (!technique || technique->PassCount == 0)
            continue;
        // A name that is taken would make the builder hand back the renderer registered under it:
        // draw again until one is free.
        core::stringc name;
        for (int attempt = 0; attempt < 64; ++attempt)
        {
            name = core::randomString(20);
            // 0xFFFF is the manager's answer for a name it does not know, so the name is free.
            if (manager->getId(name.c_str()) == 0xFFFF)
                break;
        }
        if (!manager->beginMaterialRenderer(name.c_str(), true))
        {
            manager->endMaterialRenderer();
            os::Printer::log("compiling: no free renderer name for a batch", ELL_ERROR);
            continue;
        }
        manager->beginTechnique("ZeTechnique", true);
        // The shader is read from the source technique now, while the render state is the one
        // recorded when the batch was closed.
        manager->addRenderPass(technique->Passes[0].Shader, config.PassState, &config.MaterialState);
        manager->endTechnique(true, source->getBindedLightCount(techniqueIndex, 0));
        const std::uint16_t id = manager->endMaterialRenderer();
        const boost::intrusive_ptr<video::CMaterialRenderer>& renderer = manager->get(id);
        if (!renderer)
            continue;
        renderer->initParametersToIdentity();
        boost::intrusive_ptr<video::CMaterial> instance = manager->getMaterialInstance(id, false);
        if (!instance)
            continue;
        // The instance belongs to the new renderer, so the values of the source material have to
        // be carried over to it.
        core::copyMaterialParameters(*instance, *config.Material);
        // The key is the index addBatch() returned, which puts the buffer on the batch that holds
        // its segments.
        BatchNode->getBatchMesh()->setBuffer(entry.first, config.MeshBuffer, instance);
    }
}

// Nothing is culled, so nodes are registered wherever they lie. An invisible node, or one whose
// onRegisterSceneNode() returns false, still keeps its whole subtree out.
void CSceneManager::registerSceneNodesCompile(ISceneNode* start)
{
    registerWalk(start, [](const ISceneNode*) { return false; });
}

// Each entry is walked on its own: a node listed together with its ancestor can be registered
// twice, and a null entry walks the whole tree.
void CSceneManager::registerSceneNodesCompile(const std::vector<ISceneNode*>& nodes)
{
    for (ISceneNode* node : nodes)
        registerSceneNodesCompile(node);
}

CBatchSceneNode* CSceneManager::compile(ISceneNode* root, CBatchSceneNode* batchNode, bool skipPostCompile,
                                        ISegmentCompileCallback* segmentCallback,
                                        ISplitSegmentChoiceCallback* splitCallback, std::uint32_t sizeLimit)
{
    // The list always has one entry, so a null root compiles the whole tree from the scene root.
    return compile(std::vector<ISceneNode*>{root}, batchNode, skipPostCompile, segmentCallback, splitCallback,
                   sizeLimit);
}

CBatchSceneNode* CSceneManager::compile(ISceneNode* root, CBatchSceneNode* batchNode, bool skipPostCompile,
                                        ISegmentCompileCallback* segmentCallback,
                                        ISplitSegmentChoiceCallback* splitCallback,
                                        const core::vector3d<float>& cellSize)
{
    return compile(std::vector<ISceneNode*>{root}, batchNode, skipPostCompile, segmentCallback, splitCallback,
                   cellSize);
}

CBatchSceneNode* CSceneManager::compile(const std::vector<ISceneNode*>& nodes, CBatchSceneNode* batchNode,
                                        bool skipPostCompile, ISegmentCompileCallback* segmentCallback,
                                        ISplitSegmentChoiceCallback* splitCallback, std::uint32_t sizeLimit)
{
    // Without a batch driver the limit is dropped, and compileInternal() reports the error.
    if (video::CBatchDriver* batchDriver = getBatchDriver())
        batchDriver->setClusterBytes(sizeLimit);
    return compileInternal(nodes, batchNode, skipPostCompile, segmentCallback, splitCallback);
}

CBatchSceneNode* CSceneManager::compile(const std::vector<ISceneNode*>& nodes, CBatchSceneNode* batchNode,
                                        bool skipPostCompile, ISegmentCompileCallback* segmentCallback,
                                        ISplitSegmentChoiceCallback* splitCallback,
                                        const core::vector3d<float>& cellSize)
{
    // Here the cell size is set and the cluster byte limit is left as it was; the size limit
    // overloads do the reverse.
    if (video::CBatchDriver* batchDriver = getBatchDriver())
        batchDriver->setCellSize(cellSize);
    return compileInternal(nodes, batchNode, skipPostCompile, segmentCallback, splitCallback);
}

CBatchSceneNode* CSceneManager::compileInternal(const std::vector<ISceneNode*>& nodes,
                                                CBatchSceneNode* batchNode, bool skipPostCompile,
                                                ISegmentCompileCallback* segmentCallback,
                                                ISplitSegmentChoiceCallback* splitCallback)
{
    // A node made here has no manager until the caller attaches it.
    if (!batchNode)
        batchNode = new CBatchSceneNode(-1);
    video::CBatchDriver* batchDriver = getBatchDriver();
    if (!batchDriver)
    {
        os::Printer::log("compile: no video driver, nothing compiled", ELL_ERROR);
        return batchNode;
    }
    // Both callbacks live on this stack frame. The second holds a pointer to the first because
    // they share BatchId.
    SDefaultSegmentCompileCallback segments(batchNode, this, segmentCallback);
    SDefaultEndOfBatchCallback batches(batchNode, &segments, m_videoDriver);
    batchDriver->setEndOfBatchCallback(&batches);
    batchDriver->setSegmentCallback(&segments);
    batchDriver->setSplitChoiceCallback(splitCallback);
    // A batch buffer already in place is kept; a new one is made only when there is none.
    if (!batchDriver->getCurrentBatchBuffer())
        batchDriver->setAppendBuffer(boost::intrusive_ptr<CAppendMeshBuffer>(
            new CAppendMeshBuffer(batchDriver->getVertexCapacity(), batchDriver->getIndexCapacity(),
                                  batchDriver, video::EBU_DYNAMIC, 0xFFFFFFFFu),
            false));

    drawInit(batchDriver);
    // Transparent registrations go to the solid list and are captured in material order. The flag
    // stays set while the lists are drawn too: nodes read it to draw their blending buffers in the
    // solid pass, which would otherwise drop them from the compiled geometry.
    const bool forced = isForceSolid();
    // A flag the caller had already set is left set afterwards.
    if (!forced)
        setForceSolid(true);
    // Registration fills the lists that renderLists() then draws into the batch driver, so it has
    // to come first.
    registerSceneNodesCompile(nodes);
    renderLists(batchDriver);
    if (!forced)
        setForceSolid(false);
    // finalize() sees only batches whose end callback has run, so pending geometry is flushed
    // first. The node's setup() follows once the buffers are on the mesh.
    batchDriver->flush();
    batches.finalize();
    batchNode->setup(skipPostCompile, m_videoDriver);
    m_currentDriver = m_videoDriver;

    batchDriver->releaseCompileState();
    batchDriver->clearImplementationDependentData();
    // The driver must not keep these pointers: two of them refer to locals that end with this
    // call.
    batchDriver->setEndOfBatchCallback(nullptr);
    batchDriver->setSegmentCallback(nullptr);
    batchDriver->setSplitChoiceCallback(nullptr);
    return batchNode;
}

} // namespace scene
} // namespace vitrel
