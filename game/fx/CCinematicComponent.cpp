/*
 * Plays a recorded timeline on game objects: script calls, animations, camera moves, and position,
 * rotation and scale tracks. Load gets the record and turns its scripts into a flat event list;
 * Init then resolves the animated objects and applies the start state. Enable starts the clock
 * m_time, Update advances it and hands it to the scripts, animations, camera and objects, and
 * EndCinematic sets it to −1, which means stopped. m_animatedObjects and the record's own object
 * list share one index. m_noCutscene tells whether the level's camera and cinematic mode are
 * involved.
 */
#include "game/fx/CCinematicComponent.h"

#include "engine/collada/CCameraSceneNode.h"
#include "engine/os/Printer.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/fx/ComponentRecordLoad.h"
#include "game/fx/CCustomCameraSceneNode.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentCinematic.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/SceneSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

using vitrel::os::Printer;
using vector3df = vitrel::core::vector3d<float>;

namespace
{

/// `value` truncated towards zero into an int, held inside the int range (NaN gives 0).
int TruncateToInt(double value)
{
    // Tested first because NaN fails both comparisons below, and converting it or an out-of-range
    // double to int is undefined.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

/// `value` mod `length` in 0 … length − 1 (length > 0).
int Wrap(std::int64_t value, int length)
{
    // C++ gives the remainder the sign of the value: −30 % 1000 is −30, which becomes 970.
    const std::int64_t rest = value % length;
    return static_cast<int>(rest < 0 ? rest + length : rest);
}

/// The value of one track at t: from its previous key, or from `rest` at time 0 before its first
/// usable key, to its next key. False, `out` untouched, when the track has no next key.
template <class Track, class Key, class Result>
bool TrackValueAt(const Track& track, int t, void (*search)(const Track&, int, int&, int&),
                  vector3df Key::*value, const vector3df& rest,
                  Result (*interpolate)(const vector3df&, const vector3df&, int, int, int), Result& out)
{
    int previous = -1;
    int next = -1;
    search(track, t, previous, next);
    if (next < 0)
        return false;
    const Key& b = track.m_events[static_cast<std::size_t>(next)];
    if (previous < 0)
    {
        out = interpolate(rest, b.*value, 0, b.m_time, t);
        return true;
    }
    const Key& a = track.m_events[static_cast<std::size_t>(previous)];
    out = interpolate(a.*value, b.*value, a.m_time, b.m_time, t);
    return true;
}

/// The level's camera object, or null.
CGameCamera* LevelCamera()
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->GetGameCamera() : nullptr;
}

} // namespace

CCinematicComponent::CCinematicComponent(CGameObject* owner) : IComponent(owner) {}

CCinematicComponent::~CCinematicComponent()
{
    if (m_ownsRecord)
        delete m_record;
}

IPlayerServices* CCinematicComponent::AnimationOf(CGameObject* object)
{
    IPlayerServices* services = IPlayerServices::Get();
    return object != nullptr && services != nullptr && services->HasAnimationComponent(object) ? services
                                                                                               : nullptr;
}

void CCinematicComponent::EnableObject(CGameObject* object, bool enable)
{
    if (object == nullptr)
        return;
    object->Enable(enable);
    if (object->m_animationComponent != nullptr)
        object->m_animationComponent->Enable(enable);
}

void CCinematicComponent::Load(CMemoryStream* stream)
{
    // A repeated Load first frees the old record if this component owns it; one it doesn't own is
    // left alone.
    if (m_ownsRecord)
        delete m_record;
    // Without a record the component plays nothing.
    m_record = LoadComponentRecord<CComponentCinematic>(
        stream, m_template, m_ownsRecord, "CCinematicComponent", m_owner != nullptr ? m_owner->GetId() : -1);
    BuildScriptEvents();
}

