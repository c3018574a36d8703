/*
 * Creates animators from a kind or a name, with default settings fixed in one switch. A kind's
 * numeric value is also its index in the name table, so listing, naming and lookup by name all
 * rest on that table keeping the enum's order. A name is first turned into a kind, and both ways
 * of asking end in the same switch. The factory keeps the cursor control alive for the camera
 * animators it makes.
 */
#include "engine/scene/CDefaultSceneNodeAnimatorFactory.h"

#include "engine/core/ICursorControl.h"
#include "engine/os/Timer.h"
#include "engine/scene/CSceneNodeAnimatorCameraFPS.h"
#include "engine/scene/CSceneNodeAnimatorCameraMaya.h"
#include "engine/scene/CSceneNodeAnimatorCollisionResponse.h"
#include "engine/scene/CSceneNodeAnimatorDelete.h"
#include "engine/scene/CSceneNodeAnimatorFlyCircle.h"
#include "engine/scene/CSceneNodeAnimatorFlyStraight.h"
#include "engine/scene/CSceneNodeAnimatorFollowSpline.h"
#include "engine/scene/CSceneNodeAnimatorRotation.h"
#include "engine/scene/CSceneNodeAnimatorTexture.h"
#include "engine/scene/ISceneNode.h"

#include <cstring>

