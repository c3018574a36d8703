/*
 * Builds meshes from geometry records and binds materials to them. The overloads taking an index
 * or an id look the record up and go through the overload taking a record, while the one taking a
 * file name opens that other file and builds from there. The overload for an instance picks
 * between the two by whether the instance names an external file, then gives each mesh slot its
 * material. Materials come from the root when there is one, so that instances under the same root
 * can share them.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/IMesh.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/SGeometry.h"
#include "engine/collada/SMaterial.h"
#include "engine/collada/SNode.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"

namespace vitrel
{
namespace collada
{

namespace
{

/// The id a URL names: the URL without its first character ('#').
const char* urlId(const res::String& url)
{
    const char* text = url.c_str();
    return text && *text ? text + 1 : "";
}

/// The root's shared material for `record`.
boost::intrusive_ptr<video::CMaterial> getSharedMaterial(const CColladaDatabase& database, SMaterial* record,
                                                         video::IVideoDriver* driver, CRootSceneNode* root)
{
    if (!record)
        return nullptr;
    // Without a root to share it, the binding gets a material of its own.
    return root ? root->getMaterial(record, driver) : database.constructMaterial(driver, record, nullptr);
}

} // namespace

SMaterial* CColladaDatabase::getBoundMaterial(const SInstanceMaterial& bound) const
{
    // An external material is found by file and id, a local one by its index in this file's
    // library. Either way the result is null when there is no such record.
    if (bound.ExternalFile)
        return getMaterial(bound.ExternalFile.c_str(), urlId(bound.MaterialURL));
    return getMaterial(static_cast<int>(bound.MaterialIndex));
}

void CColladaDatabase::bindMaterials(video::IVideoDriver* driver, SInstance& instance,
                                     const boost::intrusive_ptr<IMesh>& mesh, CRootSceneNode* root) const
{
    const res::vector<SInstanceMaterial>& bound = instance.BoundMaterials;
    // The check comes before the first entry is read. When it fails, the mesh keeps the materials
    // it was built with.
    if (!holdsBoundMaterials(instance))
        return;
    for (std::uint32_t k = 0; k < bound.size(); ++k)
    {
        // The position in the list is also the slot in the mesh, so entry 2 sets slot 2. An entry
        // whose material is not found still uses up its slot, which is then set to null, and later
        // entries do not shift.
        const boost::intrusive_ptr<video::CMaterial> material =
            getSharedMaterial(*this, getBoundMaterial(bound[k]), driver, root);
        const boost::intrusive_ptr<video::CMaterialVertexAttributeMap> map =
            material && Factory
                ? Factory->createMaterialVertexAttributeMap(*this, &bound[k], mesh, material, k, false)
                : nullptr;
        mesh->setMaterial(k, material, map);
    }
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver,
                                                                SGeometry* geometry) const
{
    // A record marked as external is refused here. The instance overload reaches such geometry
    // through its file name instead.
    if (!geometry || geometry->External != 0 || !Factory)
        return nullptr;
    return Factory->createGeometry(*this, driver, geometry);
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver, int index) const
{
    return constructGeometry(driver, getGeometry(index));
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver,
                                                                const char* id) const
{
    return constructGeometry(driver, getGeometry(id));
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver, const char* file,
                                                                const char* id) const
{
    CResFile* other = File && CResFileManager::Inst ? CResFileManager::Inst->get(File, file, true) : nullptr;
    if (!other)
    {
        os::Printer::logf(ELL_ERROR, "File not found: %s", file ? file : "");
        return nullptr;
    }
    // Declared outside the inner block so that the mesh outlives the temporary database it is
    // built from.
    boost::intrusive_ptr<IMesh> mesh;
    {
        // Declared before the handle and therefore destroyed after it: auto-unload stays off for
        // as long as the handle is in use.
        SScopedAutoUnloadOff autoUnloadOff(*CResFileManager::Inst);
        const CColladaDatabase handle(other, Factory);
        SGeometry* geometry = handle.getGeometry(id);
        // The factory gets the handle and not this database, because the record belongs to the
        // other file.
        if (geometry && geometry->External == 0 && Factory)
            mesh = Factory->createGeometry(handle, driver, geometry);
        if (!mesh)
            os::Printer::logf(ELL_ERROR, "Geometry not found: %s %s", file ? file : "", id ? id : "");
    }
    return mesh;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver,
                                                                SInstance* instance,
                                                                CRootSceneNode* root) const
{
    if (!instance)
        return nullptr;
    boost::intrusive_ptr<IMesh> mesh;
    if (instance->ExternalFile)
        mesh = constructGeometry(driver, instance->ExternalFile.c_str(), urlId(instance->URL));
    else
        mesh = constructGeometry(driver, getGeometry(urlId(instance->URL)));
    // Binding uses this database even for an external mesh, since the instance and its material
    // indices belong to this file.
    if (mesh)
        bindMaterials(driver, *instance, mesh, root);
    return mesh;
}

} // namespace collada
} // namespace vitrel