void CCinematicComponent::BuildScriptEvents()
{
    // Cleared before the record check, so a failed load leaves none of the previous record's
    // events behind.
    m_scriptEvents.clear();
    if (m_record == nullptr)
        return;
    IScriptServices* scripts = IScriptServices::Get();
    const int ownerId = m_owner != nullptr ? m_owner->GetId() : -1;
    // The longest name has four ints of at most 11 characters and 20 fixed ones, 64 in all, so 96
    // bytes never cut it short.
    char name[96];
    // Each event's source defines the global function named after the owner and the event's
    // place in the record.
    auto compile = [&](const vitrel::core::stringc& source) -> int
    {
        // The lambda reads name by reference, so the caller must format it before compiling.
        // Without script services the event is kept with reference −1.
        if (scripts == nullptr)
            return -1;
        if (scripts->LoadFromBuffer(source.c_str(), static_cast<int>(source.size()), "trigger", true) != 0)
            Printer::logf(vitrel::ELL_ERROR, "CCinematicComponent: object %d: script event %s does not run",
                          ownerId, name);
        return scripts->GetFuncRef(name);
    };
    const std::vector<CContainerTrackCinematicScript>& tracks = m_record->m_scriptTracks;
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        for (std::size_t j = 0; j < tracks[i].m_events.size(); ++j)
        {
            const CContainerTrackCinematicScriptEvent& event = tracks[i].m_events[j];
            // Owner 12, track 0, event 3 gives Obj12_0_3_OnScriptEvent. The list isn't sorted by
            // time: events due in the same frame run in the order added here, cinematic tracks
            // before object tracks.
            std::snprintf(name, sizeof name, "Obj%d_%d_%d_OnScriptEvent", ownerId, static_cast<int>(i),
                          static_cast<int>(j));
            m_scriptEvents.push_back({compile(event.m_source), event.m_time, -1, false});
        }
    }
    const std::vector<CContainerTracksAnimatedObject>& objects = m_record->m_animatedObjects;
    for (std::size_t k = 0; k < objects.size(); ++k)
    {
        for (std::size_t i = 0; i < objects[k].m_scriptTracks.size(); ++i)
        {
            const CContainerTrackAnimatedScript& track = objects[k].m_scriptTracks[i];
            for (std::size_t j = 0; j < track.m_events.size(); ++j)
            {
                const CContainerTrackAnimatedScriptEvent& event = track.m_events[j];
                // The object's place in the record adds a fourth number, so
                // Obj12_1_0_3_OnScriptEvent can't clash with a three-number name above.
                std::snprintf(name, sizeof name, "Obj%d_%d_%d_%d_OnScriptEvent", ownerId, static_cast<int>(k),
                              static_cast<int>(i), static_cast<int>(j));
                m_scriptEvents.push_back(
                    {compile(event.m_source), event.m_time, objects[k].m_objectId, false});
            }
        }
    }
}

void CCinematicComponent::CreateAnimatedObjectsArray()
{
    // Filled only once. Running again would take poses already moved by the tracks as the initial
    // ones.
    if (!m_animatedObjects.empty() || m_record == nullptr)
        return;
    CZonesManager* zones = CZonesManager::Singleton;
    for (const CContainerTracksAnimatedObject& recordObject : m_record->m_animatedObjects)
    {
        TCinematicObject row;
        row.m_object = zones != nullptr ? zones->FindObject(recordObject.m_objectId) : nullptr;
        if (row.m_object != nullptr)
        {
            row.m_initialPosition = row.m_object->GetPosition();
            row.m_initialScale = row.m_object->GetScale();
            row.m_object->GetQuaternionRotation(row.m_initialRotation);
        }
        else
        {
            Printer::logf(vitrel::ELL_WARNING,
                          "CCinematicComponent: object %d: no object with id %d to animate",
                          m_owner != nullptr ? m_owner->GetId() : -1, recordObject.m_objectId);
        }
        // Added even when the object is missing: the updates use the row number to look up the
        // record, so a skipped row would shift every later object's tracks.
        m_animatedObjects.push_back(row);
    }
    if (!m_animatedObjects.empty() && m_animatedObjects[0].m_object != nullptr &&
        m_animatedObjects[0].m_object->GetSceneNode() != nullptr)
    {
        m_ownCamera = dynamic_cast<vitrel::collada::CCameraSceneNode*>(
            GetColladaCameraFromVisualScene(m_animatedObjects[0].m_object->GetSceneNode(), nullptr));
    }
}

void CCinematicComponent::Init()
{
    // Comes first because ReInit calls Enable, which walks these rows.
    CreateAnimatedObjectsArray();
    if (IPlayerServices* animations = AnimationOf(m_owner))
    {
        if (CComponentListenerArray* first = animations->GetAnimationEventListeners(m_owner))
            first->AddComponent(this);
        if (CComponentListenerArray* second = animations->GetAnimationSecondEventListeners(m_owner))
            second->RemoveComponent(this);
    }
    ReInit();
}

