/*
 * Connects the level code to the rest of the game. APP_InstallLevelSystems hands over an
 * interface, a table of flow callbacks, a string lookup and a pool hook; after that the level
 * calls in through them. The flow callbacks update progress, settings and trophies and change the
 * states on the application's stack. The other methods are thin: they find their target through a
 * singleton, the device or the current level at the time of the call, and where they check for it
 * and it is absent, the call does nothing or gives null.
 */
#include "app/LevelSystems.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "app/GS_IngameLoading.h"
#include "app/GS_Loading.h"
#include "app/GS_MainMenuLoading.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/IVideoDriver.h"
#include "engine/os/Printer.h"
#include "game/combat/CAIController.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletComponent.h"
#include "game/actors/CItemsDroppableComponent.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/actors/RemotePlayerComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/combat/PickupManager.h"
#include "game/fx/CCameraShaker.h"
#include "game/fx/CDecalComponent.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "app/GS_InGameMenuFlash.h"
#include "app/GS_MissionFailed.h"
#include "game/level/LevelShellServices.h"
#include "game/ui/hud/QuickTapMinigame.h"
#include "game/ui/ingame/SummaryKind.h"
#include "game/objects/CComponentAIController.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/IStateAutomatAI.h"
#include "game/script/CLuaScriptManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/sound/EnemySoundsManager.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"

namespace
{

// The scene manager as the game's own class, which the global root and the switch to the normal
// camera need. Null without a device or when the scene manager is of another class; calls that the
// base class offers go through scene() instead.
CVeshSceneManager* gameScene()
{
    return g_device ? dynamic_cast<CVeshSceneManager*>(g_device->getSceneManager()) : nullptr;
}

vitrel::scene::CSceneManager* scene()
{
    return g_device ? g_device->getSceneManager() : nullptr;
}

/// The speed at which the pause menu gives the camera its normal field of view back.
constexpr float kFovRestoreSpeed = 170.0f;

CTrophyManager* trophies()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
}

/// A pooled element taken back by its pool's `Clear` (a respawn, a restart, a lost graphics
/// context): its effect starts again from nothing and its bullet's tracer is hidden, so nothing
/// stays half played or in flight.
void clearPooledElement(CGameObject* element)
{
    // GetComponent's result goes straight into the cast, and a null stays null, so an element may
    // have an effect, a bullet, both or neither.
    if (auto* effect = dynamic_cast<CEffectComponent*>(element->GetComponent(CEffectComponent::Id)))
        effect->Restart(true);
    if (auto* bullet = dynamic_cast<CBulletComponent*>(element->GetComponent(CBulletComponent::kType)))
        bullet->HideSceneNode();
}

// ---- The level's flow ----

int progressZoneGroup()
{
    // Without saved progress the answer is 0, the same value startSinglePlayerLevel stores for a
    // level begun from its start.
    return CGameProgress::Singleton ? CGameProgress::Singleton->m_iZoneGroup : 0;
}

void onLevelFailed()
{
    if (CTrophyManager* achievements = trophies())
        achievements->OnSpLevelFail();
}

void onLevelWon(bool finalBattle)
{
    // The reward is given for the level still recorded as current, so it has to come before
    // startSinglePlayerLevel stores the index of the next one.
    if (CGameProgress::Singleton)
        CGameProgress::Singleton->GetUpgradesManager()->GiveRewardLevelWin(
            CGameProgress::Singleton->m_iCurrentLevel);
    if (CTrophyManager* achievements = trophies())
        achievements->OnSpLevelSuccess();
    if (CGameProgress::Singleton)
        CGameProgress::Singleton->UpdateNextLevelStartingWeapons();
    if (CGameSettings::Singleton)
    {
        // Winning the final battle opens the hardcore difficulty, saved with the settings below.
        if (finalBattle)
            CGameSettings::Singleton->m_bHardcoreUnlocked = true;
        // The counter is raised before Save, so that the new count and the hardcore flag reach the
        // saved settings in one write.
        CGameSettings::Singleton->IncreaseCompletedLevelsCounter();
        CGameSettings::Singleton->Save();
    }
    // The summary screen says what the level earned; it darkens the level as it stands.
    Menus::MakeSingleplayerSummary();
    FlashManager::GetInstance()->PushMenu("IgmSummaryScreen");
}

void pushMissionFailed()
{
    if (g_app)
        g_app->PushState(new GS_MissionFailed());
}

