// The batch-mesh file set: a zip archive of the header, the segment tables, the batch records,
// the batch geometry and the batch materials.
#include "engine/core/Aabbox3dfPool.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CZipReader.h"
#include "engine/io/CZipWriter.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/scene/CBatchMesh.h"
#include "engine/scene/IOUtils.h"
#include "engine/video/CVertexAttributeMap.h"

#include <string>

namespace vitrel
{
namespace scene
{

namespace
{

/// Bytes of a segment record before its extension bytes.
constexpr std::uint32_t SegmentRecordSize = 49;
// Four tag bytes, six floats of the static box and four 32-bit words make 4 + 24 + 16 = 44.
constexpr std::uint32_t HeaderSize = 44;
// Four tag bytes and four 16-bit fields. The attribute maps follow each record and vary in length,
// so batch records cannot be found by multiplying an index.
constexpr std::uint32_t BatchRecordSize = 12;

/// Reads values from an entry held in memory, never past its end.
struct SCursor
{
    // Held by reference, so the entry's bytes must outlive the cursor and must not be resized
    // while it reads.
    const std::vector<std::uint8_t>& Bytes;
    bool Swap;
    std::size_t Position = 0;

    /// Skips are taken unchecked, so the position may stand past the end: nothing is left then.
    bool has(std::uint64_t count) const
    {
        // The first test keeps the unsigned subtraction from wrapping when a skip has moved past
        // the end. Comparing with the bytes left, not with Position + count, keeps a huge count
        // from overflowing the sum.
        return Position <= Bytes.size() && count <= Bytes.size() - Position;
    }
    template <class T>
    bool get(T& value)
    {
        // A failed read leaves both the value and the position as they were.
        if (!has(sizeof(T)))
            return false;
        std::uint8_t raw[sizeof(T)];
        // Values are copied through a byte array because they need not be aligned: segment records
        // are 49 bytes long before their extension bytes. Swapping the copy also leaves the entry
        // itself unchanged.
        std::memcpy(raw, Bytes.data() + Position, sizeof(T));
        if (Swap)
            io::swapValues(raw, sizeof(T), 1);
        std::memcpy(&value, raw, sizeof(T));
        Position += sizeof(T);
        return true;
    }
};

/// One segment record as stored.
struct SStoredSegment
{
    std::uint32_t Id;
    // Minimum edge X, Y, Z, then maximum edge X, Y, Z, the order in which save writes them.
    float Box[6];
    std::uint32_t IndexStart, IndexEnd, IndexCapacityEnd;
    std::uint8_t Visible;
    std::int16_t Layer;
    std::uint16_t VertexStart, VertexEnd, VertexCapacityEnd;
    /// Where its extension bytes start in "segments_info.bin".
    std::size_t ExtensionAt;
};

struct SStoredBatch
{
    // MapBytes counts bytes, not maps. MaterialIndex picks an entry of "materials.vdae"; save
    // stores the batch's own index there.
    std::uint16_t SegmentCount, StaticCount, MapBytes, MaterialIndex;
    // Offset of the batch's first attribute map in "batch_info.bin". The maps are read from there
    // twice: to check their entries and, later, to build them.
    std::size_t MapsAt;
    std::vector<SStoredSegment> Segments;
    boost::intrusive_ptr<CMeshBuffer> MeshBuffer;
    boost::intrusive_ptr<video::CMaterial> Material;
};

// Reads everything of a record except the id, which the caller has to read first. The && chain
// runs left to right, so its order is the file layout and must match the order of the puts in
// save.
bool readSegment(SCursor& in, SStoredSegment& s)
{
    for (float& f : s.Box)
        if (!in.get(f))
            return false;
    return in.get(s.IndexStart) && in.get(s.IndexEnd) && in.get(s.IndexCapacityEnd) && in.get(s.Visible) &&
           in.get(s.Layer) && in.get(s.VertexStart) && in.get(s.VertexEnd) && in.get(s.VertexCapacityEnd);
}

/// The whole entry `name`, or false with the reason in `error`.
bool readEntry(io::CZipReader& zip, const char* name, std::vector<std::uint8_t>& out, std::string& error)
{
    const int index = zip.findFile(name);
    if (index < 0)
    {
        error = "entry missing";
        return false;
    }
    io::IReadFile* file = zip.openFile(index);
    if (!file)
    {
        error = "entry cannot be opened";
        return false;
    }
    // A negative size counts as a failure. An empty entry succeeds without a read, and whether it
    // is long enough is left to the caller.
    const long size = file->getSize();
    bool ok = size >= 0;
    if (ok)
    {
        out.resize(static_cast<std::size_t>(size));
        ok = size == 0 || file->read(out.data(), static_cast<unsigned int>(size)) == static_cast<int>(size);
    }
    // Dropped before the result is looked at, so the opened entry is released on success and on
    // failure alike.
    file->drop();
    if (!ok)
        error = "entry truncated";
    return ok;
}

} // namespace

// Reads every entry into local structures and checks them against each other; members are written
// only after the last check, which is what leaves the mesh empty on a refusal. The order matters:
// batch records give the segment counts needed to read the segment records, and the geometry must
// be there before the attribute maps can be checked against its streams.
bool CBatchMesh::load(io::IReadFile* file, video::IVideoDriver* driver, io::IFileSystem*,
                      collada::CRootSceneNode* root, collada::CColladaFactory* factory)
{
    const char* archiveName = file ? file->getFileName() : "(none)";
    std::string entry = "archive";
    std::string error;
    // Captures entry and error by reference, so both must be set before each call; entry always
    // names the archive member being checked at that moment.
    auto refuse = [&]()
    {
        os::Printer::logf(ELL_ERROR, "loading batch mesh %s: %s: %s", archiveName, entry.c_str(),
                          error.c_str());
        return false;
    };
    if (!file || !driver)
    {
        error = "no file or driver";
        return refuse();
    }
    // The build step appends batches and places segments at absolute storage positions, so it can
    // only start from an empty mesh.
    if (!Batches.empty() || SegmentCount != 0 || !SegmentInfos.empty())
    {
        error = "the mesh is not empty";
        return refuse();
    }
    // The false makes the pointer take over the reference that came with new instead of adding
    // one, so every return below releases the reader.
    boost::intrusive_ptr<io::CZipReader> zip(new io::CZipReader(file, false, false, 0), false);

    // Header.
    std::vector<std::uint8_t> header, table, batchInfo, segmentsInfo;
    entry = "header.bin";
    if (!readEntry(*zip, "header.bin", header, error))
        return refuse();
    if (header.size() < HeaderSize)
    {
        error = "shorter than 44 bytes";
        return refuse();
    }
    // One flag for the whole set: the byte order read here also applies to the tables, the
    // geometry and the extension bytes. save puts 1 here when it swaps.
    const bool swap = header[3] == 1;
    // Starts after the four tag bytes. The size check above covers the 40 bytes reached by these
    // reads, which is why their results are not tested.
    SCursor h{header, swap, 4};
    float staticBox[6];
    for (float& f : staticBox)
        h.get(f);
    std::uint32_t dynamicCount = 0, batchCount = 0, segmentCount = 0;
    h.get(dynamicCount);
    h.get(batchCount);
    h.get(segmentCount);

    // Segment-info table.
    entry = "segments_table.bin";
    if (!readEntry(*zip, "segments_table.bin", table, error))
        return refuse();
    // Checked before the table is allocated, so a wrong count cannot ask for a huge vector. The
    // product is taken in 64 bits: 0x20000001 entries of 8 bytes would wrap to 8 in 32 bits and
    // pass.
    if (static_cast<std::uint64_t>(segmentCount) * 8 > table.size())
    {
        error = "segment count past the data";
        return refuse();
    }
    SegmentInfoTable infos(segmentCount);
    SCursor t{table, swap};
    for (SSegmentInfo& info : infos)
        t.get(info.Batch), t.get(info.Position);

    // Batch records.
    entry = "batch_info.bin";
    if (!readEntry(*zip, "batch_info.bin", batchInfo, error))
        return refuse();
    // A lower bound only, enough to limit the allocation below. The maps between the records are
    // checked one batch at a time in the loop.
    if (static_cast<std::uint64_t>(batchCount) * BatchRecordSize > batchInfo.size())
    {
        error = "batch count past the data";
        return refuse();
    }
    std::vector<SStoredBatch> batches(batchCount);
    SCursor bi{batchInfo, swap};
    for (SStoredBatch& b : batches)
    {
        // Steps over the four tag bytes that save writes before each record. The skip itself is
        // unchecked; if it passes the end, the next get fails.
        bi.Position += 4;
        if (!bi.get(b.SegmentCount) || !bi.get(b.StaticCount) || !bi.get(b.MapBytes) ||
            !bi.get(b.MaterialIndex))
        {
            error = "batch record truncated";
            return refuse();
        }
        // The bytes must form whole maps and lie within the entry. Whether their number suits the
        // material is known only once its renderer exists, so that test comes later.
        if (b.MapBytes % video::CVertexAttributeMap::EntryCount != 0 || !bi.has(b.MapBytes))
        {
            error = "attribute maps truncated or not whole maps";
            return refuse();
        }
        b.MapsAt = bi.Position;
        bi.Position += b.MapBytes;
    }

    // Segment records.
    entry = "segments_info.bin";
    if (!readEntry(*zip, "segments_info.bin", segmentsInfo, error))
        return refuse();
    // Bytes that follow each stored record. A mesh with stride 52 has 8 of them, so each of its
    // segments takes 49 + 8 = 57 bytes in the entry.
    const std::uint32_t extension = SegmentStride - DefaultSegmentStride;
    SCursor si{segmentsInfo, swap};
    std::vector<std::uint8_t> claimed(segmentCount, 0);
    for (std::uint32_t bIndex = 0; bIndex < batchCount; ++bIndex)
    {
        SStoredBatch& b = batches[bIndex];
        // Checks all records of the batch at once, so the reads in the loop below cannot fail.
        // Three segments with 8 extension bytes each need 3 * 57 = 171 bytes.
        if (!si.has(static_cast<std::uint64_t>(b.SegmentCount) * (SegmentRecordSize + extension)))
        {
            error = "segment records past the data";
            return refuse();
        }
        b.Segments.resize(b.SegmentCount);
        for (SStoredSegment& s : b.Segments)
        {
            si.get(s.Id);
            readSegment(si, s);
            // The extension bytes are only located here. They are read in the build step, once the
            // segment has memory to receive them.
            s.ExtensionAt = si.Position;
            si.Position += extension;
            if (s.Id >= segmentCount)
            {
                error = "segment id past the segment count";
                return refuse();
            }
        }
        if (b.SegmentCount > 0)
        {
            // The first record's id is taken as the batch's first storage position, and its
            // segments fill the positions after it. It is widened to 64 bits so that the sum below
            // cannot wrap.
            const std::uint64_t first = b.Segments[0].Id;
            if (first + b.SegmentCount > segmentCount)
            {
                error = "batch segments past the segment storage";
                return refuse();
            }
            for (std::uint32_t k = 0; k < b.SegmentCount; ++k)
            {
                // Each storage position may belong to one batch only, or the build step would
                // overwrite a record and lose its pool box. If batch 0 has three segments from
                // position 0, it claims 0 to 2; a batch starting at 2 is refused, one starting at
                // 3 is accepted.
                if (claimed[first + k])
                {
                    error = "two batches share segment storage";
                    return refuse();
                }
                claimed[first + k] = 1;
            }
        }
        if (b.StaticCount > b.SegmentCount)
        {
            error = "static segment count above the segment count";
            return refuse();
        }
    }
    // The table can be checked only now that every batch's segment count is known. The name is set
    // back so that the log line points at the right entry.
    entry = "segments_table.bin";
    for (const SSegmentInfo& info : infos)
        if (info.Batch >= batchCount || info.Position >= batches[info.Batch].SegmentCount)
        {
            error = "entry names no segment of its batch";
            return refuse();
        }

    // Geometry.
    entry = "batch_data.bin";
    {
        const int index = zip->findFile("batch_data.bin");
        io::IReadFile* data = index >= 0 ? zip->openFile(index) : nullptr;
        if (!data)
        {
            error = "entry missing";
            return refuse();
        }
        for (SStoredBatch& b : batches)
        {
            // Buffers are read one after another from the same stream, in batch order, with no
            // stored offsets. loadMB has to fill error whenever it returns null, because the test
            // after the loop goes by that text.
            b.MeshBuffer = io::loadMB(data, swap, driver, error);
            if (!b.MeshBuffer)
                break;
            const std::uint32_t vertices = b.MeshBuffer->getVertexStreams()->getVertexCount();
            const std::uint32_t indices = b.MeshBuffer->getPrimitiveStream().IndexCount;
            // Ends are exclusive, so an end equal to the count is valid and an empty range with
            // start equal to end passes.
            for (const SStoredSegment& s : b.Segments)
                if (s.IndexStart > s.IndexEnd || s.IndexEnd > indices || s.VertexStart > s.VertexEnd ||
                    s.VertexEnd > vertices)
                {
                    error = "segment range outside its batch";
                    // The break leaves only the inner loop; the emptied pointer tells the outer
                    // one to stop too, so that data is still dropped before refusing.
                    b.MeshBuffer.reset();
                    break;
                }
            if (!b.MeshBuffer)
                break;
        }
        data->drop();
        if (!error.empty())
            return refuse();
    }

    // Materials.
    entry = "materials.vdae";
    {
        const int index = zip->findFile("materials.vdae");
        io::IReadFile* library = index >= 0 ? zip->openFile(index) : nullptr;
        if (!library)
        {
            error = "entry missing";
            return refuse();
        }
        std::vector<unsigned short> indices(batchCount);
        std::vector<boost::intrusive_ptr<video::CMaterial>> materials(batchCount);
        for (std::uint32_t i = 0; i < batchCount; ++i)
            indices[i] = batches[i].MaterialIndex;
        // The device hook builds all materials in one call and returns 0 on success, 2 for an
        // index past the library. Without a hook the result is 1, and the set is refused as if the
        // library did not load.
        const auto construct = getDeviceHooks().constructBatchMaterials;
        const int result = construct ? construct(driver, library, indices.data(), batchCount,
                                                 materials.data(), root, factory)
                                     : 1;
        library->drop();
        if (result != 0)
        {
            error =
                result == 2 ? "material index past the material library" : "material library does not load";
            return refuse();
        }
        for (std::uint32_t i = 0; i < batchCount; ++i)
        {
            batches[i].Material = materials[i];
            // The renderer is required as well: the map count below and the attribute maps in the
            // build step are both taken from it.
            if (!materials[i] || !materials[i]->getMaterialRenderer())
            {
                error = "material not built";
                return refuse();
            }
            const std::uint32_t maps =
                video::CMaterialVertexAttributeMap::totalMapCount(*materials[i]->getMaterialRenderer());
            // The build step takes one map for each pass, so the stored bytes must match the
            // renderer's passes exactly. Fewer would make it read on into the next batch's record.
            if (maps * video::CVertexAttributeMap::EntryCount != batches[i].MapBytes)
            {
                entry = "batch_info.bin";
                error = "attribute maps do not match the material's passes";
                return refuse();
            }
            const std::uint32_t streams = batches[i].MeshBuffer->getVertexStreams()->getStreamCount();
            for (std::uint32_t k = 0; k < batches[i].MapBytes; ++k)
            {
                const std::uint8_t e = batchInfo[batches[i].MapsAt + k];
                // An entry is either the unmapped mark or a stream index. With three streams, 0 to
                // 2 are accepted and 3 is refused.
                if (e != video::CVertexAttributeMap::Unmapped && e >= streams)
                {
                    entry = "batch_info.bin";
                    error = "attribute map names no stream of its batch";
                    return refuse();
                }
            }
        }
    }

    // Everything checked: build.
    StaticBox = core::aabbox3d<float>(staticBox[0], staticBox[1], staticBox[2], staticBox[3], staticBox[4],
                                      staticBox[5]);
    DynamicBatchCount = dynamicCount;
    Dirty = false;
    // Moved into the member before any segment is built, because every segment keeps a pointer to
    // this table.
    SegmentInfos = std::move(infos);
    // Sized once for all batches, before any record address is taken; growing the storage later
    // could move the records.
    resizeStorage(segmentCount);
    io::IReadFile* extensions = io::createMemoryReadFile(
        segmentsInfo.data(), static_cast<long>(segmentsInfo.size()), "segments_info.bin", false);
    for (SStoredBatch& b : batches)
    {
        // A batch without segments has no id to start from and gets the empty range [0, 0).
        const std::uint32_t first = b.SegmentCount > 0 ? b.Segments[0].Id : 0;
        SBatch batch(first);
        batch.EndSegment = first + b.SegmentCount;
        batch.StaticSegmentCount = b.StaticCount;
        batch.MeshBuffer = b.MeshBuffer;
        batch.Material = b.Material;
        batch.AttributeMap = video::CMaterialVertexAttributeMap::allocate(b.Material->getMaterialRenderer());
        const video::CMaterialRenderer& renderer = *b.Material->getMaterialRenderer();
        std::size_t at = b.MapsAt;
        // Walks techniques and then passes, as save does, taking one map per pass. A null
        // technique takes none on either side, which keeps the two in step.
        for (std::uint8_t tech = 0; tech < renderer.getTechniqueCount(); ++tech)
        {
            const video::CMaterialRenderer::STechnique* technique = renderer.getTechnique(tech);
            for (std::uint8_t pass = 0; technique && pass < technique->PassCount; ++pass)
            {
                batch.AttributeMap->set(tech, pass,
                                        boost::intrusive_ptr<video::CVertexAttributeMap>(
                                            new video::CVertexAttributeMap(batchInfo.data() + at)));
                at += video::CVertexAttributeMap::EntryCount;
            }
        }
        for (std::uint32_t k = 0; k < b.SegmentCount; ++k)
        {
            const SStoredSegment& s = b.Segments[k];
            SSegment* seg = getSegment(first + k);
            seg->InfoTable = &SegmentInfos;
            // The id is the index into the info table, while first + k is the place in storage.
            // The two need not be equal.
            seg->Id = s.Id;
            seg->Source = nullptr;
            seg->Box = memory::Aabbox3dfPool.construct(
                core::aabbox3d<float>(s.Box[0], s.Box[1], s.Box[2], s.Box[3], s.Box[4], s.Box[5]));
            seg->OwnsBox = 1;
            seg->IndexStart = s.IndexStart;
            seg->IndexEnd = s.IndexEnd;
            seg->IndexCapacityEnd = s.IndexCapacityEnd;
            seg->VisibleStamp = 0;
            seg->Visible = s.Visible != 0 ? 1 : 0;
            seg->RenderingLayer = s.Layer;
            seg->VertexStart = s.VertexStart;
            seg->VertexEnd = s.VertexEnd;
            seg->VertexCapacityEnd = s.VertexCapacityEnd;
            // Seeks for each segment, so a hook that reads fewer or more bytes than its share
            // cannot shift the next segment's data.
            extensions->seek(static_cast<long>(s.ExtensionAt));
            loadSegmentExtraData(seg->getExtension(), extensions, swap);
        }
        Batches.push_back(std::move(batch));
        Dirty = true;
    }
    extensions->drop();
    return true;
}

// Collects every entry in memory first and writes the archive at the end. One pass over the
// batches fills geometry, batch records, segment records and offsets side by side, while the
// archive takes one entry at a time.
bool CBatchMesh::save(io::IWriteFile* file, video::IVideoDriver*, int order, bool, bool streamingInfo) const
{
    if (!file)
        return false;
    const bool swap = order == 1;
    // Looks at all batches before anything is written, so a batch without geometry leaves the
    // output file untouched.
    for (const SBatch& batch : Batches)
        if (!batch.MeshBuffer || !batch.MeshBuffer->getVertexStreams())
        {
            os::Printer::log("saving a batch mesh: a batch has no geometry", ELL_ERROR);
            return false;
        }

    io::SRecordWriter header{{}, swap};
    header.Bytes = {'B', 'A', 'T', static_cast<std::uint8_t>(swap ? 1 : 0)};
    const float box[6] = {StaticBox.MinEdge.X, StaticBox.MinEdge.Y, StaticBox.MinEdge.Z,
                          StaticBox.MaxEdge.X, StaticBox.MaxEdge.Y, StaticBox.MaxEdge.Z};
    for (float f : box)
        header.put(f);
    header.put<std::uint32_t>(DynamicBatchCount);
    header.put<std::uint32_t>(static_cast<std::uint32_t>(Batches.size()));
    header.put<std::uint32_t>(static_cast<std::uint32_t>(SegmentInfos.size()));
    header.put<std::uint32_t>(SegmentStride);

    io::SRecordWriter table{{}, swap};
    for (const SSegmentInfo& info : SegmentInfos)
    {
        table.put(info.Batch);
        table.put(info.Position);
    }

    io::CMemoryWriteFile data;
    io::CMemoryWriteFile segments;
    io::SRecordWriter batchInfo{{}, swap};
    io::SRecordWriter streaming{{}, false};
    for (std::uint32_t b = 0; b < Batches.size(); ++b)
    {
        const SBatch& batch = Batches[b];
        // Where this batch's buffer starts within "batch_data.bin"; the streaming offsets count
        // from the start of that entry.
        const std::uint32_t start = static_cast<std::uint32_t>(data.getPos());
        std::uint32_t vertexDataOffset = 0;
        io::save(boost::intrusive_ptr<const CMeshBuffer>(batch.MeshBuffer), &data, swap, &vertexDataOffset,
                 nullptr);
        const video::CVertexStreams& streams = *batch.MeshBuffer->getVertexStreams();
        const std::uint32_t stride = io::getVertexStreamsStride(batch.MeshBuffer->getVertexStreams());
        const video::CPrimitiveStream& primitives = batch.MeshBuffer->getPrimitiveStream();
        const std::uint32_t indexSize = primitives.IndexType == video::EIT_8BIT    ? 1
                                        : primitives.IndexType == video::EIT_16BIT ? 2
                                        : primitives.IndexType == video::EIT_32BIT ? 4
                                                                                   : 0;
        // The vertex data is followed by the primitive stream header and then the indices. With
        // start 1000, a vertex data offset of 40, 100 vertices and a stride of 32, vertices begin
        // at 1040 and indices at 1040 + 3200 plus the header size.
        std::uint32_t vertexOffset = start + vertexDataOffset;
        std::uint32_t indexOffset =
            vertexOffset + io::PrimitiveStreamHeaderSize + streams.getVertexCount() * stride;

        batchInfo.Bytes.insert(batchInfo.Bytes.end(), {'A', 'B', 'A', 'T'});
        batchInfo.put<std::uint16_t>(static_cast<std::uint16_t>(batch.getSegmentCount()));
        batchInfo.put<std::uint16_t>(static_cast<std::uint16_t>(batch.StaticSegmentCount));
        const std::uint16_t maps = getNbVertexAttributeMapsDataSize(batch.AttributeMap);
        batchInfo.put<std::uint16_t>(
            static_cast<std::uint16_t>(maps * video::CVertexAttributeMap::EntryCount));
        // Each batch keeps its own material: the batch index names its entry in the library that
        // is stored beside the set.
        batchInfo.put<std::uint16_t>(static_cast<std::uint16_t>(b));
        if (batch.AttributeMap)
        {
            const video::CMaterialRenderer& renderer = *batch.AttributeMap->getMaterialRenderer();
            for (std::uint8_t tech = 0; tech < renderer.getTechniqueCount(); ++tech)
            {
                const video::CMaterialRenderer::STechnique* technique = renderer.getTechnique(tech);
                const video::CMaterialVertexAttributeMap::MapPointer* slots =
                    batch.AttributeMap->getMaps(tech);
                for (std::uint8_t pass = 0; technique && pass < technique->PassCount; ++pass)
                {
                    const video::CVertexAttributeMap* map = slots ? slots[pass].get() : nullptr;
                    // A pass without a map is still written, as entries that are all unmapped, so
                    // that the following maps stay where load expects them. After loading, such a
                    // pass has a map instead of none.
                    for (std::uint32_t e = 0; e < video::CVertexAttributeMap::EntryCount; ++e)
                        batchInfo.Bytes.push_back(map ? map->getEntry(e)
                                                      : video::CVertexAttributeMap::Unmapped);
                }
            }
        }

        for (std::uint32_t k = 0; k < batch.getSegmentCount(); ++k)
        {
            const SSegment* seg = getSegment(batch.FirstSegment + k);
            io::SRecordWriter record{{}, swap};
            record.put(seg->Id);
            // The record has no mark for a missing box, so a segment without one is stored with
            // the box from -1 to 1 on each axis.
            const core::aabbox3d<float> segmentBox =
                seg->Box ? *seg->Box : core::aabbox3d<float>(-1, -1, -1, 1, 1, 1);
            for (float f : {segmentBox.MinEdge.X, segmentBox.MinEdge.Y, segmentBox.MinEdge.Z,
                            segmentBox.MaxEdge.X, segmentBox.MaxEdge.Y, segmentBox.MaxEdge.Z})
                record.put(f);
            record.put(seg->IndexStart);
            record.put(seg->IndexEnd);
            record.put(seg->IndexCapacityEnd);
            record.put<std::uint8_t>(seg->Visible ? 1 : 0);
            record.put(seg->RenderingLayer);
            record.put(seg->VertexStart);
            record.put(seg->VertexEnd);
            record.put(seg->VertexCapacityEnd);
            // Flushed before the hook runs, because the extension bytes must come right after the
            // fixed part. The hook has to write exactly SegmentStride - 44 bytes, the distance
            // load steps over.
            record.flush(&segments);
            saveSegmentExtraData(seg->getExtension(), &segments, swap);
            streaming.put(vertexOffset);
            streaming.put(indexOffset);
            // Offsets advance by the used ranges, not the capacities, so they describe segments
            // packed back to back in storage order. A segment of 10 vertices at stride 32 and 30
            // 16-bit indices moves them by 320 and 60 bytes.
            vertexOffset += static_cast<std::uint32_t>(seg->VertexEnd - seg->VertexStart) * stride;
            indexOffset += (seg->IndexEnd - seg->IndexStart) * indexSize;
        }
    }

    // The batch materials go into a library of their own, entry b for batch b, each naming its
    // effect in the resource file it was built from. Without one (no effect file is loaded) the
    // set is written as it is and needs its library added before it loads.
    io::CMemoryWriteFile materials;
    bool withMaterials = false;
    if (const auto write = getDeviceHooks().writeBatchMaterials)
    {
        std::vector<boost::intrusive_ptr<video::CMaterial>> list;
        for (const SBatch& batch : Batches)
            list.push_back(batch.Material);
        withMaterials = write(list.data(), static_cast<unsigned>(list.size()), &materials);
    }
    // Only a warning: save can still return true, but load refuses the set until "materials.vdae"
    // has been added.
    if (!withMaterials)
        os::Printer::log("saving a batch mesh: no material library written; the set cannot load without one",
                         ELL_WARNING);

    io::CZipWriter zip(file);
    auto add = [&](const char* name, const std::vector<std::uint8_t>& bytes)
    { return zip.addNewFile(name, bytes.data(), static_cast<unsigned int>(bytes.size())); };
    auto addFile = [&](const char* name, const io::CMemoryWriteFile& memory)
    { return zip.addNewFile(name, memory.getBuffer(), memory.getBufferSize()); };
    bool ok = add("header.bin", header.Bytes) && add("segments_table.bin", table.Bytes);
    // Optional, and load never opens it, so a set loads the same with or without it.
    if (ok && streamingInfo)
        ok = add("segment_streaming_info.bin", streaming.Bytes);
    ok = ok && add("batch_info.bin", batchInfo.Bytes) && addFile("segments_info.bin", segments) &&
         addFile("batch_data.bin", data);
    if (ok && withMaterials)
        ok = addFile("materials.vdae", materials);
    // close stands first so that it runs even after a failed add; the other way round, && would
    // skip it.
    ok = zip.close() && ok;
    if (!ok)
        os::Printer::log("saving a batch mesh: the archive could not be written", ELL_ERROR);
    return ok;
}

} // namespace scene
} // namespace vitrel