void CCinematicComponent::ReInit()
{
    if (m_record == nullptr)
        return;
    // Read from the record again because EndCinematic sets it to true.
    m_noCutscene = m_record->m_noCutscene;
    Enable(m_record->m_playAtStart, m_record->m_playAtStart);
    if (m_record->m_playAtStart)
    {
        EndCinematicLoop();
        m_noCutscene = true;
    }
}

void CCinematicComponent::Enable(bool enable, bool play)
{
    m_enabled = enable;
    m_playing = play;
    EnableObject(m_owner, enable);
    for (const TCinematicObject& row : m_animatedObjects)
    {
        if (row.m_object != m_owner)
            EnableObject(row.m_object, enable);
    }
    // Without play only the flags and objects change: the clock keeps its value, but Update stands
    // still while m_playing is false.
    if (!play)
        return;
    if (!enable)
    {
        EndCinematic();
        return;
    }
    if (m_record == nullptr)
    {
        m_time = -1;
        return;
    }
    // A cutscene without camera tracks takes the camera from the owner's own scene, if there is
    // one, and makes it active. With camera tracks this step is skipped and UpdateCamera can drive
    // the level's camera instead.
    if (!m_noCutscene && m_record->m_cameraTracks.empty() && m_owner != nullptr)
    {
        auto* camera = dynamic_cast<vitrel::collada::CCameraSceneNode*>(
            GetColladaCameraFromVisualScene(m_owner->GetSceneNode(), nullptr));
        if (camera != nullptr)
        {
            if (CGameCamera* levelCamera = LevelCamera())
                levelCamera->InitCamera(camera);
            if (auto* custom = dynamic_cast<CCustomCameraSceneNode*>(camera))
                custom->m_fixedUpVector = false;
            if (g_sceneManager != nullptr)
                g_sceneManager->setActiveCamera(camera);
        }
    }
    // A negative length would start a backwards timeline already stopped, never to end.
    m_time = m_record->m_speed >= 0.0f ? 0 : std::max(m_record->m_length, 0);
    if (!m_noCutscene)
    {
        if (CLevel* level = CLevel::GetLevel())
            level->StartCinematic(vector3df(0.0f, 0.0f, 0.0f), m_record->m_startParameter ? 1.0f : 0.0f,
                                  true);
    }
}

void CCinematicComponent::Update(int elapsedMs)
{
    // A time below 0 is the stopped state set by EndCinematic, so a finished cinematic does
    // nothing here even while m_playing is still true.
    if (!m_playing || m_time < 0 || m_record == nullptr)
        return;
    const float speed = m_record->m_speed;
    const int length = m_record->m_length;
    // At speed 0.5 a 16 ms frame moves the clock from 100 to 108; a negative speed moves it back.
    m_time = TruncateToInt(static_cast<double>(m_time) + static_cast<double>(elapsedMs) * speed);
    // A script event that ends or pauses the cinematic still lets this frame's steps run: one more
    // finite update, after which the owner updates a disabled component no further.
    UpdateScripts(m_time);
    // Playing forwards ends at length, backwards below 0. At speed 0 the clock stands still and
    // reaches neither end.
    const bool passedEnd = speed > 0.0f ? m_time >= length : m_time < 0;
    if (passedEnd)
    {
        // A looping record without length has nothing to wrap into: it ends like one that does
        // not loop.
        if (!m_record->m_loop || length <= 0)
        {
            EndCinematic();
            return;
        }
        // Rearms the events before wrapping, so they fire again on the next round. With length
        // 1000, 1010 wraps to 10 and, played backwards, −30 to 970.
        EndCinematicLoop();
        m_time = Wrap(m_time, length);
    }
    UpdateAnimations(m_time);
    UpdateCamera(m_time);
    UpdateObjects(m_time);
}

void CCinematicComponent::UpdateScripts(int t)
{
    IScriptServices* scripts = IScriptServices::Get();
    for (std::size_t i = 0; i < m_scriptEvents.size(); ++i)
    {
        TScriptEvent& event = m_scriptEvents[i];
        // An event fires once the clock is past its time: one at 500 waits at t = 500 and runs at
        // 501. Unfired events stay due, so a long frame skips none.
        if (event.m_fired || event.m_time >= t)
            continue;
        if (scripts != nullptr)
        {
            // Set again for each event, since neighbouring events in the list may belong to
            // different objects; −1 stands for an event of the cinematic's own tracks.
            scripts->SetGlobal("CurrentActor", event.m_objectId);
            scripts->SetCurrentObject(this, -1);
            scripts->StartFunction(event.m_funcRef, 0, nullptr);
        }
        // Marked after the function ran: an event that ends its own cinematic (which clears every
        // flag) stays fired, and so do the later events of this pass.
        m_scriptEvents[i].m_fired = true;
    }
}