void pushIngameLoading(int kind, int spawnPointId)
{
    if (!g_app)
        return;
    // Only kind 1 passes true to the loading state; every other kind passes false. The spawn point
    // is filled in before the push, so the state already has it when the stack first runs it.
    auto* loading = new GS_IngameLoading(kind == 1);
    loading->m_startPoint = spawnPointId;
    g_app->PushState(loading);
}

// Declared ahead because startSinglePlayerLevel, defined before them, uses both when the campaign
// ends early.
void showCredits();
void quitToMainMenu(bool resetFrontEnd);

/// Whether the mounted data set holds the level file `levelFile`.
bool DataSetHoldsLevel(const char* levelFile)
{
    vitrel::io::IFileSystem* files = g_device ? g_device->getFileSystem().get() : nullptr;
    // With no file system to ask, the answer is yes, so a check that could not be made does not
    // end the campaign. With one, a null name counts as a missing level.
    return files == nullptr || (levelFile != nullptr && files->existFile(levelFile));
}

// Records the level as current and unlocked, saves, prepares trophies and armour, and only then
// gives control to the loading state. Index 0 and negative indices skip the test for a missing
// file, so they go on to load whatever the data set holds.
void startSinglePlayerLevel(int index, const char* levelFile)
{
    // A data set may hold only the first levels of the campaign. Its last level leads where the
    // campaign's last one does, to the credits in the main menu, with the campaign complete,
    // instead of to a level that cannot load.
    if (index > 0 && !DataSetHoldsLevel(levelFile))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "the data set has no level %s: the campaign ends with the level before",
                                  levelFile != nullptr ? levelFile : "(none)");
        if (CGameProgress* progress = CGameProgress::Singleton)
        {
            // Only the zone group is cleared; m_iCurrentLevel keeps its earlier value, because the
            // level asked for does not start.
            progress->m_iZoneGroup = 0;
            progress->Save();
        }
        showCredits();
        quitToMainMenu(true);
        return;
    }
    if (CGameProgress* progress = CGameProgress::Singleton)
    {
        // The range test protects the array. An index outside it, such as -1, unlocks nothing but
        // is still stored as the current level below.
        if (index >= 0 && index < CGameProgress::LEVEL_COUNT)
            progress->m_levelUnlocked[index] = 1;
        progress->m_iCurrentLevel = index;
        progress->m_iZoneGroup = 0;
        // Saved before loading begins, so the stored progress already names this level, with zone
        // group 0, while it loads.
        progress->Save();
    }
    if (CTrophyManager* achievements = trophies())
        achievements->OnSpLevelStart();
    // The player starts the level in the best armour owned.
    if (CUpgradesManager* upgrades =
            CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr)
        upgrades->GetArmorManager()->ActivateArmor(true);
    // Closes the open menus, among them the summary screen that onLevelWon pushed, before the
    // states under them are replaced.
    FlashManager::GetInstance()->PopAll();
    APP_StartLevel(levelFile);
}

// Shows nothing by itself: it raises a flag for the main menu, so the caller also has to go there,
// as startSinglePlayerLevel does with quitToMainMenu straight afterwards.
void showCredits()
{
    GS_FlashMainMenu::s_showCredits = true;
}

void quitToMainMenu(bool resetFrontEnd)
{
    // The front end's step is reset even when there is no application and the rest of the function
    // is skipped.
    if (resetFrontEnd && CGameSettings::Singleton)
        CGameSettings::Singleton->m_iFrontEndStep = 0;
    if (!g_app)
        return;
    // The stack is emptied before the push, so the loading state becomes the only one on it.
    g_app->ClearStateStack();
    g_app->ResetTouch();
    g_app->PushState(new GS_MainMenuLoading());
}

void pushIngameMenu()
{
    if (g_app)
        g_app->PushState(new GS_InGameMenuFlash());
}

bool isSummaryOrLoading()
{
    return CGameSettings::Singleton &&
           (CGameSettings::Singleton->m_bSummaryShown || CGameSettings::Singleton->m_bLoadingShown);
}

// ---- The level's texts ----

/// Looks `name` up in the level's string pack, which is current only for the lookup.
bool levelString(const char* name, CLevel::SLevelString& out)
{
    CStrings* level = g_app ? g_app->GetLevelStrings() : nullptr;
    if (!level)
        return false;
    // The level's pack has to be current before the name is looked up. The main pack is put back
    // further down on both outcomes, found or not, so no path may return in between.
    g_app->SetCurrentStrings(level);
    const int id = level->GetStringIdFromName(name);
    // A negative id means the name is unknown; the output is then left as the caller passed it and
    // the function returns false.
    if (id >= 0)
    {
        out.id = id;
        out.text = level->GetString(id);
        out.soundLabel = level->GetVoice(id);
    }
    g_app->SetCurrentStrings(g_app->GetMainStrings());
    return id >= 0;
}

} // namespace

