#pragma once

#include "engine/core/quaternion.h"
#include "engine/core/vector3d.h"
#include "game/objects/IComponent.h"

#include <vector>

class CComponentCinematic;
class IPlayerServices;

namespace vitrel
{
namespace collada
{
class CCameraSceneNode;
} // namespace collada
} // namespace vitrel

/// Plays a level cinematic (component 41): a timeline described by a `CComponentCinematic` that
/// moves, turns and scales game objects, drives their skeletal animations, starts Lua script
/// events at given times and, for a cutscene, puts the level into cinematic mode and drives the
/// level camera. Times are ms. A component whose record could not be read plays nothing. Game
/// thread only.
class CCinematicComponent : public IComponent
{
public:
    static constexpr int Id = 41;

    /// One animated object: tracks apply relative to its placement when the list was built. A row
    /// whose id names no object has no object and every update skips it.
    struct TCinematicObject
    {
        CGameObject* m_object = nullptr;
        vitrel::core::vector3d<float> m_initialPosition{0.0f, 0.0f, 0.0f};
        vitrel::core::vector3d<float> m_initialScale{1.0f, 1.0f, 1.0f};
        vitrel::core::quaternion m_initialRotation;
    };

    /// A script event: the reference of its Lua function, its time, the animated object's id (−1
    /// for the cinematic's own events), and whether it fired in this pass.
    struct TScriptEvent
    {
        int m_funcRef = -1;
        int m_time = 0;
        int m_objectId = -1;
        bool m_fired = false;
    };

    explicit CCinematicComponent(CGameObject* owner);
    ~CCinematicComponent() override;

    int GetType() const override { return Id; }
    /// Reads an own record from `stream`, or uses the template record without one; then compiles
    /// the script events. A damaged record leaves the component without a cinematic (logged).
    void Load(CMemoryStream* stream) override;
    /// Builds the animated-object list, listens to the owner's animation component, then `ReInit`.
    void Init() override;
    /// Applies the record's start flags: a cinematic that does not play at start begins with its
    /// objects hidden.
    void ReInit() override;
    void ResetComponent() override {}
    /// Advances the timeline by `elapsedMs` of game time while playing.
    void Update(int elapsedMs) override;

    using IComponent::Enable;
    /// Enables or disables the cinematic's objects and, with `play`, starts or ends the cinematic.
    virtual void Enable(bool enable, bool play);

    /// Ends the cinematic: stopped, objects hidden, the view and the level's cinematic mode given
    /// back for a cutscene (once).
    void EndCinematic();
    /// Clears the fired flags of every script event.
    void EndCinematicLoop();

    void UpdateScripts(int t);
    void UpdateAnimations(int t);
    void UpdateCamera(int t);
    void UpdateObjects(int t);
    void UpdateObjectPosition(int row, int t);
    void UpdateObjectRotation(int row, int t);
    void UpdateObjectScale(int row, int t);
    /// The sound tracks are not played.
    void UpdateSounds(int) {}
    void CreateAnimatedObjectsArray();

    /// The record, or null when there is no cinematic.
    const CComponentCinematic* GetRecord() const { return m_record; }
    const std::vector<TCinematicObject>& GetAnimatedObjects() const { return m_animatedObjects; }
    const std::vector<TScriptEvent>& GetScriptEvents() const { return m_scriptEvents; }
    /// Ms on the timeline; −1 while stopped.
    int GetTime() const { return m_time; }
    bool IsPlaying() const { return m_playing; }
    bool IsCutscene() const { return !m_noCutscene; }
    vitrel::collada::CCameraSceneNode* GetOwnCamera() const { return m_ownCamera; }

private:
    void BuildScriptEvents();
    /// Shows or hides an object and its animation component.
    static void EnableObject(CGameObject* object, bool enable);
    /// The services that drive `object`'s animation component; null when it has none.
    static IPlayerServices* AnimationOf(CGameObject* object);

    CComponentCinematic* m_record = nullptr;
    bool m_ownsRecord = false;
    std::vector<TCinematicObject> m_animatedObjects;
    vitrel::collada::CCameraSceneNode* m_ownCamera = nullptr;
    std::vector<TScriptEvent> m_scriptEvents;
    int m_time = -1;
    bool m_noCutscene = true;
    bool m_playing = true;
};
