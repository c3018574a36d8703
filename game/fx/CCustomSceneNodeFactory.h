#pragma once

#include "engine/scene/CDefaultSceneNodeFactory.h"

namespace vitrel
{
namespace scene
{

/// The node factory the game's scene manager registers for itself: the default factory's kinds,
/// created unchanged.
class CCustomSceneNodeFactory : public CDefaultSceneNodeFactory
{
public:
    CCustomSceneNodeFactory(CSceneManager* manager, gui::ICursorControl* cursorControl,
                            const boost::intrusive_ptr<io::IFileSystem>& fileSystem);
    ~CCustomSceneNodeFactory() override;

    using CDefaultSceneNodeFactory::addSceneNode;
    ISceneNode* addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent) override;
};

} // namespace scene
} // namespace vitrel
