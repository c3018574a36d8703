#pragma once

// Geometry files for the mesh tests: a null driver that counts the buffers it makes and the
// uploads, and a fixture that writes geometries into a resource file and opens it.

#include "engine/collada/CColladaDatabase.h"
#include "engine/video/CNullDriver.h"
#include "tests/engine/collada/ResCacheFixture.h"
#include "tools/vdae/VdaeGeometry.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace vitrel
{
namespace test
{

/// A null-driver buffer that records its uploads: a bind gives it storage and cleans it, an
/// unbind takes the storage away.
class CRecordingBuffer : public video::CNullDriver::CBuffer
{
public:
    using CBuffer::CBuffer;

    bool bindImpl(bool dropClientData) override
    {
        ++Binds;
        LastDrop = dropClientData;
        Flags = static_cast<std::uint8_t>((Flags | EBF_HAS_STORAGE) & ~EBF_DIRTY);
        return true;
    }
    void unbindImpl() override
    {
        ++Unbinds;
        Flags &= static_cast<std::uint8_t>(~EBF_HAS_STORAGE);
    }

    int Binds = 0;
    int Unbinds = 0;
    bool LastDrop = false;
};

/// A null driver that makes recording buffers and counts them; its driver type is settable.
class CBufferDriver : public video::CNullDriver
{
public:
    CBufferDriver() : CNullDriver(static_cast<IDevice*>(nullptr)) {}

    boost::intrusive_ptr<video::IBuffer> createBuffer(video::E_BUFFER_TYPE type, video::E_BUFFER_USAGE usage,
                                                      std::uint32_t size, void* data,
                                                      bool takeOwnership) override
    {
        ++Created;
        return boost::intrusive_ptr<video::IBuffer>(
            new CRecordingBuffer(type, usage, size, data, takeOwnership ? video::IBuffer::EBF_OWNS_DATA : 0));
    }
    std::uint32_t getDriverType() const override { return Type; }

    int Created = 0;
    std::uint32_t Type = 0;
};

/// Bytes of `count` floats (x, y, z) … as the interleaved data of a position-only block.
inline std::vector<std::uint8_t> positions(const std::vector<float>& values)
{
    return testsupport::floatBytes(values);
}

/// A geometry "tri": three float positions (stride 12) and one triangle group {0, 1, 2}.
inline testsupport::VdaeGeometry triangleGeometry(const std::string& id = "tri")
{
    testsupport::VdaeGeometry g;
    g.id = id;
    g.vertexCount = 3;
    g.stride = 12;
    g.vertexData = positions({0, 0, 0, 1, 0, 0, 0, 1, 0});
    g.streams.resize(1);
    g.groups.resize(1);
    g.groups[0].indices = {0, 1, 2};
    g.min[0] = -1;
    g.max[0] = 1;
    g.max[1] = 2;
    return g;
}

/// Writes files of geometries and opens them through the cache.
class MeshFixture : public ResCacheFixture
{
protected:
    void SetUp() override
    {
        ResCacheFixture::SetUp();
        m_driver.reset(new CBufferDriver());
    }
    void TearDown() override
    {
        m_database = collada::CColladaDatabase();
        m_driver.reset();
        ResCacheFixture::TearDown();
    }

    /// Writes `geometries` (with `extra` adding the version or a scene) to `path` and opens it as `m_database`;
    /// `m_places` are where the records went. `mutate` changes the built image first.
    template <class Extra, class Mutate>
    void open(const std::vector<testsupport::VdaeGeometry>& geometries, Extra extra, Mutate mutate,
              const std::string& path = "mesh.vdae")
    {
        testsupport::VdaeWriter writer;
        m_places = testsupport::writeGeometries(writer, geometries);
        extra(writer);
        std::vector<std::uint8_t> image = writer.build();
        mutate(writer, image);
        writeBytes(path, image);
        m_database = collada::CColladaDatabase(path.c_str(), &collada::CColladaDatabase::DefaultFactory);
    }
    void open(const std::vector<testsupport::VdaeGeometry>& geometries)
    {
        open(
            geometries, [](testsupport::VdaeWriter&) {},
            [](testsupport::VdaeWriter&, std::vector<std::uint8_t>&) {});
    }

    boost::intrusive_ptr<CBufferDriver> m_driver;
    collada::CColladaDatabase m_database;
    std::vector<testsupport::VdaeGeometryPlaces> m_places;
};

} // namespace test
} // namespace vitrel
