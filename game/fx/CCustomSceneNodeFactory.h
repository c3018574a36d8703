#pragma once

#include "engine/scene/CDefaultSceneNodeFactory.h"

namespace vitrel
{
namespace scene
{

/// The node factory the game's scene manager registers for itself. It makes the default factory's
/// kinds, unchanged; the game's own nodes are made by the code that uses them.
class CCustomSceneNodeFactory : public CDefaultSceneNodeFactory
{
public:
    CCustomSceneNodeFactory(CSceneManager* manager, gui::ICursorControl* cursorControl,
                            const boost::intrusive_ptr<io::IFileSystem>& fileSystem);
    ~CCustomSceneNodeFactory() override;

    using CDefaultSceneNodeFactory::addSceneNode;
    /// The default factory's node for `type`, made as it makes it.
    ISceneNode* addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent) override;
};

} // namespace scene
} // namespace vitrel
