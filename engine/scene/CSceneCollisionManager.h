#pragma once

#include "engine/scene/ISceneCollisionManager.h"

namespace vitrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{

class CSceneManager;

/// The scene manager's collision manager. Starts with one reference, the manager's.
class CSceneCollisionManager : public ISceneCollisionManager
{
public:
    /// `manager` is not held (it owns this object); `driver` is grabbed.
    CSceneCollisionManager(CSceneManager* manager, video::IVideoDriver* driver);
    ~CSceneCollisionManager() override;

    core::position2d<int> getScreenCoordinatesFrom3DPosition(const core::vector3d<float>& position,
                                                             ICameraSceneNode* camera = nullptr) override;

private:
    CSceneManager* m_sceneManager;
    video::IVideoDriver* m_driver;
};

} // namespace scene
} // namespace vitrel