namespace vitrel
{
namespace scene
{

namespace
{

/// The kinds' names in the order of their values.
const char* const AnimatorTypeNames[] = {"flyCircle",  "flyStraight", "followSpline",      "rotation",
                                         "texture",    "deletion",    "collisionResponse", "cameraFPS",
                                         "cameraMaya", nullptr};

// Counts the names without the closing null entry. A new kind needs its name in the table at its
// enum value, this count raised and a case in the switch.
constexpr unsigned int AnimatorTypeCount = 9;

} // namespace

CDefaultSceneNodeAnimatorFactory::CDefaultSceneNodeAnimatorFactory(CSceneManager* manager,
                                                                   gui::ICursorControl* cursorControl)
    : m_manager(manager), m_cursorControl(cursorControl)
{
    // The cursor control is optional; the reference taken here is given back in the destructor.
    if (m_cursorControl)
        m_cursorControl->grab();
}

CDefaultSceneNodeAnimatorFactory::~CDefaultSceneNodeAnimatorFactory()
{
    if (m_cursorControl)
        m_cursorControl->drop();
}

// Builds the animator and attaches it to the target when there is one. The creation reference is
// not dropped here even then, so the caller has to drop the returned animator. An unknown kind
// yields null and leaves the target untouched.
ISceneNodeAnimator* CDefaultSceneNodeAnimatorFactory::createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE type,
                                                                              ISceneNode* target)
{
    // Read once, so whichever animator is built counts from the moment of the request.
    const unsigned int now = os::Timer::getTime();
    ISceneNodeAnimator* animator = nullptr;
    switch (type)
    {
    case ESNAT_FLY_CIRCLE:
        animator = new CSceneNodeAnimatorFlyCircle(now, core::vector3d<float>(0.0f, 0.0f, 0.0f), 10.0f,
                                                   0.001f, core::vector3d<float>(0.0f, 1.0f, 0.0f));
        break;
    case ESNAT_FLY_STRAIGHT:
        animator = new CSceneNodeAnimatorFlyStraight(core::vector3d<float>(0.0f, 0.0f, 0.0f),
                                                     core::vector3d<float>(100.0f, 100.0f, 100.0f), 10000,
                                                     true, now);
        break;
    case ESNAT_FOLLOW_SPLINE:
    {
        // Two points make a minimal path. The first constructor argument is 0 here, not the
        // current time as with the neighbouring kinds.
        CSceneNodeAnimatorFollowSpline::PointArray points;
        points.push_back(core::vector3d<float>(0.0f, 0.0f, 0.0f));
        points.push_back(core::vector3d<float>(10.0f, 5.0f, 10.0f));
        animator = new CSceneNodeAnimatorFollowSpline(0, points, 1.0f, 0.5f);
        break;
    }
    case ESNAT_ROTATION:
        // 0.3 radians about X.
        animator = new CSceneNodeAnimatorRotation(now, core::quaternion(0.3f, 0.0f, 0.0f));
        break;
    case ESNAT_TEXTURE:
        // The texture list starts empty, as the factory has no textures to offer.
        animator = new CSceneNodeAnimatorTexture(CSceneNodeAnimatorTexture::TextureArray(), 250, true, now);
        break;
    case ESNAT_DELETION:
        // Due 5000 timer units after the request.
        animator = new CSceneNodeAnimatorDelete(m_manager, now + 5000);
        break;
    case ESNAT_COLLISION_RESPONSE:
        // The target is also handed to the constructor, in addition to the addAnimator call below,
        // and may be null.
        animator = new CSceneNodeAnimatorCollisionResponse(
            m_manager, nullptr, target, core::vector3d<float>(30.0f, 60.0f, 30.0f),
            core::vector3d<float>(0.0f, -100.0f, 0.0f), core::vector3d<float>(0.0f, 0.0f, 0.0f), 0.0005f);
        break;
    case ESNAT_CAMERA_FPS:
        // Both camera animators get the factory's cursor control, which may be null, and the same
        // settings as those CDefaultSceneNodeFactory gives its cameras.
        animator = new CSceneNodeAnimatorCameraFPS(m_cursorControl, 100.0f, 500.0f, 0.0f, nullptr, 0, false);
        break;
    case ESNAT_CAMERA_MAYA:
        animator = new CSceneNodeAnimatorCameraMaya(m_cursorControl, -1500.0f, 200.0f, 1500.0f);
        break;
    default:
        // Also reached with ESNAT_UNKNOWN, which is how a null or unlisted name ends up as a null
        // result.
        return nullptr;
    }
    if (target)
        target->addAnimator(animator);
    return animator;
}

ISceneNodeAnimator* CDefaultSceneNodeAnimatorFactory::createSceneNodeAnimator(const char* typeName,
                                                                              ISceneNode* target)
{
    return createSceneNodeAnimator(getTypeFromName(typeName), target);
}

unsigned int CDefaultSceneNodeAnimatorFactory::getCreatableSceneNodeAnimatorTypeCount() const
{
    return AnimatorTypeCount;
}

E_SCENE_NODE_ANIMATOR_TYPE
CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorType(unsigned int index) const
{
    // The index is the kind: 3 gives the kind named "rotation", while 9 is past the end and gives
    // ESNAT_UNKNOWN.
    return index < AnimatorTypeCount ? static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(index) : ESNAT_UNKNOWN;
}

const char* CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorTypeName(unsigned int index) const
{
    return index < AnimatorTypeCount ? AnimatorTypeNames[index] : nullptr;
}

const char* CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorTypeName(
    E_SCENE_NODE_ANIMATOR_TYPE type) const
{
    // The unsigned cast turns a negative value into a huge one, so a single comparison guards both
    // ends of the table.
    return static_cast<unsigned int>(type) < AnimatorTypeCount ? AnimatorTypeNames[type] : nullptr;
}

E_SCENE_NODE_ANIMATOR_TYPE CDefaultSceneNodeAnimatorFactory::getTypeFromName(const char* name) const
{
    if (!name)
        return ESNAT_UNKNOWN;
    // Runs to the null entry rather than to AnimatorTypeCount, so that entry must stay last.
    // "texture" matches at position 4, which is cast straight to its kind.
    for (unsigned int i = 0; AnimatorTypeNames[i]; ++i)
        if (std::strcmp(AnimatorTypeNames[i], name) == 0)
            return static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(i);
    return ESNAT_UNKNOWN;
}

} // namespace scene
} // namespace vitrel
