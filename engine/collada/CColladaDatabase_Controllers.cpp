#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CCoronasSceneNode.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/SCollada.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"

namespace vitrel
{
namespace collada
{

namespace
{

const char* urlId(const res::String& url)
{
    const char* text = url.c_str();
    return text && *text ? text + 1 : "";
}

} // namespace

bool CColladaDatabase::holdsBoundMaterials(const SInstance& instance) const
{
    const res::vector<SInstanceMaterial>& bound = instance.BoundMaterials;
    if (File &&
        liesInFile(File->getFile(), bound.data(), std::uint64_t(bound.size()) * sizeof(SInstanceMaterial)))
        return true;
    os::Printer::logf(ELL_ERROR, "Bound materials of [%s] in file [%s] skipped: list outside the file",
                      instance.URL.c_str() ? instance.URL.c_str() : "", getFileName() ? getFileName() : "");
    return false;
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

CCoronasSceneNode* CColladaDatabase::constructCoronas(SInstance* instance, video::IVideoDriver* driver,
                                                      CRootSceneNode* root) const
{
    if (!instance)
        return nullptr;
    CCoronasSceneNode* node = constructCoronas(getCoronas(urlId(instance->URL)), driver, root);
    if (!node || !holdsBoundMaterials(*instance))
        return node;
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