// The manager has to go back through DestroyWeaponManager and not a plain delete, which would
// leave out the return of loaded rounds to the stock.
CWeaponManager* LevelSystems::CreateWeaponManager()
{
    return new CWeaponManager();
}

void LevelSystems::DestroyWeaponManager(CWeaponManager* weapons)
{
    // Loaded premium rounds go back to the saved stock before the weapons are freed.
    if (weapons)
        weapons->RestoreLoadedAmmoFromAllWeapons();
    delete weapons;
}

PickupManager* LevelSystems::CreatePickupManager()
{
    return new PickupManager();
}

void LevelSystems::DestroyPickupManager(PickupManager* pickups)
{
    delete pickups;
}

namespace
{
// The pickup manager belongs to the current level, so it is looked up on each call and no pointer
// is kept across levels. Without a level the pickup methods below do nothing.
PickupManager* levelPickups()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetPickupManager() : nullptr;
}
} // namespace

void LevelSystems::InitPickups()
{
    if (PickupManager* pickups = levelPickups())
        pickups->Init();
}

void LevelSystems::EnsureEnemySounds()
{
    EnemySoundsManager::GetInstance();
}

void LevelSystems::UpdateQuickTap(int bt)
{
    if (QuickTapMinigame* game = QuickTapMinigame::Singleton)
        game->Update(bt);
}

void LevelSystems::ResetQuickTap()
{
    if (QuickTapMinigame* game = QuickTapMinigame::Singleton)
        game->Reset();
}

void LevelSystems::ClearScriptAnimatedObject()
{
    // The pointer is static and is not tied to one camera or level, so it has to be cleared by
    // hand when the object it names goes away.
    CGameCamera::s_animObject = nullptr;
}

void LevelSystems::EnableAutomat(CGameObject* object, bool enable)
{
    if (!object)
        return;
    // Goes through all components instead of asking for one id, so every component that implements
    // the interface is switched, even when the object has several.
    for (IComponent* component : object->GetComponents())
        if (auto* automat = dynamic_cast<IStateAutomatAI*>(component))
            automat->EnableAutomat(enable);
}

void LevelSystems::UpdateShaker(int bt)
{
    CCameraShaker::GetInstance()->UpdateCamera(bt);
}

void LevelSystems::ResetShaker()
{
    CCameraShaker::GetInstance()->Reset();
}

void LevelSystems::UpdateEnemySounds(int bt)
{
    EnemySoundsManager::GetInstance()->Update(bt);
}

void LevelSystems::UpdatePickups(int bt)
{
    if (PickupManager* pickups = levelPickups())
        pickups->Update(bt);
}

void LevelSystems::ResetPickups()
{
    if (PickupManager* pickups = levelPickups())
        pickups->Reset();
}

void LevelSystems::SetPickupBillboardsVisible(bool visible)
{
    if (PickupManager* pickups = levelPickups())
        pickups->SetBillboardsVisible(visible);
}

void LevelSystems::WeaponsOnLevelStart()
{
    // The weapon manager is reached through the current level, here and in the weapon methods
    // below. A call made while no level is set, or before the level has its manager, is dropped
    // and not repeated later.
    CLevel* level = CLevel::GetLevel();
    if (CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr)
        weapons->OnLevelStart();
}

void LevelSystems::AddLevelWeapons()
{
    if (CGameProgress::Singleton)
        CGameProgress::Singleton->AddLevelWeapons();
}

void LevelSystems::UpdateWeapons(int bt)
{
    CLevel* level = CLevel::GetLevel();
    if (CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr)
        weapons->Update(bt);
}

void LevelSystems::DrawCrosshair(int alpha)
{
    CLevel* level = CLevel::GetLevel();
    if (CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr)
        weapons->DrawCrosshair(alpha);
}

void LevelSystems::SetWeaponsPlayer(CGameObject* player)
{
    CLevel* level = CLevel::GetLevel();
    if (CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr)
        weapons->SetPlayerObject(player);
}

void LevelSystems::StopShooting()
{
    CLevel* level = CLevel::GetLevel();
    if (CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr)
        weapons->StopShooting(false);
}

