/*
 * Spawns enemies at the owner object's position while its zone is active, and keeps track of them
 * until they are disabled or deleted. Load copies the id lists from the record, Init clears old
 * spawns and shuffles those lists, and Update then drops disabled enemies, checks the limits and
 * calls SpawnEnemy. The list of spawned enemies goes together with a live count on the level that
 * other code can read and change, so additions and removals here have to adjust both. SaveSave and
 * SaveLoad share one stream layout and must be changed together.
 */
#include "game/combat/CEnemySpawnPointComponent.h"

#include "engine/core/matrix4.h"
#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ICameraSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentEnemySpawnPoint.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/IZone.h"
#include "game/objects/OwnedComponentRecord.h"
#include "engine/core/vitrelMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using vitrel::os::Printer;

namespace
{

/// The int16 fields of the checkpoint block keep their value within the int16 range.
short Saturate16(int value)
{
    // A timer of 40000 is stored as 32767; a bare cast would typically wrap it to -25536.
    return static_cast<short>(std::clamp(value, -32768, 32767));
}

/// Reads past one object's checkpoint record (as `CGameObject::SaveSave` writes it) without an
/// object to read it into: the fixed header, then each component record by its block length.
bool SkipObjectRecord(CMemoryStream* stream)
{
    // Enabled flag, position, rotation and scale, zone id.
    constexpr int kHeaderBytes = 1 + 3 * 12 + 4;
    // The header is 41 bytes long. Checking the remainder first keeps the position from being
    // moved past the end of the stream.
    if (stream->GetSize() - stream->GetPos() < kHeaderBytes)
        return false;
    stream->SetPos(stream->GetPos() + kHeaderBytes);
    short count = 0;
    // A negative count cannot come from a valid record, so it is reported as damage.
    if (!stream->Read(count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i)
    {
        std::int32_t type = 0;
        // The type is read just to step over it; the block's own length tells how far to skip, so
        // unknown component types pass as well.
        if (!stream->Read(type) || !stream->SkipBlock())
            return false;
    }
    return true;
}

ISoldierAI* SoldierOf(CGameObject* object)
{
    return object != nullptr ? dynamic_cast<ISoldierAI*>(object->m_soldierAIComponent) : nullptr;
}

} // namespace

CEnemySpawnPointComponent::CEnemySpawnPointComponent(CGameObject* owner) : IComponent(owner)
{
    // Registered for the whole lifetime of the component; the destructor must detach, or the
    // manager would keep a pointer to a destroyed listener.
    if (GlobalEventManager::Singleton != nullptr)
        GlobalEventManager::Singleton->attach(kObjectDeletedEvent, this);
}

CEnemySpawnPointComponent::~CEnemySpawnPointComponent()
{
    DespawnEnemies();
    if (ownsRecord)
        delete record;
    if (GlobalEventManager::Singleton != nullptr)
        GlobalEventManager::Singleton->detach(kObjectDeletedEvent, this);
}

void CEnemySpawnPointComponent::Load(CMemoryStream* stream)
{
    LoadOwnedComponentRecord(stream, m_template, record, ownsRecord);
    if (record != nullptr)
    {
        // Copies, because Shuffle and SpawnEnemy reorder these lists. The record, which may be the
        // template's, keeps its own order.
        enemyTemplateIds = record->m_enemyTemplateIds;
        waypointIds = record->m_waypointIds;
    }
    else
    {
        enemyTemplateIds.clear();
        waypointIds.clear();
    }
}

void CEnemySpawnPointComponent::Init()
{
    // Starting from zero makes the first enemy wait for the full spawn delay as well.
    spawnTimer = 0;
    spawnedCount = 0;
    DespawnEnemies();
    Shuffle(enemyTemplateIds);
    Shuffle(waypointIds);
}

void CEnemySpawnPointComponent::Shuffle(std::vector<int>& ids)
{
    for (std::size_t i = 1; i < ids.size(); ++i)
    {
        // A Fisher-Yates shuffle: position i swaps with a random one from 0 to i, itself included.
        // For i = 2 a masked value of 32767 gives 32767 % 3 = 1, so entries 2 and 1 trade places.
        // Lists with fewer than two ids are left alone.
        const std::size_t j = static_cast<std::size_t>(std::rand() & 0x7FFF) % (i + 1);
        std::swap(ids[i], ids[j]);
    }
}

// Does not touch the list or the live count; callers handle those themselves.
void CEnemySpawnPointComponent::ReleaseEnemy(CGameObject* enemy)
{
    enemy->SetZone(nullptr);
    enemy->ReqInvalidate();
}

void CEnemySpawnPointComponent::AddLiveEnemies(int delta) const
{
    if (CLevel* level = CLevel::GetLevel())
        level->SetSpawnedEnemies(level->GetSpawnedEnemies() + delta);
}

void CEnemySpawnPointComponent::Update(int elapsedMs)
{
    // Enemies whose objects were disabled (dead and gone, or taken away) are forgotten; they left
    // the live count when they died.
    for (auto it = spawnedEnemies.begin(); it != spawnedEnemies.end();)
    {
        // This pass comes before the early returns below, so disabled enemies are dropped even
        // while the spawn point is off or its zone is inactive.
        if (!(*it)->IsEnabled())
        {
            ReleaseEnemy(*it);
            it = spawnedEnemies.erase(it);
        }
        else
            ++it;
    }

    IZone* zone = m_owner->GetZone();
    if (record == nullptr || !m_owner->IsEnabled() || zone == nullptr || zone->GetActiveCount() < 1)
        return;

    const int alive = GetAliveEnemiesCount();
    // Time counts only while there is room for another enemy. With a cap of 2 and a delay of 3000,
    // the second spawn resets the timer and the count stops, so a replacement comes at least 3000
    // ms after one of them dies.
    if (alive < record->m_maxAliveCount)
        spawnTimer += elapsedMs;
    // A limit of zero or less means there is no limit on the total.
    if (record->m_maxSpawnCount > 0 && spawnedCount >= record->m_maxSpawnCount)
        return;
    if (alive >= record->m_maxAliveCount || spawnTimer < record->m_spawnDelay)
        return;
    CLevel* level = CLevel::GetLevel();
    // The level's own cap applies on top of this point's limits. The timer is not reset when this
    // or a later check refuses, so the spawn follows on the first update that passes them all.
    if (level == nullptr || level->GetSpawnedEnemies() >= level->GetMaxSpawnedEnemies())
        return;
    if (PlayerIsTooCloseToSpawn())
        return;
    if (record->m_checkCameraView && CameraIsLookingAtSpawnpoint())
        return;

    if (CGameObject* enemy = SpawnEnemy())
    {
        // This total does not fall when enemies die; it is what m_maxSpawnCount is compared with.
        ++spawnedCount;
        spawnedEnemies.push_back(enemy);
        AddLiveEnemies(1);
    }
}

// Returns null when no template yields an object. The list entry, the total and the live count are
// left to Update.
CGameObject* CEnemySpawnPointComponent::SpawnEnemy()
{
    CLevel* level = CLevel::GetLevel();
    if (level == nullptr)
        return nullptr;
    CGameObject* enemy = nullptr;
    // Ids that yield no object are passed over and keep their place. With {5, 7, 9}, where 5
    // yields nothing, 7 is used and the list becomes {5, 9, 7}.
    for (auto it = enemyTemplateIds.begin(); it != enemyTemplateIds.end(); ++it)
    {
        enemy = level->GetElementById(*it, true, true);
        if (enemy != nullptr)
        {
            // The used template goes to the back, so the others come first next time.
            std::rotate(it, it + 1, enemyTemplateIds.end());
            break;
        }
    }
    if (enemy == nullptr)
        return nullptr;

    // Reset only once an object has been found, so a failed attempt is repeated on the next update
    // without another delay.
    spawnTimer = 0;
    enemy->Init(nullptr);
    enemy->ResetObject();
    enemy->SetPosition(m_owner->GetPosition());
    enemy->SetRotation(m_owner->GetRotation());
    // Has to follow SetPosition, so that the old position is reset with the enemy already at the
    // spawn point.
    enemy->ResetOldPosition();
    enemy->SetZone(m_owner->GetZone());

    if (record != nullptr && !record->m_waypointIds.empty() && !waypointIds.empty())
    {
        if (ISoldierAI* soldier = SoldierOf(enemy))
        {
            soldier->SetScriptMarker(1);
            soldier->StarRunningToWaypoint(waypointIds.front());
            soldier->SetForceCover(record->m_forceCover);
        }
        // The next enemy gets the next waypoint: {3, 8, 4} becomes {8, 4, 3}. The turn passes on
        // even if this enemy has no soldier AI to send there.
        if (record->m_waypointIds.size() > 1)
            std::rotate(waypointIds.begin(), waypointIds.begin() + 1, waypointIds.end());
    }
    return enemy;
}

// Used by Init, SaveLoad and the destructor to start from an empty list.
void CEnemySpawnPointComponent::DespawnEnemies()
{
    while (!spawnedEnemies.empty())
    {
        CGameObject* enemy = spawnedEnemies.front();
        // Taken off the list before it is disabled, so a deletion event raised during the calls
        // below would not find it and count it a second time.
        spawnedEnemies.pop_front();
        enemy->Enable(false);
        ReleaseEnemy(enemy);
        if (enemy->m_awarenessComponent != nullptr)
            enemy->m_awarenessComponent->ResetComponent();
        AddLiveEnemies(-1);
    }
}

void CEnemySpawnPointComponent::onEvent(const IEvent* event, const EventManager* /*manager*/)
{
    if (event == nullptr || event->m_id != kObjectDeletedEvent)
        return;
    const auto* deleted = static_cast<const EvGenericParam*>(event);
    // Used purely as an address to compare; the object is on its way out and must not be read
    // through this pointer.
    const auto* object = static_cast<const CGameObject*>(deleted->m_param);
    const std::size_t before = spawnedEnemies.size();
    spawnedEnemies.remove_if([object](const CGameObject* enemy) { return enemy == object; });
    // The event also arrives for objects this point did not spawn; the sizes are then equal and
    // the count changes by 0.
    AddLiveEnemies(-static_cast<int>(before - spawnedEnemies.size()));
}

bool CEnemySpawnPointComponent::AllEnemiesAreSpawned() const
{
    // Without a record nothing can be spawned, so the work counts as finished.
    return record == nullptr || spawnedCount >= record->m_maxSpawnCount;
}

bool CEnemySpawnPointComponent::AllSpawnedEnemiesAreDead() const
{
    // A disabled point spawns nothing more, so it need not reach its total first. With no enemies
    // on the list the answer below is true.
    if (m_owner->IsEnabled() && !AllEnemiesAreSpawned())
        return false;
    return std::all_of(spawnedEnemies.begin(), spawnedEnemies.end(),
                       [](const CGameObject* enemy) { return enemy->IsDead(); });
}

int CEnemySpawnPointComponent::GetAliveEnemiesCount() const
{
    // The dead stay on the list until their objects are disabled, so the list's size would be too
    // high here.
    return static_cast<int>(std::count_if(spawnedEnemies.begin(), spawnedEnemies.end(),
                                          [](const CGameObject* enemy) { return !enemy->IsDead(); }));
}

bool CEnemySpawnPointComponent::PlayerIsTooCloseToSpawn() const
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    // Without a player there is nobody to be too close to, and spawning is not held back.
    if (player == nullptr || record == nullptr)
        return false;
    const auto delta = m_owner->GetPosition() - player->GetPosition();
    const float distance = std::sqrt(delta.X * delta.X + delta.Y * delta.Y + delta.Z * delta.Z);
    // Strictly nearer counts as too close; a player at exactly the minimum distance does not block
    // the spawn.
    return static_cast<float>(record->m_minPlayerDistance) > distance;
}

