// Level script functions on the camera and visual effects: animated Collada cameras, look-at turns,
// field of view, shakes, screen fades, post effects and pooled particle effects.

#include "engine/collada/CCameraSceneNode.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3d.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/SColor.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/fx/CCameraShaker.h"
#include "game/fx/CCinematicComponent.h"
#include "game/fx/CCustomCameraSceneNode.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CLevel.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/SceneSearch.h"
#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace
{

using vitrel::core::vector3d;
using vector3df = vector3d<float>;

/// Suspends the calling thread for `ms` milliseconds (yield kind 2).
int YieldWait(lua_State* L, int ms)
{
    // The host reads the yielded values as a kind followed by its operand. Only these top two
    // values leave the thread, so script arguments still below them on the stack do no harm.
    // Nothing in the C++ caller can run after the resume, so a function must finish its work
    // before it returns through here.
    lua_pushinteger(L, 2);
    lua_pushinteger(L, ms);
    return lua_yield(L, 2);
}

/// The camera the player component holds, or null.
CGameCamera* PlayerCamera()
{
    // One null result covers three cases: no level, no player component, and a player that holds
    // no camera.
    CLevel* level = CLevel::GetLevel();
    PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    return player != nullptr ? player->camera : nullptr;
}

// The object must not be null. A missing component and one of another class both come back as
// null, because dynamic_cast passes null through.
CAnimationComponent* AnimationOf(CGameObject* object)
{
    return dynamic_cast<CAnimationComponent*>(object->GetComponent(CAnimationComponent::kType));
}

CEffectComponent* EffectOf(CGameObject* object)
{
    return dynamic_cast<CEffectComponent*>(object->GetComponent(CEffectComponent::Id));
}

// Last step of StartEffect, PlayEffectOnObject and PlayEffectOnObjectNode. An object without an
// effect component is left as it is.
void ShowAndRestart(CGameObject* effectObject)
{
    if (CEffectComponent* effect = EffectOf(effectObject))
    {
        effect->SetVisible(true);
        effect->Restart(false);
    }
}

/// A free element of the pool registered for the effect `name`, or null.
CGameObject* TakePooledEffect(const char* name)
{
    CLevel* level = CLevel::GetLevel();
    if (level == nullptr)
        return nullptr;
    // A negative index means that no pool is registered for this effect name, and it must not
    // reach the element lookup.
    const int index = level->GetPoolIndexForEffect(name);
    if (index < 0)
        return nullptr;
    return level->GetElementByIndex(index, true, false);
}

// Lets a script give one number for a shake that is equally strong on the three axes.
vector3df Uniform(float value)
{
    return vector3df(value, value, value);
}

// The translation vectors default to zero, so the one-number shake and the two presets only turn
// the camera. StartCustomCameraShake is the caller that passes all four vectors.
void Shake(int ms, const vector3df& rotationSpeed, const vector3df& rotationAmplitude,
           const vector3df& translationSpeed = vector3df(0.0f, 0.0f, 0.0f),
           const vector3df& translationAmplitude = vector3df(0.0f, 0.0f, 0.0f))
{
    CCameraShaker::GetInstance()->StartShaking(ms, rotationSpeed, rotationAmplitude, translationSpeed,
                                               translationAmplitude);
}

/// Makes the zone that shows a camera animation visible: the zone `zoneId` when it is 1 or more;
/// otherwise the object's zone when it links no zones, else every linked zone whose box holds the
/// camera after the animation's first frame (the last one wins). Without a camera to place, a
/// linked zone keeps the current camera zone.
void ChooseCameraZone(CGameObject* object, CAnimationComponent* animation, vitrel::scene::ISceneNode* camera,
                      int zoneId)
{
    CLevel* level = CLevel::GetLevel();
    CZonesManager* zones = level != nullptr ? level->GetZonesManager() : nullptr;
    if (zones == nullptr)
        return;
    if (zoneId >= 1)
    {
        // An explicit id settles the choice. If no zone has that id, the current zone stays, and
        // the object's own zone is not tried instead.
        if (CZone* zone = zones->FindZone(zoneId))
            zones->TeleportInZone(zone);
        return;
    }
    CZone* own = dynamic_cast<CZone*>(object->GetZone());
    if (own == nullptr)
        return;
    const std::vector<int>& linked = own->GetMemberZoneIds();
    // With no linked zones the camera's position does not matter, so this case is settled before
    // the camera is tested.
    if (linked.empty())
    {
        zones->TeleportInZone(own);
        return;
    }
    if (camera == nullptr)
        return;
    // Advances the clip by no time at all, just to apply its first pose. PlayCameraAnim has
    // already started the clip, so without this the test below would use the place where the
    // camera stood before.
    animation->Update(0);
    if (vitrel::scene::ISceneNode* node = object->GetSceneNode())
        // Recursively, so the camera below the object's node takes the first frame's pose too.
        node->updateAbsolutePosition(true);
    const vector3df position = camera->getAbsolutePosition();
    // The loop does not stop at the first hit. If zones 4, 7 and 9 are linked and the boxes of 4
    // and 9 hold the camera, it teleports into 4 and then into 9, and 9 remains. If no box holds
    // it, the zone is unchanged.
    for (int id : linked)
    {
        CZone* zone = zones->FindZone(id);
        if (zone != nullptr && zone->GetBoundingBox().isPointInside(position))
            zones->TeleportInZone(zone);
    }
}

// ---- Camera ----

int PlayCameraAnim(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* animationName = ScriptArgs::String(L, 2);
    const bool loop = ScriptArgs::Bool(L, 3, false);
    // The default depends on the argument before it: a clip played once makes the script wait,
    // while a looping one does not, as it has no end to wait for. An explicit fourth argument
    // overrides this either way.
    const bool wait = ScriptArgs::Bool(L, 4, !loop);
    const bool useCameraSettings = ScriptArgs::Bool(L, 5, true);
    const int zoneId = ScriptArgs::Int(L, 6, 0);
    const char* cameraName = ScriptArgs::String(L, 7);
    CGameObject* object = ScriptArgs::Object(L, 1);
    // Only the object is needed: without a name the camera still cuts to the object's camera and
    // no clip is started (the name finds no clip id).
    if (object == nullptr)
        return 0;

    CLevel* level = CLevel::GetLevel();
    // Outside the main menu each call sets the pointer back to null, so an object remembered from
    // the menu is not kept.
    CGameCamera::s_animObject = level != nullptr && level->IsMainMenu() ? object : nullptr;

    if (auto* cinematic = dynamic_cast<CCinematicComponent*>(object->GetComponent(CCinematicComponent::Id)))
        cinematic->Enable(true, false);

    // Declared outside the condition because the lookup below uses its c_str(). The name "cam01"
    // gives "cam01-camera"; without a name the lookup receives null, not the bare suffix.
    std::string uid;
    if (cameraName != nullptr)
        uid = std::string(cameraName) + "-camera";
    auto* camera = dynamic_cast<vitrel::collada::CCameraSceneNode*>(GetColladaCameraFromVisualScene(
        object->GetSceneNode(), cameraName != nullptr ? uid.c_str() : nullptr));
    // When no camera is found the view does not change, but the clip is still started and a zone
    // may still be chosen.
    if (camera != nullptr)
    {
        // The player's camera is initialised from the Collada camera before the view switches to
        // it. Passing false as argument 5 leaves the player's camera alone.
        if (useCameraSettings)
            if (CGameCamera* playerCamera = PlayerCamera())
                playerCamera->InitCamera(camera);
        // The animation rolls the camera: its up vector follows the node from now on.
        if (auto* custom = dynamic_cast<CCustomCameraSceneNode*>(camera))
            custom->m_fixedUpVector = false;
        if (g_sceneManager != nullptr)
            g_sceneManager->switchToCinematicCamera(camera);
    }

    // The cut has already been made by now, so an object without an animation component still
    // changes the view, but starts no clip and never waits.
    CAnimationComponent* animation = AnimationOf(object);
    if (animation == nullptr)
        return 0;
    // A negative id means that the name is unknown. Any clip the component was already playing
    // then stays current and takes the loop flag below.
    const int clip = animation->GetAnimnationIdFromName(animationName);
    if (clip >= 0)
        animation->PlayAnimation(clip, 0);
    // The flag belongs to the current animation, so it is set after PlayAnimation has made the new
    // clip current.
    if (animation->HasCurrentAnimation())
        animation->SetCurrentLoop(loop);

    // Has to follow PlayAnimation, since the choice among linked zones depends on the new clip's
    // first pose.
    ChooseCameraZone(object, animation, camera, zoneId);

    // The clip's length serves directly as the wait in milliseconds, so the script goes on after
    // about one pass.
    if (wait)
        return YieldWait(L, animation->GetCurrentAnimation().length);
    return 0;
}

int CameraLookToWaypoint(lua_State* L)
{
    CWayPointObject* waypoint = ScriptArgs::WayPoint(L, 1);
    const int ms = ScriptArgs::Int(L, 2);
    // The flag is inverted compared with the wait argument of PlayCameraAnim: leaving it out makes
    // the script wait.
    const bool noWait = ScriptArgs::Bool(L, 3, false);
    CGameCamera* camera = PlayerCamera();
    if (waypoint == nullptr || camera == nullptr)
        return 0;
    // The turn is started before the yield, because no code here runs once the thread is resumed.
    // The same time serves for the turn and the wait.
    camera->LookTo(waypoint->m_position, ms);
    if (!noWait)
        return YieldWait(L, ms);
    return 0;
}

int CameraSwitchToPlayer(lua_State*)
{
    if (CGameCamera* camera = PlayerCamera())
        camera->SwitchToPlayerCamera();
    return 0;
}

int ResetPlayerCamera(lua_State*)
{
    // Undoes the switch to the cinematic camera made by PlayCameraAnim. This step and the aim
    // reset below are independent, so either works when the other has nothing to act on.
    if (g_sceneManager != nullptr)
        g_sceneManager->switchToNormalCamera();
    CLevel* level = CLevel::GetLevel();
    if (PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr)
    {
        // Clears the aim angles, so that those from before the cut do not carry over into normal
        // play.
        player->SetAimYawOffset(0.0f);
        player->SetAimPitch(0.0f);
    }
    return 0;
}

int ChangeDefaultFov(lua_State* L)
{
    // The value is static, so it outlasts the calling script and stays until RestoreDefaultFov or
    // another call replaces it.
    CGameCamera::FOV = ScriptArgs::Float(L, 1);
    return 0;
}

int RestoreDefaultFov(lua_State*)
{
    CGameCamera::FOV = CGameCamera::DEFAULT_FOV;
    return 0;
}

int StartCameraShake(lua_State* L)
{
    // Argument 1 is the duration, argument 2 the rotation speed and argument 3 the rotation
    // amplitude.
    Shake(ScriptArgs::Int(L, 1), Uniform(ScriptArgs::Float(L, 2)), Uniform(ScriptArgs::Float(L, 3)));
    return 0;
}

int StartIntenseCameraShake(lua_State* L)
{
    Shake(ScriptArgs::Int(L, 1), Uniform(0.0215f), Uniform(0.4f));
    return 0;
}

int StartHandheldCameraShake(lua_State* L)
{
    // Compared with the intense preset, the speed is about fourteen times lower and the amplitude
    // almost twice as large, which gives a slow sway instead of a rattle.
    Shake(ScriptArgs::Int(L, 1), Uniform(0.0015f), Uniform(0.7f));
    return 0;
}

int StartCustomCameraShake(lua_State* L)
{
    vector3df v[4];
    for (int i = 0; i < 4; ++i)
    {
        // Each vector takes three consecutive arguments after the duration: i = 0 reads 2 to 4,
        // and i = 3 reads 11 to 13.
        const int first = 2 + 3 * i;
        v[i] = vector3df(ScriptArgs::Float(L, first), ScriptArgs::Float(L, first + 1),
                         ScriptArgs::Float(L, first + 2));
    }
    // The script's order is rotation speed, rotation amplitude, translation speed, translation
    // amplitude.
    Shake(ScriptArgs::Int(L, 1), v[0], v[1], v[2], v[3]);
    return 0;
}

// ---- Fades and post effects ----

int StartFadeIn(lua_State* L)
{
    if (CLevel* level = CLevel::GetLevel())
        level->StartFade(1, ScriptArgs::Int(L, 1));
    return 0;
}

int StartFadeOut(lua_State* L)
{
    if (CLevel* level = CLevel::GetLevel())
        level->StartFade(2, ScriptArgs::Int(L, 1));
    return 0;
}

int StartFadeAlpha(lua_State* L)
{
    // Each component is a byte value (taken modulo 256) over 255.
    auto byte = [](int value) { return static_cast<float>(static_cast<std::uint8_t>(value)) / 255.0f; };
    // Alpha comes first in the script call but last in the colour. Red, green and blue default to
    // 0, so a call with just alpha and a time uses black.
    const int alpha = ScriptArgs::Int(L, 1);
    const int ms = ScriptArgs::Int(L, 2);
    // An alpha of 128 becomes about 0.502 and 255 becomes 1.0, while 256 wraps round to 0 and -1
    // wraps to 255.
    const vitrel::video::SColorf colour(byte(ScriptArgs::Int(L, 3, 0)), byte(ScriptArgs::Int(L, 4, 0)),
                                        byte(ScriptArgs::Int(L, 5, 0)), byte(alpha));
    if (CLevel* level = CLevel::GetLevel())
        level->StartAlphaFadeing(colour, ms);
    return 0;
}

int StartPostEffect(lua_State* L)
{
    if (CLevel* level = CLevel::GetLevel())
        level->StartPostEffect(ScriptArgs::Int(L, 1));
    return 0;
}

int StopPostEffect(lua_State*)
{
    if (CLevel* level = CLevel::GetLevel())
        level->StopPostEffect(true, -1);
    return 0;
}

int GetCurrentPostEffect(lua_State* L)
{
    CLevel* level = CLevel::GetLevel();
    // Returning no value makes the script see nil, which it can tell apart from any effect number.
    if (level == nullptr)
        return 0;
    lua_pushinteger(L, level->GetCurrentPostEffect());
    return 1;
}

int SetDesaturationValue(lua_State* L)
{
    if (CLevel* level = CLevel::GetLevel())
        level->SetEffectDesaturateParams(ScriptArgs::Float(L, 1));
    return 0;
}

// ---- Particle effects ----

int StartEffect(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    // Works on an effect object placed in the level, so unlike the two functions below it takes
    // nothing from a pool and moves nothing.
    if (CGameObject* object = ScriptArgs::Object(L, 1))
        ShowAndRestart(object);
    return 0;
}

int PlayEffectOnObject(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* name = ScriptArgs::String(L, 1);
    CGameObject* object = ScriptArgs::Object(L, 2);
    const vector3df offset(ScriptArgs::Float(L, 3), ScriptArgs::Float(L, 4), ScriptArgs::Float(L, 5));
    // Arguments are checked before the pool is asked, so a bad call does not take an element.
    if (name == nullptr || object == nullptr)
        return 0;
    CGameObject* effect = TakePooledEffect(name);
    if (effect == nullptr)
        return 0;
    // A pooled effect that was last hung on a node of another object would stay there and take
    // the position as relative to that node: it goes back under the global root first.
    vitrel::scene::ISceneNode* node = effect->GetSceneNode();
    if (node != nullptr && g_sceneManager != nullptr && node->getParent() != g_sceneManager->getGlobalRoot())
        g_sceneManager->getGlobalRoot()->addChild(node);
    // The offset is added along the world axes and is not turned with the object: (0, 2, 0) on an
    // object at (10, 0, 5) gives (10, 2, 5) whichever way it faces.
    effect->SetPosition(object->GetPosition() + offset);
    vitrel::core::quaternion rotation;
    object->GetQuaternionRotation(rotation);
    effect->SetRotationQauternion(rotation);
    // Shown only after it has been placed, so it does not appear where it was last used. Position
    // and rotation were copied once, so the effect does not follow the object afterwards.
    ShowAndRestart(effect);
    return 0;
}

int PlayEffectOnObjectNode(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* name = ScriptArgs::String(L, 1);
    CGameObject* object = ScriptArgs::Object(L, 2);
    const char* nodeName = ScriptArgs::String(L, 3);
    if (name == nullptr || object == nullptr || nodeName == nullptr || object->GetSceneNode() == nullptr)
        return 0;
    // The node is looked up before an element is taken, so an unknown node name costs nothing from
    // the pool.
    vitrel::scene::ISceneNode* parent = object->GetSceneNode()->getSceneNodeFromName(nodeName);
    if (parent == nullptr)
        return 0;
    CGameObject* effect = TakePooledEffect(name);
    if (effect == nullptr)
        return 0;
    if (vitrel::scene::ISceneNode* node = effect->GetSceneNode())
    {
        // Clears the offset and rotation left from the element's last use. Under the new parent
        // they count relative to the named node, so the effect sits exactly on it.
        node->setPosition(vector3df(0.0f, 0.0f, 0.0f));
        node->setRotation(vitrel::core::quaternion());
        // From now on the effect follows the named node.
        parent->addChild(node);
    }
    ShowAndRestart(effect);
    return 0;
}

} // namespace