void LevelSystems::CreateAIController()
{
    // The controller's settings come from the AI template object of the object library.
    constexpr int kAIControllerTemplate = 13502;
    constexpr int kAIControllerRecord = 22;
    CLevel* level = CLevel::GetLevel();
    CGameObjectManager* objects = level ? level->GetGameObjectManager() : nullptr;
    // Settings stay null without a level, without an object manager or when the record is of
    // another class. The controller is created all the same and is given the null.
    const auto* settings =
        objects ? dynamic_cast<const CComponentAIController*>(
                      objects->GetComponentTemplateFromObject(kAIControllerTemplate, kAIControllerRecord))
                : nullptr;
    // There is one controller at a time, so the old one goes first. The pointer from new is not
    // kept here: the methods below reach the controller through Singleton.
    delete CAIController::Singleton;
    new CAIController(settings);
}

void LevelSystems::DestroyAIController()
{
    delete CAIController::Singleton;
}

// A group asked for while there is no controller is dropped and not remembered, so
// CreateAIController has to come first.
void LevelSystems::CreateAIGroup(int groupId)
{
    if (CAIController::Singleton)
        CAIController::Singleton->CreateGroup(groupId);
}

void LevelSystems::ResetAI()
{
    if (CAIController::Singleton)
        CAIController::Singleton->Reset();
}

void LevelSystems::UpdateAI(int dt)
{
    if (CAIController::Singleton)
        CAIController::Singleton->Update(dt);
}

void LevelSystems::CreateScriptHost()
{
    // Unlike CreateAIController, this keeps an existing manager, so a second call leaves the
    // scripts' state alone. A fresh start needs DestroyScriptHost first.
    if (!CLuaScriptManager::Singleton)
        new CLuaScriptManager();
}

void LevelSystems::DestroyScriptHost()
{
    delete CLuaScriptManager::Singleton;
}

vitrel::io::IFileSystem* LevelSystems::GetFileSystem()
{
    // The raw pointer carries no ownership: the caller must neither delete it nor use it after the
    // device is gone.
    return g_device ? g_device->getFileSystem().get() : nullptr;
}

vitrel::scene::ISceneNode* LevelSystems::GetGlobalRoot()
{
    CVeshSceneManager* manager = gameScene();
    return manager ? manager->getGlobalRoot() : nullptr;
}

void LevelSystems::UpdateScene(float time)
{
    if (vitrel::scene::CSceneManager* manager = scene())
        manager->update(time, false);
}

void LevelSystems::DrawScene()
{
    if (vitrel::scene::CSceneManager* manager = scene())
        manager->drawAll();
}

void LevelSystems::ClearScene()
{
    if (vitrel::scene::CSceneManager* manager = scene())
        manager->clear();
}

void LevelSystems::ClearActiveCamera()
{
    if (vitrel::scene::CSceneManager* manager = scene())
        manager->setActiveCamera(nullptr);
}

void LevelSystems::SwitchToNormalCamera()
{
    if (CVeshSceneManager* manager = gameScene())
        manager->switchToNormalCamera();
}

void LevelSystems::ReleaseRenderResources()
{
    vitrel::video::IVideoDriver* driver = g_device ? g_device->getVideoDriver() : nullptr;
    if (!driver)
        return;
    // The two managers are tested separately, so a driver that lacks one still has the other's
    // resources released.
    if (vitrel::video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager())
    {
        renderers->clearUnusedInstances();
        renderers->removeAll();
    }
    if (vitrel::video::CTextureManager* textures = driver->getTextureManager())
    {
        textures->clearPlaceHolders();
        textures->removeAll(false);
    }
}

// The camera is a game object itself and not a component of one, so a cast of the object is
// enough. Null, or an object that is no camera, gives null.
CGameCamera* LevelSystems::AsGameCamera(CGameObject* object)
{
    return dynamic_cast<CGameCamera*>(object);
}

// Gives null for a missing player or component. The setters below that take the component accept
// null, so the result can be passed on without a test.
PlayerComponent* LevelSystems::GetPlayerComponent(CGameObject* player)
{
    return player ? dynamic_cast<PlayerComponent*>(player->GetComponent(PlayerComponent::kType)) : nullptr;
}

void LevelSystems::SetPlayerIndex(PlayerComponent* component, int index)
{
    if (component)
        component->mpPlayerIndex = index;
}

// Sets the index and the spawn point together, while SetPlayerIndex leaves the spawn point as it
// was.
void LevelSystems::SetMatchPlayer(PlayerComponent* component, int index, int spawnPoint)
{
    if (!component)
        return;
    component->mpPlayerIndex = index;
    component->mpSpawnPointId = spawnPoint;
}

