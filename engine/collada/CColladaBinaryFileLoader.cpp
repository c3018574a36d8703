/*
 * Plugs collada files into the scene manager's mesh loading, with the scene itself delivered as a
 * side effect. The file goes through the shared cache, a temporary database handle builds the root
 * node and its animator from it, and the finished tree is attached to the manager's root. Callers
 * get null on success as well as on failure, so the return value tells them nothing.
 */
#include "engine/collada/CColladaBinaryFileLoader.h"

#include "engine/collada/CSceneNodeAnimator.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CSceneManager.h"

#include <cstring>

namespace vitrel
{
namespace scene
{

CColladaBinaryFileLoader::CColladaBinaryFileLoader(CSceneManager* manager,
                                                   const boost::intrusive_ptr<io::IFileSystem>& fileSystem)
    : m_manager(manager), m_fileSystem(fileSystem)
{
}

CColladaBinaryFileLoader::~CColladaBinaryFileLoader() = default;

bool CColladaBinaryFileLoader::isALoadableFileExtension(const char* lowerCaseName) const
{
    // The comparison is case-sensitive, so the caller has to lower the name first; "a.vdae.bak"
    // matches too.
    return lowerCaseName && std::strstr(lowerCaseName, ".vdae") != nullptr;
}

IAnimatedMesh* CColladaBinaryFileLoader::createMesh(io::IReadFile* file)
{
    collada::CResFileManager* cache = collada::CResFileManager::Inst;
    collada::CResFile* resFile = cache ? cache->load(file, false, nullptr, false) : nullptr;
    if (!resFile || !m_manager)
        return nullptr;
    // Auto-unload stays as it is: releasing the handle unloads the file when nothing built from
    // it keeps one.
    const collada::CColladaDatabase database(resFile, &collada::CColladaDatabase::DefaultFactory);
    if (collada::CRootSceneNode* root = database.constructScene(m_manager->getVideoDriver()))
    {
        if (collada::CSceneNodeAnimator* animator = database.constructAnimator())
        {
            root->addAnimator(animator);
            // addAnimator and addChild take their own references, so the creator's reference is
            // given up after each call.
            animator->drop();
        }
        m_manager->getRootSceneNode()->addChild(root);
        root->drop();
    }
    return nullptr;
}

ISceneNode* CColladaBinaryFileLoader::createScene(io::IReadFile*)
{
    return nullptr;
}

} // namespace scene
} // namespace vitrel
