/*
 * Builds skins, morphs, modular skins and coronas from controller and instance records. A
 * controller is dispatched by its kind to the factory, and the finished mesh is registered with
 * the root node if there is one. Building can re-enter constructController for a source, so a
 * per-thread stack of controllers in progress stops cycles and excessive depth. The instance
 * overloads resolve the URL first and then apply the bound materials, once the list has been
 * checked to lie inside the file.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CCoronasSceneNode.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CMorphingMesh.h"
#include "engine/collada/CSkinnedMesh.h"
#include "engine/collada/IMesh.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SCollada.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"

#include <algorithm>
#include <vector>

namespace vitrel
{
namespace collada
{

namespace
{

// Drops the first character, whatever it is, to turn a local reference into an id: "#body" gives
// "body". A null or empty URL gives "", so callers can pass the result on without a null check.
const char* urlId(const res::String& url)
{
    const char* text = url.c_str();
    return text && *text ? text + 1 : "";
}

/// Controllers being built on this thread, innermost last: a skin or morph whose source chain
/// leads back to itself, or a hostile chain thousands deep, would otherwise recurse until the
/// stack runs out.
thread_local std::vector<const SController*> t_building;

/// Controllers built inside one another at most; assets nest two or three (a skin over a morph).
const std::size_t MaxNestedControllers = 32;

// Ties one entry of the stack to a C++ scope, so that it is popped on every return and also when
// an exception passes through. It must be a named local: an unnamed temporary would pop its entry
// at once.
struct SBuildingScope
{
    explicit SBuildingScope(const SController* controller) { t_building.push_back(controller); }
    ~SBuildingScope() { t_building.pop_back(); }
};

} // namespace

// Callers treat false as an empty list and still return the mesh or node, only without its
// bindings. A database without a file also gives false.
bool CColladaDatabase::holdsBoundMaterials(const SInstance& instance) const
{
    const res::vector<SInstanceMaterial>& bound = instance.BoundMaterials;
    // The count is widened to 64 bits before the multiplication, so a huge count cannot wrap round
    // to a small size that passes the range test.
    if (File &&
        liesInFile(File->getFile(), bound.data(), std::uint64_t(bound.size()) * sizeof(SInstanceMaterial)))
        return true;
    os::Printer::logf(ELL_ERROR, "Bound materials of [%s] in file [%s] skipped: list outside the file",
                      instance.URL.c_str() ? instance.URL.c_str() : "", getFileName() ? getFileName() : "");
    return false;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(video::IVideoDriver* driver,
                                                                  SController* controller,
                                                                  CRootSceneNode* root) const
{
    if (!controller)
        return nullptr;
    // Compares record addresses. If A is built from B and B from A, the stack holds A and B when A
    // is asked for again, and that inner request gets null.
    if (std::find(t_building.begin(), t_building.end(), controller) != t_building.end())
    {
        os::Printer::logf(ELL_ERROR, "Controller [%s] in file [%s] not built: it is its own source",
                          res::text(controller->Id), getFileName() ? getFileName() : "");
        return nullptr;
    }
    // With 32 controllers already in progress the next nested one is refused; the outer ones carry
    // on with a null source.
    if (t_building.size() >= MaxNestedControllers)
    {
        os::Printer::logf(ELL_ERROR, "Controller [%s] in file [%s] not built: sources nested too deeply",
                          res::text(controller->Id), getFileName() ? getFileName() : "");
        return nullptr;
    }
    // Pushed only after both checks, since a controller entered earlier would find itself and be
    // taken for a cycle. It stays on the stack until the skin or morph below is complete.
    const SBuildingScope building(controller);
    switch (controller->Kind)
    {
    case SController::EK_SKIN:
        return constructSkin(driver, controller, root);
    case SController::EK_MORPH:
        return constructMorph(driver, controller, root);
    default:
        return nullptr;
    }
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(video::IVideoDriver* driver, int index,
                                                                  CRootSceneNode* root) const
{
    return constructController(driver, getController(index), root);
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(video::IVideoDriver* driver, const char* id,
                                                                  CRootSceneNode* root) const
{
    return constructController(driver, getController(id), root);
}

// Works in three steps: set the materials without attribute maps, initialise the mesh, then create
// a map for each material the mesh holds and set the pair again.
boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(video::IVideoDriver* driver,
                                                                  SInstance* instance, CRootSceneNode* root,
                                                                  bool initFlag) const
{
    if (!instance)
        return nullptr;
    const boost::intrusive_ptr<IMesh> mesh =
        constructController(driver, getController(urlId(instance->URL)), root);
    if (!mesh)
        return nullptr;
    // Every binding goes through the root, also one past the mesh's buffers (whose material the
    // mesh does not take).
    const std::uint32_t count = holdsBoundMaterials(*instance) ? instance->BoundMaterials.size() : 0;
    for (std::uint32_t k = 0; k < count; ++k)
    {
        SMaterial* record = getBoundMaterial(instance->BoundMaterials[k]);
        boost::intrusive_ptr<video::CMaterial> material;
        // With a root the material is obtained through it; without one it is constructed directly.
        // A binding with no record sets a null material.
        if (record)
            material = root ? root->getMaterial(record, driver) : constructMaterial(driver, record, nullptr);
        mesh->setMaterial(k, material, nullptr);
    }
    mesh->init(driver, initFlag);
    for (std::uint32_t k = 0; k < count; ++k)
    {
        // Read back from the mesh instead of being kept from the first loop, so the map is made
        // for what the mesh really holds. A null material gets a null map.
        const boost::intrusive_ptr<video::CMaterial> material = mesh->getMaterial(k);
        const boost::intrusive_ptr<video::CMaterialVertexAttributeMap> map =
            material && Factory ? Factory->createMaterialVertexAttributeMap(
                                      *this, &instance->BoundMaterials[k], mesh, material, k, false)
                                : nullptr;
        mesh->setMaterial(k, material, map);
    }
    return mesh;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructModularSkin(SInstanceModularSkin* instance,
                                                                   CRootSceneNode* root) const
{
    return instance && Factory ? Factory->createModularSkin(*this, instance, root) : nullptr;
}

// Without a factory the result is null; the default factory is not used as a fallback here, nor
// for morphs, modular skins or coronas.
boost::intrusive_ptr<IMesh> CColladaDatabase::constructSkin(video::IVideoDriver* driver,
                                                            SController* controller,
                                                            CRootSceneNode* root) const
{
    if (!controller || !Factory)
        return nullptr;
    boost::intrusive_ptr<IMesh> mesh = Factory->createSkin(*this, driver, controller, root);
    // The cast gives null when the factory failed or returned another mesh class, so attachSkin
    // can be called with null. The mesh itself is returned either way.
    if (root)
        root->attachSkin(dynamic_cast<CSkinnedMesh*>(mesh.get()));
    return mesh;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructMorph(video::IVideoDriver* driver,
                                                             SController* controller,
                                                             CRootSceneNode* root) const
{
    if (!controller || !Factory)
        return nullptr;
    boost::intrusive_ptr<IMesh> mesh = Factory->createMorph(*this, driver, controller, root);
    // As with skins, the root may receive null here if the mesh is not a CMorphingMesh.
    if (root)
        root->addMorphingMesh(dynamic_cast<CMorphingMesh*>(mesh.get()));
    return mesh;
}

CCoronasSceneNode* CColladaDatabase::constructCoronas(SCoronas* coronas, video::IVideoDriver* driver,
                                                      CRootSceneNode* root) const
{
    return coronas && Factory ? Factory->createCoronas(*this, driver, coronas, root) : nullptr;
}

CCoronasSceneNode* CColladaDatabase::constructCoronas(const char* id, video::IVideoDriver* driver,
                                                      CRootSceneNode* root) const
{
    return constructCoronas(getCoronas(id), driver, root);
}

// Material problems never discard the node: a rejected list returns it as built, and a binding
// that cannot be resolved is passed over.
CCoronasSceneNode* CColladaDatabase::constructCoronas(SInstance* instance, video::IVideoDriver* driver,
                                                      CRootSceneNode* root) const
{
    if (!instance)
        return nullptr;
    CCoronasSceneNode* node = constructCoronas(getCoronas(urlId(instance->URL)), driver, root);
    if (!node || !holdsBoundMaterials(*instance))
        return node;
    // Materials come from the root the node reports, which is not necessarily the argument; if it
    // reports none, no binding is applied.
    CRootSceneNode* nodeRoot = node->getRoot();
    for (SInstanceMaterial& bound : instance->BoundMaterials)
    {
        SMaterial* record = getMaterial(static_cast<int>(bound.MaterialIndex));
        if (!nodeRoot || !record)
            continue;
        if (const boost::intrusive_ptr<video::CMaterial> material = nodeRoot->getMaterial(record, driver))
            node->setMaterial(material);
    }
    return node;
}

} // namespace collada
} // namespace vitrel
