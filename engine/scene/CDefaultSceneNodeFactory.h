#pragma once

#include "engine/core/vitrelString.h"
#include "engine/scene/ISceneNodeFactory.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace vitrel
{
namespace io
{
class IFileSystem;
}
namespace gui
{
class ICursorControl;
}
namespace scene
{

class CSceneManager;

/// Makes the engine's built-in node kinds from a type code or name with fixed default arguments
/// and attaches them to a parent. The scene manager registers one in its constructor; a game-side
/// factory may derive from it. Kinds whose classes the engine does not have create nothing and say
/// so in the log (see `unbuiltNodeKind`).
class CDefaultSceneNodeFactory : public ISceneNodeFactory
{
public:
    /// One listed kind.
    struct SSceneNodeTypePair
    {
        E_SCENE_NODE_TYPE Type;
        core::stringc TypeName;
    };

    /// Keeps the manager and cursor control unowned and holds a reference on the file system.
    CDefaultSceneNodeFactory(CSceneManager* manager, gui::ICursorControl* cursorControl,
                             const boost::intrusive_ptr<io::IFileSystem>& fileSystem);
    ~CDefaultSceneNodeFactory() override;

    /// Every node is made with id -1; cameras become the manager's active camera even without a
    /// parent. "shdw" is listed but makes nothing, as does any unlisted code.
    ISceneNode* addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent) override;
    /// Looks the name up as `getTypeFromName` does and makes that kind.
    ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent) override;
    unsigned int getCreatableSceneNodeTypeCount() const override;
    E_SCENE_NODE_TYPE getCreateableSceneNodeType(unsigned int index) const override;
    const char* getCreateableSceneNodeTypeName(unsigned int index) const override;
    const char* getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const override;

    /// The code of the first listed kind named exactly `name` (case-sensitive); `ESNT_UNKNOWN` when
    /// none.
    E_SCENE_NODE_TYPE getTypeFromName(const char* name) const;

private:
    std::vector<SSceneNodeTypePair> m_types;
    CSceneManager* m_manager;
    gui::ICursorControl* m_cursorControl;
    boost::intrusive_ptr<io::IFileSystem> m_fileSystem;
};

} // namespace scene
} // namespace vitrel
