#pragma once

#include "engine/scene/IMeshLoader.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace io
{
class IFileSystem;
}
namespace scene
{

class CSceneManager;
class ISceneNode;

/// The scene manager's loader of ".vdae" names: it loads the file, builds its scene and hangs
/// it under the manager's root. It returns no mesh.
class CColladaBinaryFileLoader : public IMeshLoader
{
public:
    CColladaBinaryFileLoader(CSceneManager* manager, const boost::intrusive_ptr<io::IFileSystem>& fileSystem);
    ~CColladaBinaryFileLoader() override;

    /// True when ".vdae" occurs anywhere in the name.
    bool isALoadableFileExtension(const char* lowerCaseName) const override;
    /// Builds the file's scene under the manager's root; always null.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;
    /// Null.
    virtual ISceneNode* createScene(io::IReadFile* file);

private:
    CSceneManager* m_manager;
    boost::intrusive_ptr<io::IFileSystem> m_fileSystem;
};

} // namespace scene
} // namespace vitrel