void LevelSystems::SetRemotePlayer(CGameObject* avatar, int index, int spawnPoint)
{
    auto* remote =
        avatar ? dynamic_cast<RemotePlayerComponent*>(avatar->GetComponent(RemotePlayerComponent::kType))
               : nullptr;
    if (!remote)
        return;
    // One index serves for both the player and the voice, so the two fields have to change
    // together.
    remote->playerIndex = index;
    remote->voiceIndex = index;
    remote->spawnPointId = spawnPoint;
}

void LevelSystems::SetCameraTarget(CGameCamera* camera, CGameObject* player, float height,
                                   const vitrel::core::vector3d<float>& up)
{
    if (camera)
        camera->setTarget(player, 0.0f, height, up);
}

// Only the component is tested: a null camera is stored too, which clears the link. That matters
// when the camera goes away before the player does.
void LevelSystems::SetPlayerCamera(PlayerComponent* component, CGameCamera* camera)
{
    if (component)
        component->camera = camera;
}

void LevelSystems::RestoreCameraFov(CGameCamera* camera)
{
    // Starts an interpolation towards the normal field of view instead of setting it, so the view
    // changes over several frames.
    if (camera)
        camera->SetFovInterpolation(CGameCamera::FOV, kFovRestoreSpeed);
}

void LevelSystems::RestartEffect(IComponent* effect)
{
    // The caller may pass a component of any class; for null or another class the cast gives null
    // and nothing happens. ActivateDecal works the same way.
    if (auto* component = dynamic_cast<CEffectComponent*>(effect))
        component->Restart(false);
}

void LevelSystems::ActivateDecal(IComponent* decal)
{
    if (auto* component = dynamic_cast<CDecalComponent*>(decal))
        component->Activate();
}

void LevelSystems::DropItems(CGameObject* object)
{
    CItemsDroppableComponent::DropItemsOf(object);
}

void LevelSystems::OnObjectDestroyed()
{
    if (CTrophyManager* achievements = trophies())
        achievements->OnObjectDestroyed();
}

LevelSystems& LevelSystems::Instance()
{
    // Created on the first call and kept until the program exits, so the pointer given to
    // ILevelSystems stays valid.
    static LevelSystems systems;
    return systems;
}

void APP_InstallLevelSystems()
{
    ILevelSystems::Set(&LevelSystems::Instance());

    // The table is read, changed and put back, so entries not named here keep what was installed
    // before. Starting from an empty table would wipe them out.
    SLevelShellServices flow = LEVEL_GetShellServices();
    flow.getProgressZoneGroup = &progressZoneGroup;
    flow.onLevelFailed = &onLevelFailed;
    flow.onLevelWon = &onLevelWon;
    flow.pushMissionFailed = &pushMissionFailed;
    flow.pushIngameLoading = &pushIngameLoading;
    flow.startSinglePlayerLevel = &startSinglePlayerLevel;
    flow.showCredits = &showCredits;
    flow.quitToMainMenu = &quitToMainMenu;
    flow.pushIngameMenu = &pushIngameMenu;
    flow.isSummaryOrLoading = &isSummaryOrLoading;
    LEVEL_InstallShellServices(flow);

    CLevel::SetLevelStringLookup(&levelString);

    // The pool hooks are handled in the same way: only onClearElement is replaced, and the other
    // hooks survive.
    CPool::SHooks pools = CPool::GetHooks();
    pools.onClearElement = &clearPooledElement;
    CPool::InstallHooks(pools);
}

CPlayerBaseComponent* LevelSystems::GetPlayerBaseComponent(CGameObject* player)
{
    return player ? dynamic_cast<CPlayerBaseComponent*>(player->GetComponent(CPlayerBaseComponent::kType))
                  : nullptr;
}

void LevelSystems::StopShootSound(CGameObject* object)
{
    // Uses the object's own field for the soldier component. An object that is null or no soldier
    // is passed over, so the caller can hand in any object that may have been shooting.
    if (auto* soldier = object ? dynamic_cast<CSoldierAIComponent*>(object->m_soldierAIComponent) : nullptr)
        soldier->StopShootSound();
}

// Replaces everything on the state stack with the loading state for one level file. Progress and
// trophies are not touched here; startSinglePlayerLevel deals with them before it calls this.
void APP_StartLevel(const char* levelFile)
{
    if (!g_app)
        return;
    g_app->ClearStateStack();
    g_app->ResetTouch();
    auto* loading = new GS_Loading();
    // The file name is set before the push, so the state has it from its first step on the stack.
    loading->m_levelFile = levelFile ? levelFile : "";
    g_app->PushState(loading);
}
