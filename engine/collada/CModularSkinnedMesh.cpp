/*
 * Assembles one skinned mesh from the modules chosen for a record's slots and groups them into
 * draw buffers. Construction checks the record, picks a module per slot and ends in updateBuffer,
 * which merges modules that skin on the CPU with equal materials and gives the others an entry of
 * their own. At draw time onPrepareBufferForRendering gets process storage for a merged buffer and
 * calls skin, which points each module's streams at its vertex range there. Buffers name modules
 * by slot and ranges follow the order of moduleIndices, so a changed module needs updateBuffer
 * before the next draw.
 */
#include "engine/collada/CModularSkinnedMesh.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSkinnedMesh.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/IColladaSkinTechnique.h"
#include "engine/collada/RecordCheck.h"
#include "engine/core/IDevice.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>

namespace vitrel
{
namespace collada
{

namespace
{

/// Equal materials for merging: equal sort hashes, the same pass count, and pass by pass the same
/// shader, the same leading render-state bytes and equal bound values.
bool materialsEqual(const video::CMaterial* a, const video::CMaterial* b)
{
    // The same object needs no look inside, and two null materials count as equal here too.
    if (a == b)
        return true;
    if (!a || !b || !a->getMaterialRenderer() || !b->getMaterialRenderer())
        return false;
    // Different hashes settle the question before any pass is read; equal hashes prove nothing
    // yet, so the passes are still compared.
    if (a->getSortHash() != b->getSortHash())
        return false;
    // Only the technique each material has selected now is compared, so a grouping made from this
    // answer reflects the techniques at the time of updateBuffer.
    const std::uint8_t ta = a->getTechnique(), tb = b->getTechnique();
    const video::CMaterialRenderer::STechnique* techniqueA = a->getMaterialRenderer()->getTechnique(ta);
    const video::CMaterialRenderer::STechnique* techniqueB = b->getMaterialRenderer()->getTechnique(tb);
    if (!techniqueA || !techniqueB || techniqueA->PassCount != techniqueB->PassCount)
        return false;
    // The cap at the size of RenderState keeps memcmp inside the structure should it be smaller
    // than 32 bytes; state beyond the first 32 bytes does not take part in the comparison.
    constexpr std::size_t StateBytes = std::min<std::size_t>(32, sizeof(video::SRenderPass::RenderState));
    for (std::uint8_t p = 0; p < techniqueA->PassCount; ++p)
    {
        const video::SRenderPass& pa = techniqueA->Passes[p];
        const video::SRenderPass& pb = techniqueB->Passes[p];
        if (pa.Shader != pb.Shader || std::memcmp(&pa.RenderState, &pb.RenderState, StateBytes) != 0)
            return false;
    }
    // Each material is compared through its own technique index, since ta and tb can differ even
    // where their passes match.
    return a->areParametersEqual(ta, techniqueA->PassCount, *b, tb);
}

/// A stream's place, saved while a module skins into merged storage.
struct SSavedStream
{
    // Null until redirect has run, which makes restore a no-op for a stream the module does not
    // have.
    video::SVertexStream* stream = nullptr;
    // A counted reference: it keeps the module's own buffer alive while the stream points at the
    // merged one.
    boost::intrusive_ptr<video::IBuffer> buffer;
    std::uint32_t offset = 0;
    std::uint16_t valueType = 0, componentCount = 0, stride = 0;

