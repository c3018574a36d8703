#pragma once

// A null-driver device with the asset library's hooks, materials "mSolid" (index 0) and "mGlass"
// (index 1, blending) in a resource library, and a small batch-mesh file set written by the tools
// writer: two batches of three and two one-triangle segments with hand-chosen positions.

#include "engine/collada/CResFileManager.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CZipReader.h"
#include "engine/scene/CBatchMesh.h"
#include "tests/engine/collada/ResCacheFixture.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/batchmesh/BatchMeshWriter.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vitrel
{
namespace test
{

class BatchMeshFixture : public ResCacheFixture
{
protected:
    void SetUp() override
    {
        ResCacheFixture::SetUp();
        collada::installDeviceHooks();
    }

    video::IVideoDriver* driver() const { return m_device->getVideoDriver(); }

    static std::vector<std::uint8_t> materialsLibrary()
    {
        testsupport::VdaeEffect solid, glass;
        solid.id = "solid";
        solid.nullTechniques = {{"main", {testsupport::VdaePass()}}};
        glass = solid;
        glass.id = "glass";
        testsupport::VdaeRenderStates blending;
        blending.blendEnable = true;
        glass.nullTechniques[0].passes[0].states = blending.pack();
        testsupport::VdaeMaterial mSolid, mGlass;
        mSolid.id = "mSolid";
        mSolid.effectUrl = "#solid";
        mGlass.id = "mGlass";
        mGlass.effectUrl = "#glass";
        mGlass.effectIndex = 1;
        return testsupport::batchMaterialsLibrary({solid, glass}, {mSolid, mGlass});
    }

    /// Material `index` of the library, built through the asset library's hook.
    boost::intrusive_ptr<video::CMaterial> material(unsigned short index)
    {
        std::vector<std::uint8_t> bytes = materialsLibrary();
        io::IReadFile* file =
            io::createMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "m.vdae", false);
        boost::intrusive_ptr<video::CMaterial> out;
        getDeviceHooks().constructBatchMaterials(driver(), file, &index, 1, &out, nullptr, nullptr);
        file->drop();
        return out;
    }

    /// Vertex v of batch b is at (100 b + v, 2 v, −v).
    static std::vector<std::uint8_t> positions(std::uint32_t batch, std::uint32_t count)
    {
        std::vector<std::uint8_t> bytes(count * 12);
        for (std::uint32_t v = 0; v < count; ++v)
        {
            const float p[3] = {100.0f * batch + v, 2.0f * v, -1.0f * v};
            std::memcpy(bytes.data() + v * 12, p, 12);
        }
        return bytes;
    }

    /// Batch `b` (material `material`) of `segments` one-triangle segments with ids from `firstId`.
    static testsupport::BatchRecord batch(std::uint32_t b, std::uint32_t segments, std::uint32_t firstId,
                                          std::uint16_t material)
    {
        testsupport::BatchRecord r;
        r.staticCount = static_cast<std::uint16_t>(segments);
        r.materialIndex = material;
        std::array<std::uint8_t, 30> map;
        map.fill(0xFF);
        map[0] = 0;
        r.maps = {map};
        r.streams = {{0, 6, 3}};
        r.vertexCount = 3 * segments;
        r.vertexData = positions(b, r.vertexCount);
        r.vertexEnd = r.vertexCount;
        for (std::uint32_t k = 0; k < segments; ++k)
        {
            testsupport::BatchSegment s;
            s.id = firstId + k;
            s.indexStart = 3 * k;
            s.indexEnd = s.indexCapacityEnd = 3 * k + 3;
            s.vertexStart = static_cast<std::uint16_t>(3 * k);
            s.vertexEnd = s.vertexCapacityEnd = static_cast<std::uint16_t>(3 * k + 3);
            s.layer = static_cast<std::int16_t>(k);
            s.box = {{100.0f * b + 3 * k, 6.0f * k, -3.0f * k - 2, 100.0f * b + 3 * k + 2, 6.0f * k + 4,
                      -3.0f * k}};
            r.segments.push_back(s);
            // The triangle's indices in reverse, so an index is not its own position.
            for (std::uint32_t i = 0; i < 3; ++i)
                r.indices.push_back(3 * k + 2 - i);
        }
        return r;
    }

    /// Two batches, of three segments (ids 0-2, solid) and two (ids 3-4, glass).
    static testsupport::BatchMeshSet twoBatches()
    {
        testsupport::BatchMeshSet set;
        set.staticBox = {{0, 0, -8, 101, 4, 0}};
        set.batches = {batch(0, 3, 0, 0), batch(1, 2, 3, 1)};
        set.table = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
        return set;
    }

    static io::IReadFile* memoryFile(std::vector<std::uint8_t>& bytes, const char* name = "set.zip")
    {
        return io::createMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), name, false);
    }

    /// Loads `bytes` into `mesh`; the load's answer.
    bool load(scene::CBatchMesh& mesh, std::vector<std::uint8_t> bytes)
    {
        io::IReadFile* file = memoryFile(bytes);
        const bool ok = mesh.load(file, driver(), nullptr, nullptr, nullptr);
        file->drop();
        return ok;
    }

    /// The entries of a zip archive by name.
    static std::map<std::string, std::vector<std::uint8_t>> entriesOf(std::vector<std::uint8_t> bytes)
    {
        std::map<std::string, std::vector<std::uint8_t>> out;
        io::IReadFile* file = memoryFile(bytes);
        io::CZipReader* zip = new io::CZipReader(file, false, false, 0);
        file->drop();
        for (std::size_t i = 0; i < zip->getEntryCount(); ++i)
        {
            io::IReadFile* entry = zip->openFile(static_cast<int>(i));
            std::vector<std::uint8_t> data(static_cast<std::size_t>(entry->getSize()));
            if (!data.empty())
                entry->read(data.data(), static_cast<unsigned int>(data.size()));
            out[zip->getEntry(i).storedName.c_str()] = data;
            entry->drop();
        }
        zip->drop();
        return out;
    }

    /// `mesh` saved as a set, plus the materials library.
    std::vector<std::uint8_t> saved(const scene::CBatchMesh& mesh, int order, bool streaming = false)
    {
        io::CMemoryWriteFile out;
        EXPECT_TRUE(mesh.save(&out, driver(), order, false, streaming));
        std::vector<std::uint8_t> bytes(out.getBuffer(), out.getBuffer() + out.getBufferSize());
        return bytes;
    }
};

} // namespace test
} // namespace vitrel
