/*
 * Drives a camera that circles a target, from mouse input. Events only record which keys are held
 * and where the mouse is; the animation call compares that with its gesture flags to start,
 * continue or finish a zoom, pan or orbit. While a gesture runs, its effect is worked out afresh
 * from the start point and the committed values, which change only on release. The camera is then
 * placed from two angles, a distance and a target, not from its own position.
 */
#include "engine/scene/CSceneNodeAnimatorCameraMaya.h"

#include "engine/core/ICursorControl.h"
#include "engine/core/SEvent.h"
#include "engine/core/vitrelMath.h"
#include "engine/scene/ICameraSceneNode.h"

#include <cmath>

namespace vitrel
{
namespace scene
{

CSceneNodeAnimatorCameraMaya::CSceneNodeAnimatorCameraMaya(gui::ICursorControl* cursor, float rotateSpeed,
                                                           float zoomSpeed, float translationSpeed)
    : m_cursorControl(cursor), m_zoomSpeed(zoomSpeed), m_rotateSpeed(rotateSpeed),
      m_translateSpeed(translationSpeed)
{
    if (m_cursorControl)
    {
        m_cursorControl->grab();
        m_mousePos = m_cursorControl->getRelativePosition();
    }
}

CSceneNodeAnimatorCameraMaya::~CSceneNodeAnimatorCameraMaya()
{
    if (m_cursorControl)
        m_cursorControl->drop();
}

// Records state and leaves the camera alone, so a press and release that both arrive between two
// animation calls start no gesture. Slot 0 is the left button, 1 the middle and 2 the right.
bool CSceneNodeAnimatorCameraMaya::onEvent(const SEvent& event)
{
    if (event.EventType != EET_MOUSE_INPUT_EVENT)
        return false;
    switch (static_cast<int>(event.MouseInput.Event))
    {
    case EMIE_LMOUSE_PRESSED_DOWN:
        m_mouseKeys[0] = true;
        break;
    case EMIE_RMOUSE_PRESSED_DOWN:
        m_mouseKeys[2] = true;
        break;
    case EMIE_MMOUSE_PRESSED_DOWN:
        m_mouseKeys[1] = true;
        break;
    case EMIE_LMOUSE_LEFT_UP:
        m_mouseKeys[0] = false;
        break;
    case EMIE_RMOUSE_LEFT_UP:
        m_mouseKeys[2] = false;
        break;
    case EMIE_MMOUSE_LEFT_UP:
        m_mouseKeys[1] = false;
        break;
    case EMIE_MOUSE_MOVED:
        // The position is the cursor control's; without one there is nothing to read.
        if (!m_cursorControl)
            return false;
        m_mousePos = m_cursorControl->getRelativePosition();
        break;
    case EMIE_MOUSE_WHEEL:
    case EMIE_COUNT:
        return false;
    // Other mouse events return true although they change nothing.
    default:
        break;
    }
    return true;
}

bool CSceneNodeAnimatorCameraMaya::isMouseKeyDown(int key) const
{
    return key >= 0 && key < 3 && m_mouseKeys[key];
}

void CSceneNodeAnimatorCameraMaya::allKeysUp()
{
    for (bool& key : m_mouseKeys)
        key = false;
}

void CSceneNodeAnimatorCameraMaya::animateNode(ISceneNode* node, unsigned int)
{
    if (!node || node->getType() != ESNT_CAMERA)
        return;
    auto* camera = static_cast<ICameraSceneNode*>(node);

    // A new camera: its target is where the orbit starts.
    if (node != m_oldCamera)
    {
        // The angles and the distance carry over from the camera before; the new camera's own
        // position is not read.
        m_oldTarget = camera->getTarget();
        m_oldCamera = node;
    }

    // Serves the pan axes below only. The placement starts from m_oldTarget, so a target set from
    // outside on the same camera is replaced in this call.
    m_target = camera->getTarget();
    float nRotX = m_rotX;
    float nRotY = m_rotY;
    float nZoom = m_currentZoom;

    // Zoom.
    if (isMouseKeyDown(1) || (isMouseKeyDown(0) && isMouseKeyDown(2)))
    {
        // Zoom is settled before pan and orbit because both test m_zooming: with keys 0 and 2 held
        // together, neither of them may run.
        if (!m_zooming)
        {
            m_zooming = true;
            m_zoomStart = m_mousePos.X;
            nZoom = m_currentZoom;
        }
        else
        {
            // At distance 70 and speed 200, moving the mouse from 0.5 to 0.6 gives 70 − 20 = 50.
            nZoom = m_currentZoom + (m_zoomStart - m_mousePos.X) * m_zoomSpeed;
            if (nZoom < 0.1f)
                nZoom = 0.1f;
        }
    }
    else
    {
        if (m_zooming)
        {
            // The floor of 0.1 applies to the running gesture only. A drag that works out at −10
            // shows 0.1 while held and returns to the old distance on release.
            const float zoomed = m_currentZoom + (m_zoomStart - m_mousePos.X) * m_zoomSpeed;
            // Past the target the distance stays as it was.
            if (!(zoomed < 0.0f))
                m_currentZoom = zoomed;
            nZoom = m_currentZoom;
        }
        m_zooming = false;
    }

    // Translation, in the view's plane.
    core::vector3d<float> translate = m_oldTarget;
    const core::vector3d<float> up = camera->getUpVector();
    core::vector3d<float> tvectX = up.crossProduct(m_pos - m_target);
    // With both axes at unit length the pan depends on mouse travel and speed, not on distance: at
    // speed 1500 a move of 0.01 shifts the target by 15 units.
    tvectX.normalize();
    const SViewFrustum* frustum = camera->getViewFrustum();
    const core::vector3d<float> across =
        frustum->getFarCorner(SViewFrustum::VF_BOTTOM_PLANE, SViewFrustum::VF_LEFT_PLANE) -
        frustum->getFarCorner(SViewFrustum::VF_BOTTOM_PLANE, SViewFrustum::VF_RIGHT_PLANE);
    // Once the orbit has passed over the top, up.Y is negative and the reversed direction flips
    // the vertical pan axis with it.
    const core::vector3d<float> back = up.Y > 0.0f ? m_pos - m_target : m_target - m_pos;
    core::vector3d<float> tvectY = back.crossProduct(across);
    tvectY.normalize();

    if (isMouseKeyDown(2) && !m_zooming)
    {
        if (!m_translating)
        {
            m_translating = true;
            m_translateStart = m_mousePos;
        }
        else
            translate += (tvectX * (m_translateStart.X - m_mousePos.X) +
                          tvectY * (m_translateStart.Y - m_mousePos.Y)) *
                         m_translateSpeed;
    }
    else
    {
        if (m_translating)
        {
            // The last offset is added once more and then committed; without that the target would
            // spring back on release.
            translate += (tvectX * (m_translateStart.X - m_mousePos.X) +
                          tvectY * (m_translateStart.Y - m_mousePos.Y)) *
                         m_translateSpeed;
            m_oldTarget = translate;
        }
        m_translating = false;
    }

    // Orbit.
    if (isMouseKeyDown(0) && !m_zooming)
    {
        if (!m_rotating)
        {
            m_rotating = true;
            m_rotateStart = m_mousePos;
            nRotX = m_rotX;
            nRotY = m_rotY;
        }
        else
        {
            // At speed −1500 a mouse move from 0.5 to 0.56 turns by 90 degrees. The angles are not
            // limited, so the orbit can go over the top.
            nRotX += (m_rotateStart.X - m_mousePos.X) * m_rotateSpeed;
            nRotY += (m_rotateStart.Y - m_mousePos.Y) * m_rotateSpeed;
        }
    }
    else
    {
        if (m_rotating)
        {
            m_rotX += (m_rotateStart.X - m_mousePos.X) * m_rotateSpeed;
            m_rotY += (m_rotateStart.Y - m_mousePos.Y) * m_rotateSpeed;
            nRotX = m_rotX;
            nRotY = m_rotY;
        }
        m_rotating = false;
    }

    // Placement.
    m_target = translate;
    // Starts on +X at the zoom distance, is raised by nRotY and then swung round by nRotX. The
    // order matters, since updateAnimationState undoes the turns in reverse.
    m_pos.set(translate.X + nZoom, translate.Y, translate.Z);
    m_pos.rotateXYBy(nRotY, m_target);
    m_pos.rotateXZBy(nRotX, m_target);
    // Turned along with the position so that it stays at right angles to the line of view: with
    // nRotX 0 and nRotY 90 the camera is straight above the target and up is (−1, 0, 0).
    core::vector3d<float> newUp(0.0f, 1.0f, 0.0f);
    newUp.rotateXYBy(-nRotY);
    newUp.rotateXZBy(nRotX + 180.0f);

    camera->setPosition(m_pos);
    camera->setTarget(m_target);
    camera->setUpVector(newUp);
}

// An offset of (0, 0, −50) gives −90, stored as 270, then elevation 0 and distance 50. The
// elevation comes out between −90 and 90, so angles 0 and 120 come back as 180 and 60, the same
// place.
void CSceneNodeAnimatorCameraMaya::updateAnimationState()
{
    core::vector3d<float> offset = m_pos - m_target;
    // The direction of the horizontal offset, then the elevation once it is turned back onto +X:
    // the placement's two turns undone in reverse order.
    double rotX = std::atan2(static_cast<double>(offset.Z), static_cast<double>(offset.X)) * core::RADTODEG64;
    if (rotX < 0.0)
        rotX += 360.0;
    m_rotX = static_cast<float>(rotX);
    offset.rotateXZBy(-rotX);
    m_rotY = static_cast<float>(std::atan2(static_cast<double>(offset.Y), static_cast<double>(offset.X)) *
                                core::RADTODEG64);
    m_currentZoom = offset.getLength();
}

ISceneNodeAnimator* CSceneNodeAnimatorCameraMaya::createClone()
{
    // The clone takes the present speeds but starts with the default angles and distance.
    return new CSceneNodeAnimatorCameraMaya(m_cursorControl, m_rotateSpeed, m_zoomSpeed, m_translateSpeed);
}

} // namespace scene
} // namespace vitrel
