#include "engine/scene/CSceneCollisionManager.h"

#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <cmath>

namespace vitrel
{
namespace scene
{

namespace
{

/// half + offset as a 32-bit integer. A point close to the camera's plane (W near 0) gives offsets far
/// outside the integer range, and a non-finite point none at all: those saturate, and NaN lands off
/// screen, rather than overflowing the conversion or the sum.
int screenCoordinate(int half, float offset)
{
    if (std::isnan(offset))
        return -10000;
    const double sum = static_cast<double>(half) + static_cast<double>(offset);
    if (sum >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (sum <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(sum);
}

} // namespace

CSceneCollisionManager::CSceneCollisionManager(CSceneManager* manager, video::IVideoDriver* driver)
    : IReferenceCounted(1), m_sceneManager(manager), m_driver(driver)
{
    if (m_driver)
        m_driver->grab();
}

CSceneCollisionManager::~CSceneCollisionManager()
{
    if (m_driver)
        m_driver->drop();
}

core::position2d<int>
CSceneCollisionManager::getScreenCoordinatesFrom3DPosition(const core::vector3d<float>& position,
                                                           ICameraSceneNode* camera)
{
    if (!m_sceneManager || !m_driver)
        return core::position2d<int>(-1000, -1000);
    if (!camera)
        camera = m_sceneManager->getActiveCamera();
    if (!camera)
        return core::position2d<int>(-1000, -1000);

    core::rect<int> viewport(0, 0, 0, 0);
    if (const video::IRenderTarget* target = m_driver->getCurrentRenderTarget())
        viewport = target->getViewport();
    const int halfWidth = (viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X) / 2;
    const int halfHeight = (viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y) / 2;

    const core::CMatrix4<float> transform = camera->getProjectionMatrix() * camera->getViewMatrix();
    const float x = position.X, y = position.Y, z = position.Z;
    const float X = transform[0] * x + transform[4] * y + transform[8] * z + transform[12];
    const float Y = transform[1] * x + transform[5] * y + transform[9] * z + transform[13];
    const float W = transform[3] * x + transform[7] * y + transform[11] * z + transform[15];
    if (W < 0.0f)
        return core::position2d<int>(-10000, -10000);
    const float divisor = W == 0.0f ? 1.0f : 1.0f / W;
    const float fx = static_cast<float>(halfWidth);
    const float fy = static_cast<float>(halfHeight);
    return core::position2d<int>(screenCoordinate(halfWidth, std::floor(X * divisor * fx + 0.5f)),
                                 screenCoordinate(halfHeight, -std::floor(Y * divisor * fy + 0.5f)));
}

} // namespace scene
} // namespace vitrel