void CCinematicComponent::UpdateAnimations(int t)
{
    for (std::size_t row = 0; row < m_animatedObjects.size(); ++row)
    {
        CGameObject* object = m_animatedObjects[row].m_object;
        IPlayerServices* animations = AnimationOf(object);
        if (animations == nullptr || row >= m_record->m_animatedObjects.size())
            continue;
        const CContainerTrackAnimatedEvent* event = GetLeftTrackEvent(m_record->m_animatedObjects[row], t);
        if (event == nullptr || event->m_animation.empty())
            continue;
        // Played and then placed on each update, so the position follows the cinematic's clock
        // rather than the animation's own running time.
        animations->PlayAnimation(object,
                                  animations->GetAnimationIdFromName(object, event->m_animation.c_str()));
        IPlayerServices::SAnimationState current;
        if (!animations->GetCurrentAnimation(object, current))
            continue;
        const int length = current.Length;
        if (length <= 0)
            continue;
        // Time into the event, held inside its span: for start 500 and end 900, t = 1200 counts as
        // 400. Computed in 64 bits so the difference can't overflow.
        std::int64_t elapsed = static_cast<std::int64_t>(t) - event->m_start;
        if (t < event->m_start)
            elapsed = 0;
        else if (t > event->m_end)
            elapsed = static_cast<std::int64_t>(event->m_end) - event->m_start;
        animations->SetCurrentAnimationSpeed(object, event->m_speed);
        // The offset is scaled along with the elapsed time: offset 100, elapsed 400 and speed 2
        // give 1000, which Wrap turns into 400 in an animation of length 600. The sign of the
        // speed matters only to the call above.
        const double position = static_cast<double>(event->m_offset + elapsed) * std::fabs(event->m_speed);
        // Wide and held in range, so that any record gives a position inside the animation.
        const double limit = 9.0e18;
        // NaN is tested apart because fmin would return the limit for it. The limit is below 2 to
        // the power 63, about 9.22e18, so the conversion is defined.
        const std::int64_t whole =
            std::isnan(position) ? 0
                                 : static_cast<std::int64_t>(std::fmax(-limit, std::fmin(limit, position)));
        animations->SetCurrentAnimationPosition(object, Wrap(whole, length));
        object->m_animationComponent->Update(0);
    }
}

void CCinematicComponent::UpdateCamera(int t)
{
    // Leaves the camera alone when no cutscene runs, when the first object's scene has its own
    // camera, or when there is no track or owner to follow.
    if (m_noCutscene || m_ownCamera != nullptr || m_record->m_cameraTracks.empty() || m_owner == nullptr)
        return;
    const CContainerTrackCinematicCamera& track = m_record->m_cameraTracks[0];
    vector3df eye;
    vector3df look;
    const vector3df rest(0.0f, 0.0f, 0.0f);
    if (!TrackValueAt(track, t, &GetCamEventsForTime, &CContainerTrackCinematicCameraEvent::m_eyeOffset, rest,
                      &GetInterpolatedPosition, eye))
        return;
    // The result needs no test: the same track and time were just found to have a next key.
    TrackValueAt(track, t, &GetCamEventsForTime, &CContainerTrackCinematicCameraEvent::m_targetOffset, rest,
                 &GetInterpolatedPosition, look);
    CGameCamera* camera = LevelCamera();
    if (camera == nullptr)
        return;
    const vector3df& origin = m_owner->GetPosition();
    camera->SetPosition(origin + eye);
    if (vitrel::collada::CCameraSceneNode* node = camera->GetCameraNode())
        node->setTarget(origin + look);
}

void CCinematicComponent::UpdateObjects(int t)
{
    for (std::size_t row = 0; row < m_animatedObjects.size(); ++row)
    {
        if (m_animatedObjects[row].m_object == nullptr)
            continue;
        UpdateObjectPosition(static_cast<int>(row), t);
        UpdateObjectRotation(static_cast<int>(row), t);
        UpdateObjectScale(static_cast<int>(row), t);
    }
}