    // Saves the stream's place and then points it at the target, displacement bytes further on.
    // With a target offset of 12 and a displacement of 2400 the stream starts at byte 2412. A
    // second call before restore would overwrite the saved place with the redirected one.
    void redirect(video::SVertexStream* s, const video::SVertexStream& target, std::uint32_t displacement)
    {
        stream = s;
        buffer = s->Buffer;
        offset = s->Offset;
        valueType = s->ValueType;
        componentCount = s->ComponentCount;
        stride = s->Stride;
        s->Buffer = target.Buffer;
        s->Offset = target.Offset + displacement;
        s->ValueType = target.ValueType;
        s->ComponentCount = target.ComponentCount;
        // The effective stride is written out, so the module steps from vertex to vertex exactly
        // as the merged layout does, whatever its own stride was.
        s->Stride = static_cast<std::uint16_t>(target.getEffectiveStride());
    }
    // Must be called explicitly, as there is no destructor to do it; until then the module's
    // stream keeps pointing into merged storage.
    void restore()
    {
        if (!stream)
            return;
        stream->Buffer = buffer;
        stream->Offset = offset;
        stream->ValueType = valueType;
        stream->ComponentCount = componentCount;
        stream->Stride = stride;
    }
};

// Modules are built with the resource-file manager's driver; the result is null while there is no
// manager or no device.
video::IVideoDriver* moduleDriver()
{
    CResFileManager* manager = CResFileManager::Inst;
    return manager && manager->getDevice() ? manager->getDevice()->getVideoDriver() : nullptr;
}

} // namespace

// The index buffer is reached through meshBuffer, so that must be set before the call or only the
// vertex storage is sized.
bool CModularSkinnedMesh::SModularBuffer::reallocate(std::uint32_t vertexBytes, std::uint32_t indexBytes,
                                                     bool exact)
{
    const auto resize = [exact](video::IBuffer* buffer, std::uint32_t bytes)
    {
        if (!buffer)
            return;
        const bool empty = buffer->getData() == nullptr;
        // A buffer without data is given storage even if its recorded size already matches.
        // Otherwise exact replaces storage on any difference, while the other mode only grows it:
        // from 600 to 400 bytes, exact allocates 400 and the other keeps 600. Replaced storage is
        // new and uninitialised, so the contents have to be written again.
        if ((empty && bytes != 0) || (bytes != buffer->getSize() && (exact || buffer->getSize() < bytes)))
            buffer->reset(bytes, bytes ? new std::uint8_t[bytes] : nullptr, true);
    };
    resize(vertexBuffer.get(), vertexBytes);
    if (meshBuffer)
        resize(meshBuffer->getPrimitiveStream().IndexBuffer.get(), indexBytes);
    return false;
}

CModularSkinnedMesh::CModularSkinnedMesh(const CColladaDatabase& database, SInstanceModularSkin* instance,
                                         CRootSceneNode* root, int reallocation, bool positionsApart,
                                         video::IVideoDriver*)
    : ISkinnedMesh(database), m_instance(instance), m_root(root),
      m_exactReallocation(reallocation == 0 ? 1 : 0), m_boundingBox(-1, -1, -1, 1, 1, 1)
{
    m_skinningEnabled = true;
    m_valid = checkRecord();
    if (!m_valid)
    {
        os::Printer::logf(ELL_ERROR, "Modular skin in file [%s] not built: category records outside the file",
                          database.getFileName() ? database.getFileName() : "");
        // Leaves the module and buffer lists empty, so the buffer count is 0, the indexed getters
        // return null and setCategoryModule has no slot it may be called with.
        return;
    }
    const std::uint32_t slots =
        static_cast<std::uint32_t>(m_instance->CategoryCount + m_instance->ExtraSlotCount);
    // One entry per slot, counted categories first and extra slots after them; the size stays
    // fixed from here on.
    m_modules.resize(slots);
    const SModularSkinCategory* categories = m_instance->Categories.get();
    for (std::uint32_t j = 0; j < slots; ++j)
    {
        const char* wanted = res::text(categories[j].DefaultModule);
        // Stays −1 when no module's URL equals the slot's default. That is also the slot's initial
        // moduleId, so setCategoryModule then returns at once and the slot stays empty.
        int found = -1;
        for (std::uint32_t c = 0; c < slots && found < 0; ++c)
            for (std::int32_t k = 0; k < categories[c].ModuleCount; ++k)
                if (std::strcmp(res::text(categories[c].Modules.get()[k].Instance.get()->URL), wanted) == 0)
                {
                    found = k;
                    break;
                }
        // The rebuild is held back for each slot and done once after the loop, when all the
        // modules are known.
        setCategoryModule(static_cast<int>(j), found, false);
    }
    updateBuffer(positionsApart);
}

CModularSkinnedMesh::~CModularSkinnedMesh()
{
    m_buffers.clear();
    m_modules.clear();
}

// Works from the outside in: the instance record first, then the category array, then each module
// list, then each module's instance. Each step reads only what the step before has found to lie in
// the file, so the order must be kept. The other methods follow these pointers without checking
// them again.
bool CModularSkinnedMesh::checkRecord() const
{
    const CResFile* file = getDatabase().getResFile();
    if (!m_instance || !file || !liesInFile(file->getFile(), m_instance, sizeof(SInstanceModularSkin)) ||
        m_instance->CategoryCount < 0 || m_instance->ExtraSlotCount < 0)
        return false;
    // Every slot reads a category record, the extra ones included.
    const std::uint64_t slots =
        std::uint64_t(m_instance->CategoryCount) + std::uint64_t(m_instance->ExtraSlotCount);
    // The sum is 64-bit because two large int counts can exceed the int range: 2147483647 + 1
    // gives 2147483648 here.
    if (!res::holds(m_instance->Categories, slots))
        return false;
    const SModularSkinCategory* categories = m_instance->Categories.get();
    for (std::uint64_t c = 0; c < slots; ++c)
    {
        const SModularSkinCategory& category = categories[c];
        if (category.ModuleCount < 0 || !res::holds(category.Modules, std::uint32_t(category.ModuleCount)))
            return false;
        for (std::int32_t k = 0; k < category.ModuleCount; ++k)
            if (!res::holds(category.Modules.get()[k].Instance, 1))
                return false;
    }
    return true;
}

int CModularSkinnedMesh::getCategoryCount() const
{
    // A rejected record counts as having no categories, which keeps the name lookups and
    // getModuleId from reading it.
    return m_valid ? m_instance->CategoryCount : 0;
}

const char* CModularSkinnedMesh::getCategoryName(int category) const
{
    if (category < 0 || category >= getCategoryCount())
        return nullptr;
    return res::text(m_instance->Categories.get()[category].Name);
}

int CModularSkinnedMesh::getCategoryModuleCount(int category) const
{
    // Does no range check, unlike the name getters: category must be at least 0 and below
    // getCategoryCount().
    return m_instance->Categories.get()[category].ModuleCount;
}

const char* CModularSkinnedMesh::getModuleName(int category, int module) const
{
    if (category < 0 || category >= getCategoryCount())
        return nullptr;
    const SModularSkinCategory& c = m_instance->Categories.get()[category];
    if (module < 0 || module >= c.ModuleCount)
        return nullptr;
    return res::text(c.Modules.get()[module].Instance.get()->URL);
}

int CModularSkinnedMesh::getModuleId(const char* name) const
{
    if (!name)
        return -1;
    // An index is unique only within its category, and the result does not tell which category
    // matched; a name used in two categories gives the index from the earlier one.
    for (int c = 0; c < getCategoryCount(); ++c)
        for (int k = 0; k < getCategoryModuleCount(c); ++k)
            if (std::strcmp(getModuleName(c, k), name) == 0)
                return k;
    return -1;
}

// The slot must be a valid index into the modules. With update false the draw buffers still
// describe the old choice, so the caller has to run updateBuffer after its last change.
void CModularSkinnedMesh::setCategoryModule(int slot, int module, bool update)
{
    SModule& entry = m_modules[static_cast<std::size_t>(slot)];
    // Choosing the current module again does nothing, even with update true. A module that failed
    // to build left the id at −1, so asking for it again makes another attempt.
    if (module == entry.moduleId)
        return;
    if (entry.mesh)
    {
        // The root holds the skins it attaches until it goes: it lets go of this one now, so that
        // switching modules back and forth does not pile up meshes.
        if (m_root)
            m_root->detachSkin(dynamic_cast<CSkinnedMesh*>(entry.mesh.get()));
        entry.mesh.reset();
        entry.moduleId = -1;
    }
    const SModularSkinCategory& category = m_instance->Categories.get()[slot];
    // An index out of range, −1 included, leaves the slot empty: the old module is already gone at
    // this point.
    if (module >= 0 && module < category.ModuleCount)
    {
        SInstance* instance = category.Modules.get()[module].Instance.get();
        const boost::intrusive_ptr<IMesh> mesh =
            getDatabase().constructController(moduleDriver(), instance, m_root, true);
        // Only skins can be modules.
        if (auto* skinned = dynamic_cast<ISkinnedMesh*>(mesh.get()))
        {
            entry.mesh = skinned;
            entry.moduleId = module;
        }
    }
    if (update)
        updateBuffer(!isBufferReady(0));
}

std::uint32_t CModularSkinnedMesh::vertexCountOf(const ISkinnedMesh& mesh)
{
    // Only a module's buffer 0 is ever counted, merged or drawn.
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh.getMeshBuffer(0);
    return buffer ? buffer->getVertexStreams()->getVertexCount() : 0;
}

bool CModularSkinnedMesh::canMerge(const ISkinnedMesh& mesh, std::uint32_t vertices)
{
    // Merged indices are 16-bit: a module with 32-bit indices, or one that would take the merged
    // buffer past what 16 bits address, is drawn through its own buffer.
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh.getMeshBuffer(0);
    if (!buffer || !mesh.needOutputBuffer())
        return false;
    const video::CPrimitiveStream& primitives = buffer->getPrimitiveStream();
    // The sum is taken in 64 bits so that it cannot wrap. A buffer holding 60000 vertices accepts
    // a module of 5535, which makes 65535, and refuses one of 5536.
    return primitives.IndexBuffer && primitives.IndexType == video::EIT_16BIT &&
           std::uint64_t(vertices) + vertexCountOf(mesh) <= MaxMergedVertices;
}

ISkinnedMesh* CModularSkinnedMesh::firstMember(const SModularBuffer& buffer) const
{
    for (const std::uint32_t v : buffer.moduleIndices)
        if (m_modules[v].mesh)
            return m_modules[v].mesh.get();
    return nullptr;
}

// Places each module, in slot order, in the first merged buffer that can take it, or else opens a
// new one. With equal materials and 40000, 30000 and 20000 vertices in slots 0 to 2, slot 1 does
// not fit beside slot 0 (70000), but slot 2 does (60000), giving the groups {0, 2} and {1}.
// Earlier setMaterial calls are lost, because the entries start again from the modules' own
// materials.
int CModularSkinnedMesh::updateBuffer(bool positionsApart)
{
    m_buffers.clear();
    // Runs parallel to m_buffers: entry b is the vertex total of buffer b, so both lists must grow
    // together.
    std::vector<std::uint32_t> mergedVertices;
    for (std::uint32_t v = 0; v < m_modules.size(); ++v)
    {
        ISkinnedMesh* m = m_modules[v].mesh.get();
        if (!m)
            continue;
        const boost::intrusive_ptr<video::CMaterial> material = m->getMaterial(0);
        bool placed = false;
        for (std::size_t b = 0; b < m_buffers.size() && !placed; ++b)
        {
            SModularBuffer& buffer = m_buffers[b];
            if (buffer.hasOutput && canMerge(*m, mergedVertices[b]) &&
                materialsEqual(buffer.material.get(), material.get()))
            {
                buffer.moduleIndices.push_back(v);
                mergedVertices[b] += vertexCountOf(*m);
                placed = true;
            }
        }
        if (placed)
            continue;
        SModularBuffer buffer;
        buffer.moduleIndices.push_back(v);
        buffer.material = material;
        // A module that could not even join an empty merged buffer is drawn through its own;
        // hasOutput false also keeps later modules from joining it.
        buffer.hasOutput = canMerge(*m, 0);
        m_buffers.push_back(buffer);
        mergedVertices.push_back(buffer.hasOutput ? vertexCountOf(*m) : 0);
    }
    m_outputBuffer = false;
    for (SModularBuffer& buffer : m_buffers)
        if (buffer.hasOutput)
        {
            m_outputBuffer = true;
            buildMergedBuffer(buffer, positionsApart);
        }
    m_boundingBoxDirty = true;
    return 0;
}

// Lays out the vertex streams, totals the members' vertices and indices, sizes the storage, and
// then copies the attributes that skinning does not change along with the shifted indices.
// Positions and normals are left for skin to write.
void CModularSkinnedMesh::buildMergedBuffer(SModularBuffer& buffer, bool positionsApart)
{
    const video::CMaterialRenderer* renderer =
        buffer.material ? buffer.material->getMaterialRenderer().get() : nullptr;
    video::IVideoDriver* driver = renderer ? renderer->getDriver() : nullptr;
    if (!driver)
    {
        // Without a driver no storage can be created, so the entry falls back to being drawn
        // through its first member's own buffer.
        buffer.hasOutput = false;
        return;
    }
    const std::uint32_t mask = detail::getPass0AttributeMask(buffer.material.get());
    const boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
    buffer.vertexBuffer = driver->createBuffer(
        video::EBT_VERTEX, video::m_zor_UseVBOs ? video::EBU_DYNAMIC : video::EBU_CLIENT_MEMORY, 0, nullptr,
        true);
    // With positionsApart the skinned attributes take no room in the vertex layout, so the stride
    // covers only the others, and the two streams are detached to await process storage.
    const std::uint32_t laidOut = positionsApart ? streams->getAttributeMask() & ~detail::SkinnedAttributeMask
                                                 : streams->getAttributeMask();
    const std::uint32_t stride = streams->setupStreams(buffer.vertexBuffer, laidOut);
    if (positionsApart)
    {
        detail::detachFloat3Stream(*streams, video::EVA_POSITION);
        detail::detachFloat3Stream(*streams, video::EVA_NORMAL);
    }
    std::uint32_t vertices = 0, indices = 0;
    for (const std::uint32_t v : buffer.moduleIndices)
    {
        const ISkinnedMesh* m = m_modules[v].mesh.get();
        if (!m || !m->needOutputBuffer())
            continue;
        vertices += vertexCountOf(*m);
        indices += m->getMeshBuffer(0)->getPrimitiveStream().IndexCount;
    }
    streams->setVertexCount(vertices);
    const boost::intrusive_ptr<video::IBuffer> indexBuffer =
        driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    const video::CPrimitiveStream primitives(indexBuffer, 0, indices, 0, vertices, video::EIT_16BIT,
                                             video::EPT_TRIANGLES);
    // The buffer's count starts at 1, which the pointer takes over.
    buffer.meshBuffer.reset(new scene::CMeshBuffer(streams, primitives, true), false);
    // Comes after the layout and the totals, which give the sizes, and before the mapping, which
    // needs the storage. For 100 vertices of 24 bytes and 300 indices it asks for 2400 and 600
    // bytes.
    buffer.reallocate(vertices * stride, indices * 2u, m_exactReallocation != 0);

    video::SMapBufferWrite indexMap(indexBuffer, video::EBMA_WRITE);
    auto* out = static_cast<std::uint16_t*>(indexMap.Pointer);
    std::uint32_t written = 0, base = 0;
    for (const std::uint32_t v : buffer.moduleIndices)
    {
        const ISkinnedMesh* m = m_modules[v].mesh.get();
        if (!m)
            continue;
        const boost::intrusive_ptr<scene::CMeshBuffer> source = m->getMeshBuffer(0);
        const std::uint32_t count = vertexCountOf(*m);
        // Copies to the merged vertices from base on, leaving out the skinned attributes, which
        // skin writes there later.
        streams->copyStreams(source->getVertexStreams(), 0, count, static_cast<int>(base),
                             video::EVA_VALID_MASK & ~detail::SkinnedAttributeMask);
        const video::CPrimitiveStream& from = source->getPrimitiveStream();
        video::SMapBufferRead read(from.IndexBuffer, video::EBRMA_CLIENT);
        // The module's indices must lie in its index buffer; a short one contributes what it has.
        const std::uint64_t end = std::uint64_t(from.Offset) + std::uint64_t(from.IndexCount) * 2u;
        // All or nothing: if the index range ends past the buffer, available is 0 and none of the
        // module's indices are copied.
        const std::uint32_t available =
            read.Pointer && from.IndexBuffer && end <= from.IndexBuffer->getSize() ? from.IndexCount : 0;
        const auto* in =
            read.Pointer ? reinterpret_cast<const std::uint8_t*>(read.Pointer) + from.Offset : nullptr;
        for (std::uint32_t k = 0; out && k < available && written < indices; ++k)
        {
            std::uint16_t index;
            // Copied bytewise because the offset into the index data need not be a multiple of
            // two.
            std::memcpy(&index, in + 2u * k, sizeof index);
            // Shifts the index to where the module's vertices landed: index 5 of a module with
            // base 100 becomes 105. The limit in canMerge keeps the sum within 16 bits.
            out[written++] = static_cast<std::uint16_t>(index + base);
        }
        // Advances even if no indices were copied, since the module's vertices occupy their range
        // anyway.
        base += count;
    }
    // Indices a short module did not give draw nothing: they repeat vertex 0.
    for (; out && written < indices; ++written)
        out[written] = 0;
}

std::uint32_t CModularSkinnedMesh::getMeshBufferCount() const
{
    return static_cast<std::uint32_t>(m_buffers.size());
}

boost::intrusive_ptr<scene::CMeshBuffer> CModularSkinnedMesh::getMeshBuffer(std::uint32_t index) const
{
    if (index >= m_buffers.size())
        return nullptr;
    const SModularBuffer& buffer = m_buffers[index];
    // Must choose as onPrepareBufferForRendering does, so that the buffer drawn is the one that
    // was prepared.
    if (buffer.hasOutput)
        return buffer.meshBuffer;
    const ISkinnedMesh* member = firstMember(buffer);
    return member ? member->getMeshBuffer(0) : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CModularSkinnedMesh::getMaterial(std::uint32_t index) const
{
    return index < m_buffers.size() ? m_buffers[index].material : nullptr;
}

boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
CModularSkinnedMesh::getMaterialVertexAttributeMap(std::uint32_t index) const
{
    return index < m_buffers.size() ? m_buffers[index].attributeMap : nullptr;
}

void CModularSkinnedMesh::setMaterial(std::uint32_t index,
                                      const boost::intrusive_ptr<video::CMaterial>& material,
                                      const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (index >= m_buffers.size())
        return;
    m_buffers[index].material = material;
    m_buffers[index].attributeMap = map;
}

const core::aabbox3d<float>& CModularSkinnedMesh::getBoundingBox() const
{
    // The box is cached until onAnimate or updateBuffer marks it stale. The returned reference is
    // to the cache itself, so a later call can change what it shows.
    if (!m_boundingBoxDirty)
        return m_boundingBox;
    bool first = true;
    for (const SModule& module : m_modules)
    {
        if (!module.mesh)
            continue;
        const core::aabbox3d<float>& box = module.mesh->getBoundingBox();
        // The first module's box replaces the cached one, so neither the initial box nor an
        // earlier pose leaks into the union. Boxes from (0, 0, 0) to (1, 1, 1) and from (2, −1, 0)
        // to (3, 1, 1) give (0, −1, 0) to (3, 1, 1).
        if (first)
            m_boundingBox = box;
        else
        {
            m_boundingBox.addInternalPoint(box.MinEdge);
            m_boundingBox.addInternalPoint(box.MaxEdge);
        }
        first = false;
    }
    m_boundingBoxDirty = false;
    return m_boundingBox;
}

void CModularSkinnedMesh::onAnimate(unsigned int timeMs)
{
    for (const SModule& module : m_modules)
        if (module.mesh)
            module.mesh->onAnimate(timeMs);
    m_boundingBoxDirty = true;
}

int CModularSkinnedMesh::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                                     unsigned int index)
{
    if (index >= m_buffers.size())
        return EPR_NO_BUFFER;
    // With skinning off no process storage is requested and no module is asked to prepare
    // anything.
    if (!m_skinningEnabled)
        return EPR_READY;
    SModularBuffer& buffer = m_buffers[index];
    if (!buffer.hasOutput)
    {
        // Drawn through the module's own buffer: the module prepares it (joint data for a shader,
        // or its own process storage when it skins on the CPU).
        ISkinnedMesh* member = firstMember(buffer);
        return member ? member->onPrepareBufferForRendering(step, driver, 0) : EPR_NO_BUFFER;
    }
    scene::CMeshBuffer* merged = buffer.meshBuffer.get();
    if (!merged || !driver)
        return EPR_NO_BUFFER;
    // Storage is requested only for those skinned attributes that the material's first pass reads.
    const std::uint32_t mask =
        detail::SkinnedAttributeMask & detail::getPass0AttributeMask(buffer.material.get());
    const video::CPrimitiveStream& primitives = merged->getPrimitiveStream();
    const int result = driver->getProcessBuffer(
        step == EPBS_REGISTRATION ? video::EPBT_BINDING : video::EPBT_SCRATCH, primitives.VertexStart,
        primitives.VertexEnd, mask, merged->getVertexStreams(), merged->getDriverBindingSlot(), false);
    // The modules skin only when the driver reports the storage as one to be filled; the driver's
    // result goes back to the caller in either case.
    if ((result & EPR_FILLED) != 0)
    {
        setBufferReady(index, true);
        skin(index);
    }
    return result;
}

void CModularSkinnedMesh::releaseProcessBuffer(video::IVideoDriver* driver, unsigned int index)
{
    if (index >= m_buffers.size())
        return;
    // Mirrors the choice made when preparing: storage of a merged buffer belongs to this mesh, any
    // other to the member that prepared it.
    if (m_buffers[index].hasOutput)
        ISkinnedMesh::releaseProcessBuffer(driver, index);
    else if (ISkinnedMesh* member = firstMember(m_buffers[index]))
        member->releaseProcessBuffer(driver, 0);
}

void CModularSkinnedMesh::updateTechnique(unsigned int index)
{
    if (index >= m_buffers.size())
        return;
    for (const std::uint32_t v : m_buffers[index].moduleIndices)
        if (m_modules[v].mesh)
            m_modules[v].mesh->updateTechnique(0);
}

void CModularSkinnedMesh::skin(unsigned int index)
{
    if (index >= m_buffers.size())
        return;
    SModularBuffer& buffer = m_buffers[index];
    if (!buffer.hasOutput || !buffer.meshBuffer)
    {
        for (const std::uint32_t v : buffer.moduleIndices)
            if (m_modules[v].mesh)
                m_modules[v].mesh->skin(0);
        return;
    }
    video::CVertexStreams& mergedStreams = *buffer.meshBuffer->getVertexStreams();
    // These are the targets of the redirection. Without a position buffer nothing is skinned;
    // without a normal buffer the modules' normal streams stay where they are.
    const video::SVertexStream* position = mergedStreams.getStream(video::EVA_POSITION);
    const video::SVertexStream* normal = mergedStreams.getStream(video::EVA_NORMAL);
    if (!position || !position->Buffer)
        return;
    // One mapping for all the modules: theirs nest inside it.
    video::SMapBufferWrite map(position->Buffer, video::EBMA_CLIENT_WRITE);
    const std::uint32_t stride = position->getEffectiveStride();
    // First merged vertex of the current module. The loop must visit the modules in the order
    // buildMergedBuffer used, or the skinned positions would no longer match the copied attributes
    // and indices.
    std::uint32_t base = 0;
    for (const std::uint32_t v : buffer.moduleIndices)
    {
        ISkinnedMesh* m = m_modules[v].mesh.get();
        if (!m)
            continue;
        m->updateTechnique(0);
        // A module that does not ask for an output buffer skins on its own, without redirected
        // streams, and does not advance base.
        if (!m->needOutputBuffer())
        {
            m->skin(0);
            continue;
        }
        const boost::intrusive_ptr<scene::CMeshBuffer> drawn = m->getMeshBuffer(0);
        const std::uint32_t count = vertexCountOf(*m);
        if (!drawn)
            continue;
        // Vertex k of the module lands on merged vertex base + k, where its other attributes and
        // its offset indices put it.
        video::CVertexStreams& streams = *drawn->getVertexStreams();
        SSavedStream savedPosition, savedNormal;
        // The displacement is in bytes: after a module of 100 vertices and with a stride of 24,
        // the next one starts 2400 bytes in.
        if (video::SVertexStream* p = streams.getStream(video::EVA_POSITION))
            savedPosition.redirect(p, *position, base * stride);
        video::SVertexStream* n = streams.getStream(video::EVA_NORMAL);
        if (n && normal && normal->Buffer)
            savedNormal.redirect(n, *normal, base * normal->getEffectiveStride());
        // Run after the redirection and again after the restore, because each changes the buffers,
        // offsets and strides of the streams.
        streams.updateHomogeneityInternal(false);
        m->skin(0);
        // The module's streams must be its own again before the next step, because
        // getMeshBuffer(0) hands out this same buffer and a later rebuild copies from it.
        savedPosition.restore();
        savedNormal.restore();
        streams.updateHomogeneityInternal(false);
        base += count;
    }
}

void CModularSkinnedMesh::setIsSkinningEnabled(bool enabled)
{
    // The modules always follow, so that their streams and this mesh's flag agree whichever
    // buffers have kept storage.
    for (const SModule& module : m_modules)
        if (module.mesh)
            module.mesh->setIsSkinningEnabled(enabled);
    ISkinnedMesh::setIsSkinningEnabled(enabled);
}

} // namespace collada
} // namespace vitrel
