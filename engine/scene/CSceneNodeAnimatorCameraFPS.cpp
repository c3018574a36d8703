/*
 * Turns cursor and key input into the motion of a first-person camera. Events only update a stored
 * cursor position and a set of held-key flags; the camera itself changes in the animation call,
 * which reads both. No view angles are kept between calls: yaw and pitch are worked out again from
 * the camera's target, changed, and written back as a new target, so a target set from elsewhere
 * is taken up. The move speed is held per millisecond to match the animation clock.
 */
#include "engine/scene/CSceneNodeAnimatorCameraFPS.h"

#include "engine/core/ICursorControl.h"
#include "engine/core/SEvent.h"
#include "engine/core/matrix4.h"
#include "engine/core/wrapDegrees.h"
#include "engine/scene/ICameraSceneNode.h"

#include <cmath>

namespace vitrel
{
namespace scene
{

namespace
{

/// The arrow keys forward, back, left and right, and J for the jump.
const SKeyMap DefaultKeyMap[] = {{0, 38}, {1, 40}, {2, 37}, {3, 39}, {4, 74}};

/// Actions a key map can drive.
constexpr int ActionCount = 5;

} // namespace

CSceneNodeAnimatorCameraFPS::CSceneNodeAnimatorCameraFPS(gui::ICursorControl* cursorControl,
                                                         float rotateSpeed, float moveSpeed, float jumpSpeed,
                                                         const SKeyMap* keyMapArray, std::uint32_t keyMapSize,
                                                         bool noVerticalMovement)
    : m_cursorControl(cursorControl), m_moveSpeed(moveSpeed * 0.001f), m_rotateSpeed(rotateSpeed),
      m_jumpSpeed(jumpSpeed), m_noVerticalMovement(noVerticalMovement), m_constructionKeyMap(keyMapArray),
      m_constructionKeyMapSize(keyMapSize)
{
    if (m_cursorControl)
        m_cursorControl->grab();
    if (keyMapArray && keyMapSize != 0)
        setKeyMap(keyMapArray, keyMapSize);
    else
        setKeyMap(DefaultKeyMap, sizeof(DefaultKeyMap) / sizeof(DefaultKeyMap[0]));
}

CSceneNodeAnimatorCameraFPS::~CSceneNodeAnimatorCameraFPS()
{
    if (m_cursorControl)
        m_cursorControl->drop();
}

// Replaces the whole map, so a null or empty one leaves no key bound; the fallback to the default
// keys is in the constructor. Swapping with an empty vector also gives up the old storage.
void CSceneNodeAnimatorCameraFPS::setKeyMap(const SKeyMap* map, std::uint32_t count)
{
    std::vector<SCamKeyMap>().swap(m_keyMap);
    if (!map)
        return;
    // Only actions 0 to 4 get in, which keeps the later index into the held-key flags in range.
    for (std::uint32_t i = 0; i < count; ++i)
        if (map[i].Action >= 0 && map[i].Action < ActionCount)
            m_keyMap.push_back(SCamKeyMap{map[i].Action, map[i].KeyCode});
}

void CSceneNodeAnimatorCameraFPS::allKeysUp()
{
    for (bool& key : m_cursorKeys)
        key = false;
}

bool CSceneNodeAnimatorCameraFPS::onEvent(const SEvent& event)
{
    switch (event.EventType)
    {
    case EET_MOUSE_INPUT_EVENT:
        if (event.MouseInput.Event != EMIE_MOUSE_MOVED)
            return false;
        // The position is only stored here; the next animation call turns it into rotation. On the
        // reference screen pixel (480, 120) becomes (0.75, 0.25).
        if (m_cursorControl)
            m_cursorPos = m_cursorControl->getRelativePosition();
        else
        {
            // Without a cursor control the pixels are taken on a 640 × 480 reference screen.
            m_cursorPos.X = 0.5f + static_cast<float>(event.MouseInput.X - 320) * 0.0015625f;
            m_cursorPos.Y = 0.5f + static_cast<float>(event.MouseInput.Y - 240) * 0.0020833334f;
        }
        return true;
    case EET_KEY_INPUT_EVENT:
        // The first entry with the key code wins, so a code listed twice drives just its earlier
        // action.
        for (const SCamKeyMap& entry : m_keyMap)
            if (entry.keycode == event.KeyInput.Key)
            {
                m_cursorKeys[entry.action] = event.KeyInput.PressedDown;
                return true;
            }
        return false;
    default:
        return false;
    }
}

void CSceneNodeAnimatorCameraFPS::animateNode(ISceneNode* node, unsigned int timeMs)
{
    if (!node || node->getType() != ESNT_CAMERA)
        return;
    auto* camera = static_cast<ICameraSceneNode*>(node);

    // The first call takes its own time as the previous one, which makes the step zero, and with a
    // cursor control the cursor's present place as the centre, so the camera does not leap or
    // turn.
    if (m_firstUpdate)
    {
        if (m_cursorControl)
        {
            m_centerCursor = m_cursorControl->getRelativePosition();
            m_cursorPos = m_centerCursor;
        }
        m_lastAnimationTime = timeMs;
        m_firstUpdate = false;
    }

    // Unsigned subtraction keeps the difference right when the millisecond counter wraps round to
    // zero.
    const float timeDiff = static_cast<float>(timeMs - m_lastAnimationTime);
    m_lastAnimationTime = timeMs;

    core::vector3d<float> pos = camera->getPosition();
    const core::vector3d<float> view = camera->getTarget() - camera->getAbsolutePosition();
    float yaw = static_cast<float>(std::atan2(static_cast<double>(view.X), static_cast<double>(view.Z)) *
                                   core::RADTODEG64);
    // A level view gives 90 − 90 = 0 and looking down is positive; looking up by 10 degrees gives
    // −10, which wraps to 350.
    float pitch =
        static_cast<float>(std::atan2(std::sqrt(static_cast<double>(view.X * view.X + view.Z * view.Z)),
                                      static_cast<double>(view.Y)) *
                               core::RADTODEG64 -
                           90.0);
    yaw = core::wrapDegreesUnsigned(yaw);
    pitch = core::wrapDegreesUnsigned(pitch);

    // Without a cursor control the view goes on turning for as long as the stored position is off
    // the middle.
    const bool turn =
        !m_cursorControl || m_cursorPos.X != m_centerCursor.X || m_cursorPos.Y != m_centerCursor.Y;
    if (turn)
    {
        pitch += (m_cursorPos.Y - 0.5f) * m_rotateSpeed;
        // Short of straight up (360 − m) and straight down (m).
        const float m = m_maxVerticalAngle;
        // With m at 88 a pitch of 100 becomes 88 and one of 200 becomes 272: the split at 2m
        // decides which limit an angle outside the range is sent to.
        if (pitch > 2.0f * m && pitch < 360.0f - m)
            pitch = 360.0f - m;
        else if (pitch > m && pitch < 360.0f - m)
            pitch = m;
        yaw += (0.5f - m_cursorPos.X) * m_rotateSpeed;
        if (m_cursorControl)
        {
            // The position is read back after centring because the test above compares with what
            // the control reports, which need not be exactly 0.5.
            m_cursorControl->setPosition(0.5f, 0.5f);
            m_centerCursor = m_cursorControl->getRelativePosition();
            m_cursorPos = m_centerCursor;
        }
        else
            m_centerCursor = m_cursorPos;
    }

    core::CMatrix4<float> rotation;
    rotation.setRotationDegrees(core::vector3d<float>(pitch, yaw, 0.0f));
    core::vector3d<float> look(0.0f, 0.0f, 100.0f);
    rotation.transformVect(look);

    core::vector3d<float> move = look;
    if (m_noVerticalMovement)
    {
        // Turned by the yaw alone, so looking up or down neither lifts the walk nor slows it.
        core::CMatrix4<float> turnOnly;
        turnOnly.setRotationDegrees(core::vector3d<float>(0.0f, yaw, 0.0f));
        move.set(0.0f, 0.0f, 100.0f);
        turnOnly.transformVect(move);
    }
    move.normalize();

    // Milliseconds times units per millisecond: a speed given as 500 is held as 0.5, so a 16 ms
    // frame moves 8 units.
    const float step = timeDiff * m_moveSpeed;
    if (m_cursorKeys[0])
        pos += move * step;
    if (m_cursorKeys[1])
        pos -= move * step;

    const core::vector3d<float>& up = camera->getUpVector();
    // With up (0, 1, 0) and look (0, 0, 100) this is (100, 0, 0), so action 2 moves along +X and
    // action 3 along −X.
    core::vector3d<float> strafe = up.crossProduct(look);
    if (m_noVerticalMovement)
        strafe.Y = 0.0f;
    strafe.normalize();
    if (m_cursorKeys[2])
        pos += strafe * step;
    if (m_cursorKeys[3])
        pos -= strafe * step;
    if (m_cursorKeys[4])
        pos += up * (m_jumpSpeed * timeDiff);

    camera->setPosition(pos);
    // The target stays 100 units from the new position in the view direction, where the next call
    // reads the angles back.
    camera->setTarget(pos + look);
}

ISceneNodeAnimator* CSceneNodeAnimatorCameraFPS::createClone()
{
    // The constructor multiplies the move speed by 0.001, so it is scaled back up here.
    return new CSceneNodeAnimatorCameraFPS(m_cursorControl, m_rotateSpeed, m_moveSpeed * 1000.0f, m_jumpSpeed,
                                           m_constructionKeyMap, m_constructionKeyMapSize,
                                           m_noVerticalMovement);
}

} // namespace scene
} // namespace vitrel
