#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IComponent.h"

class CComponentLight;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// Makes its object a dynamic point light (component id 15): an engine light node for the scene,
/// and an entry in the level's light list that objects search each frame for the lights near them.
/// The entry exists from construction; the object's disabling and enabling (component event 21)
/// take it out and put it back. Game thread only.
class CLightComponent : public IComponent
{
public:
    static constexpr int Id = 15;
    /// The rendering layer the game scene treats as a dynamic light.
    static constexpr int kLightLayer = 20000;

    /// Registers with the current level's light list (none without a level).
    explicit CLightComponent(CGameObject* owner);
    /// Deletes an owned record, leaves the level's light list, clears the object's node when it is
    /// the light node, and takes the light node out of the scene.
    ~CLightComponent() override;
    CLightComponent(const CLightComponent&) = delete;
    CLightComponent& operator=(const CLightComponent&) = delete;

    /// Event 21 (data: one byte, the object's new enabled state) adds the light to the level's
    /// list (once) or removes it; other events are ignored.
    void OnEvent(int eventId, const void* data) override;
    int GetType() const override { return Id; }
    /// Takes the record (read from the stream into an owned one, or the template), makes the light
    /// node with the record's colour under the object's node (or as the object's node when it has
    /// none) and keeps the colour. A record the stream cannot hold makes no node.
    void Load(CMemoryStream* stream) override;
    /// Joins the owner's component listeners; leaves the light list when the object is disabled.
    void Init() override;
    void Update(int) override {}

    /// The owner's position (not the light node's).
    vitrel::core::vector3d<float> GetPos() const;
    /// Red, green and blue of the record, each divided by 255.
    const vitrel::core::vector3d<float>& GetColor() const { return m_color; }
    float GetNear() const;
    float GetFar() const;
    /// Does nothing: the light's parameters reach materials through the level's light list.
    void SetLightParams(vitrel::scene::ISceneNode*) {}

    vitrel::scene::ISceneNode* GetLightNode() const { return m_node; }
    const CComponentLight* GetRecord() const { return m_record; }

private:
    /// One reference held.
    vitrel::scene::ISceneNode* m_node = nullptr;
    const CComponentLight* m_record = nullptr;
    bool m_ownsRecord = false;
    vitrel::core::vector3d<float> m_color{0.0f, 0.0f, 0.0f};
};