void AddCameraScriptFunctions(ScriptFunctionTable& table)
{
    // The strings are the names that level scripts call, so changing one breaks the scripts that
    // use it, while the C++ function behind it can be renamed freely.
    table.Add("PlayCameraAnim", PlayCameraAnim);
    table.Add("CameraLookToWaypoint", CameraLookToWaypoint);
    table.Add("CameraSwitchToPlayer", CameraSwitchToPlayer);
    table.Add("ResetPlayerCamera", ResetPlayerCamera);
    table.Add("ChangeDefaultFov", ChangeDefaultFov);
    table.Add("RestoreDefaultFov", RestoreDefaultFov);
    table.Add("StartCameraShake", StartCameraShake);
    table.Add("StartIntenseCameraShake", StartIntenseCameraShake);
    table.Add("StartHandheldCameraShake", StartHandheldCameraShake);
    table.Add("StartCustomCameraShake", StartCustomCameraShake);
    table.Add("StartFadeIn", StartFadeIn);
    table.Add("StartFadeOut", StartFadeOut);
    table.Add("StartFadeAlpha", StartFadeAlpha);
    table.Add("StartPostEffect", StartPostEffect);
    table.Add("StopPostEffect", StopPostEffect);
    table.Add("GetCurrentPostEffect", GetCurrentPostEffect);
    table.Add("SetDesaturationValue", SetDesaturationValue);
    table.Add("StartEffect", StartEffect);
    table.Add("PlayEffectOnObject", PlayEffectOnObject);
    table.Add("PlayEffectOnObjectNode", PlayEffectOnObjectNode);
}
