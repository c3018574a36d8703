#pragma once

class CAIGroup;
class CGameObject;

/// What the libraries below the AI ask of the level's AI controller: the enemy registry's count
/// (the scripts), registration, alerts and the AI groups (the group component). The controller
/// installs itself while it exists; a group is opaque here and only handled through these calls.
/// Main thread only.
class IAIServices
{
public:
    virtual ~IAIServices() = default;

    /// The number of registered enemies.
    virtual int GetEnemyCount() const = 0;
    virtual void RegisterEnemy(CGameObject* object) = 0;
    virtual void UnregisterEnemy(CGameObject* object) = 0;
    /// Alerts every registered enemy other than `source` that is not alerted yet.
    virtual void AlertEnemies(CGameObject* source) = 0;

    /// The first group (in creation order) with this id, or null.
    virtual CAIGroup* GetGroupById(int id) = 0;
    /// A new group with this id, owned by the controller.
    virtual CAIGroup* CreateGroup(int id) = 0;
    /// Appends `object` to the group's members; nothing for a null group.
    virtual void AddGroupMember(CAIGroup* group, CGameObject* object) = 0;
    /// Erases the first member entry of `object`; nothing for a null group.
    virtual void RemoveGroupMember(CAIGroup* group, CGameObject* object) = 0;

    /// The installed services, or null (no level, or a level without AI).
    static IAIServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IAIServices* services) { s_instance = services; }

private:
    inline static IAIServices* s_instance = nullptr;
};