void CCinematicComponent::UpdateObjectPosition(int row, int t)
{
    const TCinematicObject& target = m_animatedObjects[static_cast<std::size_t>(row)];
    if (target.m_object == nullptr)
        return;
    const std::vector<CContainerTracksAnimatedPos>& tracks =
        m_record->m_animatedObjects[static_cast<std::size_t>(row)].m_posTracks;
    // Averages the tracks and adds the result to the initial position, not the current one, so
    // nothing builds up from frame to frame. Offsets (10, 0, 0) and (0, 4, 0) move the object by
    // (5, 2, 0).
    vector3df sum(0.0f, 0.0f, 0.0f);
    // Stays false when no track gives a value, and the object then keeps the position it has. When
    // true, there is at least one track, so the division never has a zero divisor.
    bool any = false;
    for (const CContainerTracksAnimatedPos& track : tracks)
    {
        vector3df offset;
        if (TrackValueAt(track, t, &GetPosEventsForTime, &CContainerTrackPosEvent::m_offset,
                         vector3df(0.0f, 0.0f, 0.0f), &GetInterpolatedPosition, offset))
        {
            sum += offset;
            any = true;
        }
    }
    // Tracks without keys still count in the average.
    if (any)
        target.m_object->SetPosition(target.m_initialPosition + sum / static_cast<float>(tracks.size()));
}

void CCinematicComponent::UpdateObjectRotation(int row, int t)
{
    const TCinematicObject& target = m_animatedObjects[static_cast<std::size_t>(row)];
    if (target.m_object == nullptr)
        return;
    // Rotation tracks are chained from the initial rotation rather than averaged, so their order
    // in the record matters.
    vitrel::core::quaternion rotation = target.m_initialRotation;
    bool any = false;
    for (const CContainerTracksAnimatedRot& track :
         m_record->m_animatedObjects[static_cast<std::size_t>(row)].m_rotTracks)
    {
        vitrel::core::quaternion turn;
        if (TrackValueAt(track, t, &GetRotEventsForTime, &CContainerTrackRotEvent::m_rotation,
                         vector3df(0.0f, 0.0f, 0.0f), &GetInterpolatedRotation, turn))
        {
            // The engine's product a * b is the Hamilton product b ⊗ a: this is rotation ⊗ turn.
            rotation = turn * rotation;
            any = true;
        }
    }
    if (any)
        target.m_object->SetRotationQauternion(rotation);
}

void CCinematicComponent::UpdateObjectScale(int row, int t)
{
    const TCinematicObject& target = m_animatedObjects[static_cast<std::size_t>(row)];
    if (target.m_object == nullptr)
        return;
    // Tracks multiply, which is why their rest value is 1: factors 2 and 1.5 give 3 times the
    // initial scale.
    vector3df scale = target.m_initialScale;
    bool any = false;
    for (const CContainerTracksAnimatedScale& track :
         m_record->m_animatedObjects[static_cast<std::size_t>(row)].m_scaleTracks)
    {
        vector3df factor;
        if (TrackValueAt(track, t, &GetScaleEventsForTime, &CContainerTrackAnimatedScaleEvent::m_factors,
                         vector3df(1.0f, 1.0f, 1.0f), &GetInterpolatedPosition, factor))
        {
            scale = vector3df(scale.X * factor.X, scale.Y * factor.Y, scale.Z * factor.Z);
            any = true;
        }
    }
    if (any)
        target.m_object->SetScale(scale);
}

void CCinematicComponent::EndCinematic()
{
    // Stops the clock before anything else, so an Update called from the code below does nothing.
    m_time = -1;
    m_enabled = false;
    if (!m_noCutscene)
    {
        if (CGameCamera* camera = LevelCamera())
        {
            camera->SwitchToPlayerCamera();
            CGameObject* target = camera->GetTarget();
            if (CZonesManager::Singleton != nullptr && target != nullptr)
                CZonesManager::Singleton->TeleportInZone(dynamic_cast<CZone*>(target->GetZone()));
            camera->ActivateFromCurrentCamera();
        }
    }
    for (const TCinematicObject& row : m_animatedObjects)
        EnableObject(row.m_object, false);
    EndCinematicLoop();
    if (!m_noCutscene)
    {
        // Marked first: ending the level's cinematic mode may run code that ends this one again.
        m_noCutscene = true;
        if (CLevel* level = CLevel::GetLevel())
            level->EndCinematic(true);
    }
}

void CCinematicComponent::EndCinematicLoop()
{
    // Clears only the flags and leaves the clock alone, so Update can call it in the middle of a
    // run when looping.
    for (TScriptEvent& event : m_scriptEvents)
        event.m_fired = false;
}
