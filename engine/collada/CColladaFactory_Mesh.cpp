/*
 * Builds meshes and their scene nodes from geometry, controller and modular skin records, and
 * works out how a material's passes read a mesh's vertex streams. For the latter, the driver type
 * picks one input list from the material instance, the list fills the passes it describes, and the
 * remaining passes get an identity map. The map is kept in an object slot of the file so that
 * later calls for the same instance can reuse it. The mesh makers return null for a null record,
 * and the two skin makers also test the new mesh for validity.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CMesh.h"
#include "engine/collada/CModularSkinnedMesh.h"
#include "engine/collada/CModularSkinnedMeshSceneNode.h"
#include "engine/collada/CMorphingMesh.h"
#include "engine/collada/CSkinnedMesh.h"
#include "engine/collada/CSkinnedMeshSceneNode.h"
#include "engine/collada/CMeshSceneNode.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/SBufferConfig.h"
#include "engine/collada/SGeometry.h"
#include "engine/collada/SMaterial.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>
#include <memory>

namespace vitrel
{
namespace collada
{

namespace
{

using MapHolder = boost::intrusive_ptr<video::CMaterialVertexAttributeMap>;

/// The vertex-input list of `instance` for a driver of `type`; null for a driver of no family.
const res::vector<STechniqueVertexInputs>* inputListFor(const SInstanceMaterial& instance, std::uint32_t type)
{
    // The tests run in order and the first group with a set bit wins. Type 0x10 misses 0x7, meets
    // 0x18 and gives list 2; 0x80 is in no group and gives null.
    if (type & 0x7u)
        return &instance.VertexInputs[1];
    if (type & 0x18u)
        return &instance.VertexInputs[2];
    if (type & 0x60u)
        return &instance.VertexInputs[0];
    if (type & 0x300u)
        return &instance.VertexInputs[3];
    return nullptr;
}

// Only logs; the caller does the skipping with its own return or continue.
void skipInputs(const res::File& file, const char* what)
{
    os::Printer::logf(ELL_ERROR, "Vertex inputs of a bound material in file [%s] skipped: %s", file.getName(),
                      what);
}

/// Fills `map` from the technique entries of `list` that the renderer knows. Each technique's
/// passes stop at the renderer's pass count; records outside the file are skipped with a log line.
void fillFromList(const res::File& file, const res::vector<STechniqueVertexInputs>& list,
                  const video::CMaterialRenderer& renderer,
                  const boost::intrusive_ptr<const video::CVertexStreams>& streams,
                  video::CMaterialVertexAttributeMap& map)
{
    // The list is checked as one block before an entry is read. The product is taken in 64 bits so
    // that a large count cannot wrap round to a small size.
    if (!liesInFile(file, list.data(), std::uint64_t(list.size()) * sizeof(STechniqueVertexInputs)))
    {
        skipInputs(file, "technique list outside the file");
        return;
    }
    for (const STechniqueVertexInputs& entry : list)
    {
        const char* name = entry.Technique.c_str();
        const std::uint8_t technique = renderer.getTechniqueID(name ? name : "");
        if (technique == 255)
            continue;
        if (!liesInFile(file, entry.Passes.get(), std::uint64_t(entry.PassCount) * sizeof(SPassVertexInputs)))
        {
            skipInputs(file, "pass list outside the file");
            continue;
        }
        // The smaller count wins. If the file has 5 passes for a technique of 3, passes 0 to 2 are
        // filled; if it has 2, pass 2 is left for the identity map.
        const std::uint32_t passes =
            std::min<std::uint32_t>(entry.PassCount, renderer.getTechnique(technique)->PassCount);
        for (std::uint32_t j = 0; j < passes; ++j)
        {
            const SPassVertexInputs& pass = entry.Passes.get()[j];
            // A pair takes two bytes, so a count of 3 needs 6. A bad pass is skipped alone and the
            // ones after it are still filled.
            if (!liesInFile(file, pass.Pairs.get(), std::uint64_t(pass.Count) * 2))
            {
                skipInputs(file, "attribute pairs outside the file");
                continue;
            }
            boost::intrusive_ptr<video::CVertexAttributeMap> attributes(
                new video::CVertexAttributeMap(streams));
            attributes->set(streams, pass.Count, pass.Pairs.get(), false);
            map.set(technique, static_cast<std::uint8_t>(j), attributes);
        }
    }
}

} // namespace

boost::intrusive_ptr<video::CMaterialVertexAttributeMap> CColladaFactory::createMaterialVertexAttributeMap(
    const CColladaDatabase& database, SInstanceMaterial* instance, const boost::intrusive_ptr<IMesh>& mesh,
    const boost::intrusive_ptr<video::CMaterial>& material, std::uint32_t meshBufferIndex, bool rebuild)
{
    CResFile* resFile = database.getResFile();
    if (!resFile || !instance || !mesh || !material || !material->getMaterialRenderer())
        return nullptr;
    res::File& file = resFile->getFile();
    // The slot can hold no object, an object with a null map, or a map ready for use. Only the
    // last is returned straight away, and rebuild turns that off.
    MapHolder* cached = file.getObject(instance->AttributeMap);
    if (cached && *cached && !rebuild)
        return *cached;

    const boost::intrusive_ptr<video::CMaterialRenderer>& renderer = material->getMaterialRenderer();
    video::IVideoDriver* driver = renderer->getDriver();
    const res::vector<STechniqueVertexInputs>* list =
        driver ? inputListFor(*instance, driver->getDriverType()) : nullptr;
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh->getMeshBuffer(meshBufferIndex);
    // Tested before anything is allocated or stored, so a failure here leaves the slot untouched.
    if (!list || !buffer)
        return nullptr;

    // On a rebuild over a filled slot, the slot keeps its earlier map and this new one goes to the
    // caller alone.
    MapHolder map = video::CMaterialVertexAttributeMap::allocate(renderer);
    // The record joins the root's list once, with its first map; the list is what releases it.
    if (!cached)
    {
        // The slot gets its own holder, but both holders point to the same map, so what is filled
        // in below shows through the slot too.
        file.setObject(instance->AttributeMap, std::make_unique<MapHolder>(map));
        database.linkInstanceMaterial(instance);
    }
    else if (!*cached)
    {
        *cached = map;
    }
    const boost::intrusive_ptr<const video::CVertexStreams> streams = buffer->getVertexStreams();
    // Has to run before the loop below, which uses isEmpty to find the passes the list did not
    // supply.
    fillFromList(file, *list, *renderer, streams, *map);

    // Every pass the list left out shares one identity map of the streams.
    boost::intrusive_ptr<video::CVertexAttributeMap> identity;
    for (std::uint8_t t = 0; t < renderer->getTechniqueCount(); ++t)
    {
        for (std::uint32_t j = 0; j < renderer->getTechnique(t)->PassCount; ++j)
        {
            if (!map->isEmpty(t, static_cast<std::uint8_t>(j)))
                continue;
            // Made on first need, so a list that covers all passes costs no extra map.
            if (!identity)
                identity.reset(new video::CVertexAttributeMap(streams));
            map->set(t, static_cast<std::uint8_t>(j), identity);
        }
    }
    return map;
}

SBufferConfig CColladaFactory::getVertexBufferConfig(const CColladaDatabase&, SGeometry*)
{
    // The record is not looked at: createGeometry gets a default-constructed configuration from
    // here whatever the geometry.
    return SBufferConfig();
}

SBufferConfig CColladaFactory::getIndexBufferConfig(const CColladaDatabase&, SGeometry*)
{
    return SBufferConfig();
}

bool CColladaFactory::isSharingMeshBuffers(const CColladaDatabase&, SGeometry*)
{
    // createGeometry hands this answer to CMesh as its last argument, again without regard to the
    // record.
    return true;
}

boost::intrusive_ptr<IMesh> CColladaFactory::createGeometry(const CColladaDatabase& database,
                                                            video::IVideoDriver* driver, SGeometry* geometry)
{
    if (!geometry)
        return nullptr;
    // Both configurations and the sharing choice are settled first because the CMesh constructor
    // takes them all at once.
    const SBufferConfig vertexConfig = getVertexBufferConfig(database, geometry);
    const SBufferConfig indexConfig = getIndexBufferConfig(database, geometry);
    const bool share = isSharingMeshBuffers(database, geometry);
    return boost::intrusive_ptr<IMesh>(
        new CMesh(database, driver, *geometry, vertexConfig, indexConfig, share));
}

scene::ISceneNode* CColladaFactory::createMeshNode(const CColladaDatabase&,
                                                   const boost::intrusive_ptr<IMesh>& mesh, void*)
{
    // The node comes back as a raw pointer from new, so the caller has to take it over. The mesh
    // is passed on without a null test.
    return new CMeshSceneNode(mesh, nullptr, -1, core::vector3d<float>(0, 0, 0), core::quaternion(0, 0, 0, 1),
                              core::vector3d<float>(1, 1, 1));
}

boost::intrusive_ptr<IMesh> CColladaFactory::createSkin(const CColladaDatabase& database,
                                                        video::IVideoDriver* driver, SController* controller,
                                                        CRootSceneNode* root)
{
    if (!controller)
        return nullptr;
    // Held in an intrusive_ptr before the test, so a mesh that proves invalid is released on
    // return and not leaked.
    boost::intrusive_ptr<CSkinnedMesh> mesh(new CSkinnedMesh(database, driver, *controller, root));
    return mesh->isValid() ? mesh : nullptr;
}

boost::intrusive_ptr<IMesh> CColladaFactory::createMorph(const CColladaDatabase& database,
                                                         video::IVideoDriver* driver, SController* controller,
                                                         CRootSceneNode* root)
{
    // Unlike the skins there is no validity test, so a non-null controller gives a non-null mesh.
    // The raw pointer becomes a counted one on return.
    return controller ? new CMorphingMesh(database, driver, *controller, root) : nullptr;
}

boost::intrusive_ptr<IMesh> CColladaFactory::createModularSkin(const CColladaDatabase& database,
                                                               SInstanceModularSkin* instance,
                                                               CRootSceneNode* root)
{
    if (!instance)
        return nullptr;
    // Held and tested as in createSkin, so callers must expect null even when the instance exists.
    // No driver is passed in here, unlike the other mesh makers.
    boost::intrusive_ptr<CModularSkinnedMesh> mesh(
        new CModularSkinnedMesh(database, instance, root, -1, true, nullptr));
    return mesh->isValid() ? mesh : nullptr;
}

scene::ISceneNode* CColladaFactory::createModularSkinNode(const CColladaDatabase&,
                                                          const boost::intrusive_ptr<IMesh>& mesh, void*)
{
    return new CModularSkinnedMeshSceneNode(mesh, nullptr, -1, core::vector3d<float>(0, 0, 0),
                                            core::quaternion(), core::vector3d<float>(1, 1, 1));
}

scene::ISceneNode* CColladaFactory::createSkinNode(const CColladaDatabase&,
                                                   const boost::intrusive_ptr<IMesh>& mesh, void*)
{
    // As with modular skins, the rotation is a default-constructed quaternion, while
    // createMeshNode spells out its four components.
    return new CSkinnedMeshSceneNode(mesh, nullptr, -1, core::vector3d<float>(0, 0, 0), core::quaternion(),
                                     core::vector3d<float>(1, 1, 1));
}

} // namespace collada
} // namespace vitrel
