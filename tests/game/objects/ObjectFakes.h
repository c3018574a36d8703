#pragma once

// Small stand-ins for the scene graph, the level's zones and the component kinds, with just the
// behaviour the object model relies on.

#include "tests/support/services/CNullZone.h"
#include "engine/core/matrix4.h"
#include "engine/core/quaternion.h"
#include "engine/io/CMemoryStream.h"
#include "engine/scene/ISceneNode.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEvent.h"
#include "game/objects/ILevelServices.h"
#include "game/objects/IZone.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace fakes
{

using vector3df = vitrel::core::vector3d<float>;

/// The rotation matrix of a quaternion as the engine's matrix-to-quaternion conversion inverts it
/// (the transpose of `quaternion::getMatrix`).
inline vitrel::core::CMatrix4<float> RotationOf(const vitrel::core::quaternion& q)
{
    return q.getMatrix().getTransposed();
}

/// An engine scene node with a recorder of its animation passes; everything else is the real node.
class FakeSceneNode : public vitrel::scene::ISceneNode
{
public:
    explicit FakeSceneNode(const std::string& name = "") { setName(name.c_str()); }

    void render(void*) override {}
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override
    {
        return static_cast<vitrel::scene::E_SCENE_NODE_TYPE>(
            vitrel::scene::makeSceneNodeTypeCode('f', 'a', 'k', 'e'));
    }
    void onAnimate(unsigned int timeMs) override
    {
        m_animated.push_back(timeMs);
        ISceneNode::onAnimate(timeMs);
    }

    vitrel::core::aabbox3d<float> m_box;
    std::vector<std::uint32_t> m_animated;
};

/// A zone as objects see it: it relays subscriptions to the global manager like the level's
/// zones do, records object-list requests, and finds the zone of a segment's end through a rule.
class FakeZone : public CNullZone, public IEventRecv
{
public:
    explicit FakeZone(std::int32_t id) : m_id(id) {}

    void AddObject(CGameObject* object) override { m_log.push_back("add"); }
    void RemoveObject(CGameObject* object) override { m_log.push_back("remove"); }
    int GetActiveCount() const override { return m_active; }
    void RegisterActive() override { ++m_active; }
    void UnregisterActive() override { --m_active; }
    IZone* CheckChangedZone(const vector3df& from, const vector3df& to) override
    {
        ++m_zoneChecks;
        m_lastSegment[0] = from;
        m_lastSegment[1] = to;
        return m_portalRule ? m_portalRule(to) : this;
    }
    void SetBatchVisibility(const std::vector<std::int32_t>& ids, bool visible) override {}
    void AddCoverPoints(const std::vector<CCoverPoint*>& coverPoints) override
    {
        if (m_callLog != nullptr)
            m_callLog->push_back("zone:cover");
        m_coverPoints.insert(m_coverPoints.end(), coverPoints.begin(), coverPoints.end());
    }
    vitrel::scene::ISceneNode* GetSceneNode() const override { return const_cast<FakeSceneNode*>(&m_node); }
    std::int32_t GetZoneId() const override { return m_id; }

    void OnReceiverAttached(unsigned int id, bool first) override
    {
        if (first && GlobalEventManager::Singleton != nullptr)
            GlobalEventManager::Singleton->attach(id, this);
    }
    void OnReceiverDetached(unsigned int id, bool last) override
    {
        if (last && GlobalEventManager::Singleton != nullptr)
            GlobalEventManager::Singleton->detach(id, this);
    }
    void onEvent(const IEvent* event, const EventManager*) override { raiseAsync(*event); }

    std::int32_t m_id;
    int m_active = 1;
    std::vector<std::string> m_log;
    std::function<IZone*(const vector3df&)> m_portalRule;
    int m_zoneChecks = 0;
    vector3df m_lastSegment[2];
    std::vector<CCoverPoint*> m_coverPoints;
    /// When set, receives "zone:cover" for each hand-off of cover points (to check call order).
    std::vector<std::string>* m_callLog = nullptr;
    FakeSceneNode m_node{"zone"};
};

/// A component kind for tests: a type id, a log of calls, optional subscription and checkpoint
/// payload. `m_saveBytes` bytes are written; `m_loadBytes` are read back (to model components
/// that read too much or too little).
class FakeComponent : public IComponent
{
public:
    FakeComponent(CGameObject* owner, int type, std::vector<std::string>* log = nullptr)
        : IComponent(owner), m_type(type), m_log(log)
    {
    }
    ~FakeComponent() override
    {
        if (m_destroyed != nullptr)
            ++*m_destroyed;
    }

    int GetType() const override { return m_type; }
    void OnEvent(int eventId, const void* data) override
    {
        m_events.push_back(eventId);
        if (eventId == 21)
            m_enableBytes.push_back(*static_cast<const unsigned char*>(data));
        if (eventId == 16)
        {
            const auto* zones = static_cast<IZone* const*>(data);
            m_zoneChanges.push_back({zones[0], zones[1]});
        }
    }
    void Init() override { Note("init"); }
    void ReInit() override { Note("reinit"); }
    void ResetComponent() override { Note("reset"); }
    void Update(int elapsedMs) override { Note("update"); }
    void SetVisible(bool visible) override { m_visibleCalls.push_back(visible); }
    void SaveSave(CMemoryStream* stream) override
    {
        if (m_saveBytes < 0)
            return IComponent::SaveSave(stream);
        for (int i = 0; i < m_saveBytes; ++i)
            stream->WriteChar(static_cast<char>(m_payload + i));
    }
    void SaveLoad(CMemoryStream* stream) override
    {
        if (m_saveBytes < 0)
            return IComponent::SaveLoad(stream);
        m_loaded.clear();
        for (int i = 0; i < m_loadBytes; ++i)
            m_loaded.push_back(static_cast<int>(stream->ReadChar()));
    }

    void Note(const char* what)
    {
        if (m_log != nullptr)
            m_log->push_back(std::to_string(m_type) + ":" + what);
    }

    int m_type;
    std::vector<std::string>* m_log;
    std::vector<int> m_events;
    std::vector<unsigned char> m_enableBytes;
    std::vector<std::pair<IZone*, IZone*>> m_zoneChanges;
    std::vector<bool> m_visibleCalls;
    int m_saveBytes = -1;
    int m_loadBytes = 0;
    int m_payload = 0;
    std::vector<int> m_loaded;
    int* m_destroyed = nullptr;
};

/// A component that receives events of the ids it subscribes to at its object.
class ListeningComponent : public FakeComponent, public IEventRecv
{
public:
    using FakeComponent::FakeComponent;
    void Subscribe(unsigned int id) { GetOwner()->attach(id, this); }
    void onEvent(const IEvent* event, const EventManager*) override { m_received.push_back(event->m_id); }
    std::vector<std::uint32_t> m_received;
};

/// The level: a zone table, a flat floor at a given height, a flash log, and the lights, sun,
/// fade distances and screen texture that object materials read.
class FakeLevel : public ILevelServices
{
public:
    FakeLevel() { ILevelServices::Set(this); }
    ~FakeLevel() override { ILevelServices::Set(nullptr); }

    IZone* FindZone(int id) override
    {
        for (IZone* zone : m_zones)
        {
            if (zone->GetZoneId() == id)
                return zone;
        }
        return nullptr;
    }
    bool CollisionCheck(const vector3df& start, IZone* zone, const vector3df& end, vector3df& hit) override
    {
        if (!m_hasFloor)
            return false;
        hit = vector3df(start.X, start.Y, m_floor);
        return true;
    }
    void StartFlash(int duration) override { m_flashes.push_back(duration); }
    CGameObject* FindObject(int id) override { return nullptr; }
    int getLightsCount() override { return static_cast<int>(m_lights.size()); }
    bool getLight(int index, SLight& out) override
    {
        if (index < 0 || index >= getLightsCount())
            return false;
        out = m_lights[static_cast<std::size_t>(index)];
        return true;
    }
    vector3df GenDirectionToSun() override { return m_sun; }
    float GetFadeNear() override { return m_fadeNear; }
    float GetFadeFar() override { return m_fadeFar; }
    bool GetPostEffectsScreen(vitrel::video::ITexture*& texture, vitrel::core::vector2d<float>& size) override
    {
        if (!m_hasPostEffects)
            return false;
        texture = m_screenTexture;
        size = m_screenSize;
        return true;
    }

    std::vector<IZone*> m_zones;
    std::vector<SLight> m_lights;
    vector3df m_sun = DefaultDirectionToSun();
    float m_fadeNear = kDefaultFadeNear;
    float m_fadeFar = kDefaultFadeFar;
    bool m_hasPostEffects = false;
    vitrel::video::ITexture* m_screenTexture = nullptr;
    vitrel::core::vector2d<float> m_screenSize;
    bool m_hasFloor = true;
    float m_floor = 0.0f;
    std::vector<int> m_flashes;
};

} // namespace fakes
