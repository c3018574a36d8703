#include "engine/collada/CResFile.h"

#include "engine/collada/ImageRecordCheck.h"
#include "engine/collada/SSkin.h"

#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CResFileReader.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/SCollada.h"
#include "engine/collada/SGeometry.h"
#include "engine/core/IDevice.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/IBuffer.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>

namespace vitrel
{
namespace collada
{

CResFile::CResFile(const char* path, io::IReadFile* file, bool inPlace) : m_path(path ? path : "")
{
    m_file.setName(m_path.c_str());
    load(file, inPlace);
    // Every record array and reference is checked once here, before anything walks the records.
    if (m_file.isLoaded() && !checkImageRecords(m_file))
        m_file.release();
    if (m_file.isLoaded())
        clearRunTimeCells();
}

void CResFile::clearRunTimeCells()
{
    SCollada* root = getRoot();
    if (!root)
        return;
    // Whether post-load processing has run is this process's knowledge: a file that says so
    // would skip it and keep its own values in the cells that processing sets.
    root->PostProcessed = 0;
    // Which segments are loaded is run-time state: nothing holds a segment of a freshly loaded
    // image, whatever its cells say, so a stale or damaged cell is never followed or freed. A
    // list in another file's image is that file's state.
    SAnimationSegmentList* list = root->Segments.get();
    if (list && list->Count > 0 &&
        liesInFile(m_file, list->Segments.get(), std::uint64_t(list->Count) * sizeof(SAnimationSegment)))
        for (std::int32_t i = 0; i < list->Count; ++i)
        {
            list->Segments.get()[i].Data.RefCount = 0;
            list->Segments.get()[i].Data.Data.setRaw(0);
        }
}

void CResFile::load(io::IReadFile* file, bool inPlace)
{
    if (!file)
        return;
    if (inPlace && file->isAllInMemory())
    {
        long position = 0;
        void* buffer = file->getBuffer(&position);
        const long size = file->getSize();
        if (buffer && size > 0)
        {
            m_heldFile = file;
            m_heldFile->grab();
            m_file.Init(buffer, static_cast<std::size_t>(size));
        }
        return;
    }
    io::IReadFile* readFile = CResFileManager::Inst ? CResFileManager::Inst->getReadFile(file) : file;
    if (!CResFileManager::Inst && readFile)
        readFile->grab();
    if (!readFile)
        return;
    CResFileReader reader(readFile);
    m_file.Init(&reader);
    readFile->drop();
}

CResFile::~CResFile()
{
    // Segments cached from this file hold counts in its records: they go before the image, however
    // the file came to be freed (a forced unload, the file cache going first).
    if (CAnimationStreamingManager::Instance)
        CAnimationStreamingManager::Instance->release(getPath().c_str());
    if (m_file.isLoaded())
        releaseObjects();
    m_file.release();
    if (m_heldFile)
        m_heldFile->drop();
    for (CResFile* other : m_keptFiles)
        other->drop();
}

const core::stringc* CResFile::getFullPath() const
{
    SCollada* root = getRoot();
    return root ? m_file.getObject(root->FullPath) : nullptr;
}

void CResFile::keepFile(CResFile* other)
{
    if (!other || other == this ||
        std::find(m_keptFiles.begin(), m_keptFiles.end(), other) != m_keptFiles.end())
        return;
    other->grab();
    m_keptFiles.push_back(other);
}

void CResFile::releaseObjects()
{
    SCollada* root = getRoot();
    if (!root)
        return;
    CResFileManager* manager = CResFileManager::Inst;
    IDevice* device = manager ? manager->getDevice() : nullptr;
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    const bool autoUnload = manager && manager->getAutoUnload();
    for (SImage& image : root->Images)
    {
        video::ITexture* texture = m_file.getObject(image.Texture);
        if (!texture)
            continue;
        // Counted before this file lets go: a texture held by one more than this file alone
        // lives on after the release, and when that holder is the manager nothing uses it.
        const bool heldByOneMore = texture->getReferenceCount() == 2;
        m_file.setObject(image.Texture, static_cast<video::ITexture*>(nullptr));
        if (autoUnload && textures && heldByOneMore)
            textures->removeTexture(texture); // refused when the other holder is not the manager
    }
    for (SInstanceMaterial* record = root->InstanceMaterials.get(); record; record = record->Next.get())
        m_file.setObject(record->AttributeMap,
                         std::unique_ptr<boost::intrusive_ptr<video::CMaterialVertexAttributeMap>>());

    // Buffers made over the image's memory forget it before the image goes; the groups' shared
    // mesh buffers are let go as they stand.
    for (SGeometry& geometry : root->Geometries)
    {
        SMesh* mesh = geometry.External == 0 ? meshRecordsInFile(geometry) : nullptr;
        if (!mesh)
            continue;
        if (SInterleavedVertices* block = mesh->getInterleaved())
            detachBuffer(block->Buffer);
        else
            for (std::uint32_t s = 0; s < mesh->Count; ++s)
                detachBuffer(mesh->getStreams()[s].Buffer);
        for (std::uint32_t g = 0; g < mesh->getGroupCount(); ++g)
        {
            SMeshBuffer& group = mesh->Groups.get()[g];
            detachBuffer(group.IndexBuffer);
            m_file.setObject(group.MeshBuffer, static_cast<scene::CMeshBuffer*>(nullptr));
        }
    }
    for (SController& controller : root->Controllers)
    {
        SSkin* skin = liesInFile(m_file, &controller, sizeof(SController)) ? controller.getSkin() : nullptr;
        if (skin && liesInFile(m_file, skin, sizeof(SSkin)))
            detachBuffer(skin->InfluenceBuffer);
    }
}

SMesh* CResFile::meshRecordsInFile(const SGeometry& geometry) const
{
    // Meshes the builder refused may name records outside the file: nothing was made for them.
    SMesh* mesh = geometry.Mesh.get();
    if (!mesh || !liesInFile(m_file, mesh, sizeof(SMesh)) || mesh->GroupCount < 0 ||
        !liesInFile(m_file, mesh->Groups.get(), std::uint64_t(mesh->getGroupCount()) * sizeof(SMeshBuffer)))
        return nullptr;
    if (mesh->Interleaved ? !liesInFile(m_file, mesh->getInterleaved(), sizeof(SInterleavedVertices))
                          : !liesInFile(m_file, mesh->getStreams(),
                                        std::uint64_t(mesh->Count) * sizeof(SVertexStreamRecord)))
        return nullptr;
    return mesh;
}

void CResFile::detachBuffer(res::ObjectSlot<video::IBuffer>& slot)
{
    boost::intrusive_ptr<video::IBuffer> buffer(m_file.getObject(slot));
    if (!buffer)
        return;
    m_file.setObject(slot, static_cast<video::IBuffer*>(nullptr));
    releaseBuffer(buffer);
}

void CResFile::makeSlotIndependent(res::ObjectSlot<video::IBuffer>& slot)
{
    boost::intrusive_ptr<video::IBuffer> buffer(m_file.getObject(slot));
    releaseRemovableBuffer(buffer);
}

void CResFile::releaseBuffer(boost::intrusive_ptr<video::IBuffer>& buffer)
{
    if (!buffer)
        return;
    if (buffer->getReferenceCount() >= 2)
    {
        // With graphics storage the buffer keeps its size; its client copy was the image's.
        if (buffer->getFlags() & video::IBuffer::EBF_HAS_STORAGE)
            buffer->reset(buffer->getSize(), nullptr, true);
        else
            buffer->reset(0, nullptr, true);
    }
    buffer.reset();
}

void CResFile::releaseRemovableBuffer(boost::intrusive_ptr<video::IBuffer>& buffer)
{
    if (!buffer)
        return;
    if (buffer->getFlags() & video::IBuffer::EBF_HAS_STORAGE)
        buffer->reset(buffer->getSize(), nullptr, true);
    else if (buffer->getFlags() & video::IBuffer::EBF_OWNS_DATA)
        return; // its data is its own already
    else
    {
        os::Printer::log("Buffer released is not in VRAM", ELL_WARNING);
        buffer->copy();
    }
}

void CResFile::releaseRemovableBuffer(unsigned char mask)
{
    const std::uint32_t count = m_file.getBlockCount();
    if (count == 0)
        return;
    SCollada* root = getRoot();
    if (root && (mask & 1))
    {
        // Each buffer made over the geometry's data becomes independent of the image, and the
        // record lets go of that data, whether a buffer was made or not.
        for (SGeometry& geometry : root->Geometries)
        {
            SMesh* mesh = geometry.External == 0 ? meshRecordsInFile(geometry) : nullptr;
            if (!mesh)
                continue;
            if (SInterleavedVertices* block = mesh->getInterleaved())
            {
                makeSlotIndependent(block->Buffer);
                block->Data.setRaw(0);
            }
            else
                for (std::uint32_t s = 0; s < mesh->Count; ++s)
                {
                    makeSlotIndependent(mesh->getStreams()[s].Buffer);
                    mesh->getStreams()[s].Data.setRaw(0);
                }
            for (std::uint32_t g = 0; g < mesh->getGroupCount(); ++g)
            {
                SMeshBuffer& group = mesh->Groups.get()[g];
                makeSlotIndependent(group.IndexBuffer);
                group.Indices.setRaw(0);
            }
        }
    }
    if (root && (mask & 2))
        for (SController& controller : root->Controllers)
        {
            SSkin* skin =
                liesInFile(m_file, &controller, sizeof(SController)) ? controller.getSkin() : nullptr;
            if (skin && liesInFile(m_file, skin, sizeof(SSkin)))
                makeSlotIndependent(skin->InfluenceBuffer);
        }
    if (!m_file.areBlocksSeparate())
    {
        m_file.releaseBlocks();
        return;
    }
    bool left = false;
    for (std::uint32_t k = 0; k < count; ++k)
    {
        const std::uint32_t* flags = static_cast<const std::uint32_t*>(m_file.getBlock(k));
        if (!flags)
            continue;
        if (*flags & mask)
            m_file.releaseBlock(k);
        else
            left = true;
    }
    if (!left)
        m_file.releaseBlocks();
}

} // namespace collada
} // namespace vitrel