bool CEnemySpawnPointComponent::CameraIsLookingAtSpawnpoint() const
{
    vitrel::scene::ICameraSceneNode* camera = g_sceneManager ? g_sceneManager->getActiveCamera() : nullptr;
    if (camera == nullptr)
        return false;
    // Height is ignored: the test works on the ground plane alone.
    return IsInFrontOfCamera(camera->getAbsoluteTransformation(), m_owner->GetPosition().X,
                             m_owner->GetPosition().Y);
}

bool CEnemySpawnPointComponent::IsInFrontOfCamera(const vitrel::core::CMatrix4<float>& m, float x, float y)
{
    // The camera's heading about Z as the engine's matrix-to-Euler conversion gives it.
    const double pitch = -std::asin(std::clamp(static_cast<double>(m[2]), -1.0, 1.0));
    // Close to zero when the camera points straight up or down. Dividing by it would then be
    // meaningless, so the heading comes from two other matrix elements.
    const double k = std::cos(pitch);
    double heading = std::fabs(k) > 1e-8 ? std::atan2(m[1] / k, m[0] / k) : std::atan2(-m[4], m[5]);
    heading *= 57.29577951308232;
    if (heading < 0.0)
        heading += 360.0;
    const float a = static_cast<float>(heading + 90.0) * vitrel::core::DEGTORAD;
    // The sign of a dot product between the viewing direction and the offset from the camera's
    // position, m[12] and m[13]. An identity matrix gives heading 0 and direction (0, 1), so (50,
    // 10) is in front and (50, -10) is behind. This is a half-plane, wider than the visible
    // picture.
    return (x - m[12]) * std::cos(a) + (y - m[13]) * std::sin(a) >= 0.0f;
}

