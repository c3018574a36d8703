/*
 * Passes each node request on to the default factory with its arguments unchanged, and adds no
 * state of its own.
 */
#include "game/fx/CCustomSceneNodeFactory.h"

#include "engine/io/IFileSystem.h"

namespace vitrel
{
namespace scene
{

CCustomSceneNodeFactory::CCustomSceneNodeFactory(CSceneManager* manager, gui::ICursorControl* cursorControl,
                                                 const boost::intrusive_ptr<io::IFileSystem>& fileSystem)
    : CDefaultSceneNodeFactory(manager, cursorControl, fileSystem)
{
}

CCustomSceneNodeFactory::~CCustomSceneNodeFactory() = default;

ISceneNode* CCustomSceneNodeFactory::addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent)
{
    // The base class must be named here; an unqualified call would enter this override again
    // without end.
    return CDefaultSceneNodeFactory::addSceneNode(type, parent);
}

} // namespace scene
} // namespace vitrel
