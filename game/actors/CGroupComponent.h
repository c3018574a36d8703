#pragma once

#include "game/objects/IComponent.h"

class CAIGroup;
class CComponentEnemyGroup;

/// Component 27: makes its object a member of an AI group of the level's AI controller, reached
/// through the AI services. The object's `GetGroup` answers the group it was put in. Game thread
/// only.
class CGroupComponent : public IComponent
{
public:
    static constexpr int kType = 27;

    explicit CGroupComponent(CGameObject* owner);
    ~CGroupComponent() override;
    CGroupComponent(const CGroupComponent&) = delete;
    CGroupComponent& operator=(const CGroupComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream, reads a private record (one int, the group id, −1 none) and owns it; without,
    /// uses the template's. A cut record keeps the record held before (logged).
    void Load(CMemoryStream* stream) override;
    void Init() override { ReInit(); }
    /// Leaves the group the object was in (when the controller still has it), then joins the
    /// record's group, created when the controller has none with that id; a negative id leaves the
    /// object without a group.
    void ReInit() override;
    void ResetComponent() override {}
    void Update(int) override {}

    int GetCurrentGroupId() const { return currentGroupId; }
    CAIGroup* GetGroup() const { return group; }

private:
    /// The record in use; owned when `ownsTemplate`.
    CComponentEnemyGroup* groupTemplate = nullptr;
    int currentGroupId = -1;
    /// Not owned (the AI controller owns its groups).
    CAIGroup* group = nullptr;
    bool ownsTemplate = false;
};