void CEnemySpawnPointComponent::SaveSave(CMemoryStream* stream)
{
    // The count is stored as a short, and the loop below stops at the same number, so the count
    // and the records that follow agree.
    const int count = std::min(static_cast<int>(spawnedEnemies.size()), 32767);
    stream->WriteShort(Saturate16(spawnTimer));
    stream->WriteShort(Saturate16(spawnedCount));
    stream->WriteShort(static_cast<short>(count));
    stream->WriteBool(m_enabled);
    int written = 0;
    for (CGameObject* enemy : spawnedEnemies)
    {
        if (written++ == count)
            break;
        IZone* zone = enemy->GetZone();
        // Zone and template id come before the object's own record, because SaveLoad needs them to
        // obtain an object that can read it.
        stream->WriteInt(zone != nullptr ? zone->GetZoneId() : -1);
        stream->WriteShort(enemy->GetTemplateId());
        enemy->SaveSave(stream);
    }
}

void CEnemySpawnPointComponent::SaveLoad(CMemoryStream* stream)
{
    DespawnEnemies();
    short timer = 0;
    short spawned = 0;
    short count = 0;
    bool enabled = true;
    // Read into locals first, so a truncated block leaves the timer, total and enabled flag
    // unchanged, although the old enemies are already gone.
    if (!stream->Read(timer) || !stream->Read(spawned) || !stream->Read(count) || !stream->Read(enabled))
    {
        Printer::logf(vitrel::ELL_ERROR, "CEnemySpawnPointComponent %d: checkpoint block is truncated",
                      m_owner->GetId());
        return;
    }
    spawnTimer = timer;
    spawnedCount = spawned;
    m_enabled = enabled;

    CLevel* level = CLevel::GetLevel();
    for (int i = 0; i < count; ++i)
    {
        std::int32_t zoneId = -1;
        short templateId = 0;
        if (!stream->Read(zoneId) || !stream->Read(templateId))
        {
            Printer::logf(vitrel::ELL_ERROR, "CEnemySpawnPointComponent %d: saved enemy %d is cut off",
                          m_owner->GetId(), i);
            return;
        }
        IZone* zone = level != nullptr ? level->FindZone(zoneId) : nullptr;
        CGameObject* enemy = zone != nullptr ? level->GetElementById(templateId, true, true) : nullptr;
        if (enemy == nullptr)
        {
            Printer::logf(vitrel::ELL_WARNING,
                          "CEnemySpawnPointComponent %d: saved enemy of template %d in zone %d cannot be "
                          "restored; its record is skipped",
                          m_owner->GetId(), templateId, zoneId);
            // The record has to be stepped over even though no object takes it, or the next enemy
            // would be read from the middle of this one.
            if (!SkipObjectRecord(stream))
            {
                Printer::logf(vitrel::ELL_ERROR,
                              "CEnemySpawnPointComponent %d: skipped enemy record is damaged",
                              m_owner->GetId());
                return;
            }
            continue;
        }
        // Prepared as a freshly spawned enemy, then given its saved state.
        enemy->Init(nullptr);
        enemy->ResetObject();
        enemy->SetZone(zone);
        const bool read = enemy->SaveLoad(stream);
        // Listed and counted even if its record was damaged, so the object stays under this
        // point's control. The spawn total is not raised, since the loaded value already includes
        // this enemy.
        spawnedEnemies.push_back(enemy);
        AddLiveEnemies(1);
        if (!read)
        {
            // Where the damaged record ends is unknown: nothing after it can be trusted.
            Printer::logf(vitrel::ELL_ERROR, "CEnemySpawnPointComponent %d: saved enemy %d is damaged",
                          m_owner->GetId(), i);
            return;
        }
    }
}
