// The connections the game makes for itself, seen from its own start-up on the demo data set: the
// services and hooks every library reaches the ones above it through are installed and are the
// game's, the component factory makes every component kind, and what the game reaches through
// them works in the running demo (the more-games button, the camera shake, the checkpoint banner,
// the match banners, the settings, melee kills, bullet time and the soldiers' aim).
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/LevelSystems.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/TextureReference.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CTextureReferenceResolver.h"
#include "flashrt/bitmap_character.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/glyph_provider.h"
#include "game/actors/ActorServices.h"
#include "game/actors/CMeleeCombatComponent.h"
#include "game/combat/CBulletTime.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CombatServices.h"
#include "game/fx/CCameraShaker.h"
#include "game/fx/CCustomResFactory.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/PostEffects.h"
#include "game/fx/FxServices.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/CZone.h"
#include "game/level/CZoneSceneNode.h"
#include "game/level/CZonesManager.h"
#include "game/level/ILevelCheckpoint.h"
#include "game/level/ILevelLoadingServices.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/ILevelSystems.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/screens/IMpKeyboard.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/IAIServices.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IComponent.h"
#include "game/objects/IGyroscopeServices.h"
#include "game/objects/IHealthServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ILevelServices.h"
#include "game/objects/IMinigameServices.h"
#include "game/objects/INavigationServices.h"
#include "game/objects/IPlayerControlServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/ITrophyServices.h"
#include "game/objects/IWeaponServices.h"
#include "game/objects/DebugRender.h"
#include "game/objects/GameText.h"
#include "game/script/StateAutomat.h"
#include "game/script/ScriptFunctions.h"
#include "game/script/functions/ScriptFunctionLibrary.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/ShopServices.h"
#include "game/shop/ShopShellServices.h"
#include "game/sound/SoundServices.h"
#include "game/ui/flash/Flumex.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/IGestureServices.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuStateMakers.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "tests/support/services/ScopedService.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace demorun;

/// The component ids that have a runtime component, and every id below 128 besides.
const int kComponentIds[] = {5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                             24, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 40, 41, 42, 43, 44,
                             45, 46, 47, 49, 51, 52, 53, 54, 55, 59, 60, 61, 64, 65, 66, 71};

/// The menu states whose makers the shop and multiplayer libraries register at start-up.
const char* const kMadeMenuStates[] = {"IgmShopMenu",
                                       "IgmShopProtection",
                                       "IgmShopSpecial",
                                       "IgmShopAmunitionMenu",
                                       "IGMWeaponSelectMenu",
                                       "IgmShopUnlocksMenu",
                                       "IgmUnlockPistolsMenu",
                                       "IgmUnlockShotgunsMenu",
                                       "IgmUnlockSmgsMenu",
                                       "IgmUnlockAssaultRiflesMenu",
                                       "IgmUnlockSkillsMenu",
                                       "IgmShopAmmoMenu",
                                       "IgmShopExplosiveAmunitionMenu",
                                       "IgmShopExtendedMagsMenu",
                                       "MultiplayerMenu",
                                       "OnlineLogin",
                                       "OnlineGameMenu",
                                       "OnlineServerList",
                                       "LocalGameMenu",
                                       "CreateGameMenu",
                                       "JoinGameMenu",
                                       "JoinGameMenuBT",
                                       "LeaderBoardMenu",
                                       "MpCreateGameAdvanced",
                                       "OnlineAdvancedMenu",
                                       "OnlineJoinFriendsMenu",
                                       "OnlineConnectToServer",
                                       "OnlineLoggingInScrn",
                                       "MpChangeNick",
                                       "OnlineInviteFriendsMenu",
                                       "IgmSummaryScreen"};

/// The made menu states the Flash UI holds now (the main menu's, or the HUD's in a level).
std::vector<std::string> HeldMadeMenuStates()
{
    // Asks the menu FX for each name in the table and keeps those it answers with a state. Before
    // the Flash UI exists the list comes back empty, so a caller that needs a state must look for
    // its name in the result.
    std::vector<std::string> held;
    const MyMenuFX* fx = FlashManager::GetInstance() ? FlashManager::GetInstance()->GetMenuFX() : nullptr;
    for (const char* name : kMadeMenuStates)
        if (fx && fx->GetState(name))
            held.push_back(name);
    return held;
}

// Tells the factory loop which answer to expect for an id: a component for a listed one, null for
// the others. Id 7, for example, falls between 6 and 8 in the table, so the search runs to the end
// and returns false. A component kind added to the factory needs its id in the table too.
bool HasComponent(int id)
{
    for (int kind : kComponentIds)
        if (kind == id)
            return true;
    return false;
}

/// The services every library reaches the game through, once the game runs its level.
void ExpectServicesInstalled()
{
    EXPECT_NE(ILevelCheckpoint::Get(), nullptr);
    EXPECT_EQ(ILevelLoadingServices::Get(), FX_GetLevelLoadingServices());
    EXPECT_EQ(ILevelPresentation::Get(), FX_GetLevelPresentation());
    EXPECT_EQ(ILevelSystems::Get(), &LevelSystems::Instance());
    EXPECT_NE(IAIServices::Get(), nullptr);
    EXPECT_EQ(IBulletTimeServices::Get(), COMBAT_GetBulletTimeServices());
    EXPECT_NE(IGyroscopeServices::Get(), nullptr);
    EXPECT_NE(IHudServices::Get(), nullptr);
    EXPECT_NE(IMinigameServices::Get(), nullptr);
    EXPECT_EQ(INavigationServices::Get(), COMBAT_GetNavigationServices());
    EXPECT_NE(IPlayerControlServices::Get(), nullptr);
    EXPECT_EQ(IPlayerServices::Get(), ACTORS_GetPlayerServices());
    EXPECT_EQ(IShopServices::Get(), SHOP_GetShopServices());
    EXPECT_EQ(ISoundServices::Get(), SOUND_GetSoundServices());
    EXPECT_EQ(ITrophyServices::Get(), SHOP_GetTrophyServices());
    EXPECT_EQ(IWeaponServices::Get(), COMBAT_GetWeaponServices());
    EXPECT_NE(IMpKeyboard::Get(), nullptr);
    EXPECT_NE(IGestureServices::Get(), nullptr);
    // These two are asserted because the code below calls through them. An ASSERT in a helper
    // returns from the helper alone, so the calling test carries on after a failure here.
    ASSERT_NE(IHealthServices::Get(), nullptr);
    ASSERT_NE(IMpGameServices::Get(), nullptr);
    // The game's own services answer from the settings the menus change.
    CGameSettings::Singleton->m_iDifficulty = 3;
    EXPECT_EQ(IHealthServices::Get()->GetDifficulty(), 3) << "the health services read the settings";
    CGameSettings::Singleton->m_iDifficulty = 0;
    // The level and script services are asked for only while a played level exists. The menu's
    // background level reports IsMainMenu and is skipped along with the case of no level at all.
    if (CLevel::GetLevel() && !CLevel::GetLevel()->IsMainMenu())
    {
        EXPECT_NE(ILevelServices::Get(), nullptr);
        EXPECT_NE(IScriptServices::Get(), nullptr);
        // Object id 0 must resolve to the level's player, so this goes through the level's real
        // object list and not just through a non-null service.
        EXPECT_EQ(IMpGameServices::Get()->FindObjectById(0), CLevel::GetLevel()->GetPlayer())
            << "the match's game services find the level's objects";
    }
}

/// The hooks the engine and the game's libraries are given at start-up and device creation.
void ExpectHooksInstalled()
{
    // A reference to the live table that device creation reads. The hooks are joined with && in
    // groups, so a failure names the group but not the missing member.
    const vitrel::SDeviceHooks& device = vitrel::getDeviceHooks();
    EXPECT_TRUE(device.createFileSystem && device.createNullDriver && device.createOpenGLES2Driver &&
                device.dropVideoDriver && device.flushVideoDriver && device.create2DDriver &&
                device.drop2DDriver);
    EXPECT_TRUE(device.createSceneManager && device.dropSceneManager && device.postEventToSceneManager &&
                device.createColladaMeshLoader);
    EXPECT_TRUE(device.constructEffects && device.constructBatchMaterials && device.writeBatchMaterials &&
                device.createResFileManager && device.dropResFileManager &&
                device.createAnimationStreamingManager && device.deleteAnimationStreamingManager);
    EXPECT_TRUE(device.deleteParticleSharedBuffers && device.createParticleSystemSceneNode);
    EXPECT_EQ(vitrel::io::getTextureReferenceResolver(),
              &vitrel::video::CTextureReferenceResolver::instance());

    // The zone keeps one table for its navigation mesh, and all three members must be set
    // together: what create makes is for destroy to release.
    const SZoneNavMeshHooks& navMesh = CZone::GetNavMeshHooks();
    EXPECT_TRUE(navMesh.create && navMesh.destroy && navMesh.setVisible);
    // The pools ask the match manager themselves whether a match runs.
    EXPECT_NE(CPool::GetHooks().onClearElement, nullptr);
    EXPECT_NE(CGameObject::GetSceneConstructor(), nullptr);
    // The effects library's camera and zone nodes, and the level scripts' functions.
    EXPECT_EQ(CGameObjectManager::GetCameraMaker(), &CGameCamera::Create);
    EXPECT_NE(CZoneSceneNode::getFrustumListSink(), nullptr);
    // Comparing function addresses shows that this exact registrar is installed; a non-null check
    // would also pass for one left by another test.
    EXPECT_EQ(GetScriptFunctionRegistrar(), &RegisterLibraryScriptFunctions);

    // The Flash runtime's host callbacks: the movie file opener, the fscommand handler, the font
    // files, the pointer rule for named clips, and the textures of images.
    EXPECT_EQ(flashrt::get_file_opener_callback(), &file_opener);
    EXPECT_EQ(flashrt::get_fscommand_callback(), &fscommand_callback_handler);
    EXPECT_EQ(flashrt::get_fontfile_callback(), &::get_fontfile);
    EXPECT_EQ(flashrt::get_sprite_can_handle_mouse_event_callback(), &sprite_can_handle_mouse_event_callback);
    EXPECT_EQ(flashrt::get_texture_loader_callback(), &FlashManager::TextureLoaderCallback);
    EXPECT_NE(flashrt::get_engine_texture_callback(), nullptr);

    // The UI shell: every member the program gives (all but the GPU class and the touch screen's
    // press flags, which keep their defaults), each answering from the running program.
    const SUiShellServices& ui = UI_GetShellServices();
    // Asserted, not expected, because many of these members are called further down and calling a
    // null function pointer would crash the whole test program.
    ASSERT_TRUE(ui.getDevice && ui.getCurrentStrings && ui.getLevelStrings && ui.getFrameStep &&
                ui.setOnlineMode && ui.getOnlineMode && ui.getScreenWidth && ui.getScreenHeight &&
                ui.getDeviceScaleFactor && ui.isLeftHanded && ui.isWLanEnabled && ui.saveInterfaceData &&
                ui.isEndOfMatch);
    ASSERT_TRUE(ui.hasGyroscope && ui.setMenuBackgroundRunning && ui.startLevel && ui.quitApplication &&
                ui.showPromotion && ui.loadStrings && ui.takeMenuResumed && ui.loadInterfaceData &&
                ui.takeReLoadControl && ui.popGameState && ui.getEndOfMatchState && ui.useLevelStrings);
    EXPECT_EQ(ui.getPhoneGPU, nullptr);
    EXPECT_EQ(ui.clearTouchKeyPresses, nullptr);
    // The level start is only compared by address. Calling it here would change the running game
    // under the checks that follow.
    EXPECT_EQ(ui.startLevel, &APP_StartLevel);
    Application* app = Application::GetInstance();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(ui.getDevice(), app->GetDevice());
    EXPECT_EQ(ui.getCurrentStrings(), app->GetCurrentStrings());
    EXPECT_EQ(ui.getLevelStrings(), app->GetLevelStrings());
    // Moving the application's value first shows that the hook reads it live: if the frame step
    // was 16, the hook must now answer 23. A constant or a value copied at start-up would fail.
    // The EXPECT does not return on failure, so the subtraction below is reached either way.
    app->m_frameMs += 7;
    EXPECT_EQ(ui.getFrameStep(), app->m_frameMs);
    app->m_frameMs -= 7;
    EXPECT_EQ(ui.getScreenWidth(), g_ScreenW);
    EXPECT_EQ(ui.getScreenHeight(), g_ScreenH);
    EXPECT_EQ(ui.hasGyroscope(), Application::HasGyroscope());
    // The online mode is tested in both directions. The hook writes 3 and the field must show it,
    // then the field is set to 2 and the hook must read it. Using two different numbers keeps the
    // getter from passing by remembering what the setter was given. The saved request goes back at
    // the end.
    const int onlineMode = app->m_goOnlineRequest;
    ui.setOnlineMode(3);
    EXPECT_EQ(app->m_goOnlineRequest, 3);
    app->m_goOnlineRequest = 2;
    EXPECT_EQ(ui.getOnlineMode(), 2);
    app->m_goOnlineRequest = onlineMode;
    CGameSettings* settings = CGameSettings::Singleton;
    ASSERT_NE(settings, nullptr);
    const bool leftHanded = settings->m_bLeftHanded;
    const bool endOfMatch = settings->m_bEndOfMatchShown;
    // Both values are tried because a hook that always gives the same answer would agree with one
    // of them. The two settings are saved above and put back after the loop, as the same settings
    // object serves the rest of the run.
    for (bool on : {true, false})
    {
        settings->m_bLeftHanded = on;
        settings->m_bEndOfMatchShown = on;
        EXPECT_EQ(ui.isLeftHanded(), on);
        EXPECT_EQ(ui.isEndOfMatch(), on);
    }
    settings->m_bLeftHanded = leftHanded;
    settings->m_bEndOfMatchShown = endOfMatch;
    EXPECT_FALSE(ui.getEndOfMatchState(nullptr, nullptr)) << "no match has ended";
}

/// The services and hooks the game libraries' installers give, removed for the holder's lifetime so
/// that only the program's own start-up can put them back (this test program installs them once
/// for its other tests, and earlier cases of a shard leave theirs); the previous ones return after.
/// Hooks without a getter are left as the program's start-up put them back.
class WithoutLibraryServices
{
public:
    // The members' initializers run before this body, so every saved value is already copied when
    // the clearing starts. Moving a clearing call into an initializer ahead of its saved member
    // would save the emptied value instead.
    WithoutLibraryServices()
    {
        CGameObjectManager::SetCameraMaker(nullptr);
        CZoneSceneNode::setFrustumListSink(nullptr);
        SetScriptFunctionRegistrar(nullptr);
        CZone::SetNavMeshHooks(SZoneNavMeshHooks());
        // Assigning a default-constructed table resets all the device hooks in one step, so a hook
        // added to the struct later is cleared here without another line.
        vitrel::getDeviceHooks() = vitrel::SDeviceHooks();
        vitrel::io::setTextureReferenceResolver(nullptr);
        CGameObject::SetSceneConstructor(nullptr);
        StateAutomat::SetFileSystem(nullptr);
        SwfSetFileSystem(nullptr);
        SetGameLanguageSource(nullptr);
        SetDebugRenderSceneManagerSource(nullptr);
        vitrel::video::CMaterial::setEffectFileFinder(nullptr);
        CLevel::SetLightReader(nullptr);
        MP_InstallShellServices(SMpShellServices());
        SHOP_InstallShellServices(SShopShellServices());
        LEVEL_InstallShellServices(SLevelShellServices());
        // These predicates are plain static function pointers without an installer, so they are
        // cleared directly. ExpectShellInstalled later requires them to be set again.
        PostEffects::s_isLowMemoryDevice = nullptr;
        PostEffects::s_isHighGraphicsDevice = nullptr;
        PostEffects::s_isMultiplayerGame = nullptr;
        CBulletTime::s_isHighGraphicsDevice = nullptr;
        CCustomResFactory::s_isLowMemoryDevice = nullptr;
        MpManager::s_isMenuBackgroundLevel = nullptr;
        UI_InstallShellServices(SUiShellServices());
        flashrt::register_file_opener_callback(nullptr);
        flashrt::register_fscommand_callback(nullptr);
        flashrt::register_fontfile_callback(nullptr);
        flashrt::register_sprite_can_handle_mouse_event_callback(nullptr);
        flashrt::register_texture_loader_callback(nullptr);
        flashrt::register_engine_texture_callback(nullptr);
        // The program registers these again at start-up; without it they stay missing.
        for (const char* name : kMadeMenuStates)
            UI_RegisterMenuStateMaker(name, nullptr);
        for (int id : kComponentIds)
            CComponentFactory::RegisterMaker(id, nullptr);
    }
    // Puts the saved values back through the same setters that cleared them. The body runs before
    // the members are destroyed, so the saved copies are still valid here, and the scoped services
    // return to their previous values after it.
    ~WithoutLibraryServices()
    {
        CGameObjectManager::SetCameraMaker(m_cameraMaker);
        CZoneSceneNode::setFrustumListSink(m_frustumSink);
        SetScriptFunctionRegistrar(m_registrar);
        CZone::SetNavMeshHooks(m_navMesh);
        vitrel::getDeviceHooks() = m_deviceHooks;
        vitrel::io::setTextureReferenceResolver(m_resolver);
        CGameObject::SetSceneConstructor(m_sceneConstructor);
        StateAutomat::SetFileSystem(m_automatFiles);
        SwfSetFileSystem(m_movieFiles);
        LEVEL_InstallShellServices(m_levelShell);
        UI_InstallShellServices(m_uiShell);
        flashrt::register_file_opener_callback(m_fileOpener);
        flashrt::register_fscommand_callback(m_fscommand);
        flashrt::register_fontfile_callback(m_fontFile);
        flashrt::register_sprite_can_handle_mouse_event_callback(m_mouseRule);
        flashrt::register_texture_loader_callback(m_textureLoader);
        flashrt::register_engine_texture_callback(m_engineTexture);
    }

private:
    // Each holder keeps its service slot at null until this object goes away, so these need no
    // line in the constructor or the destructor.
    ScopedService<ILevelLoadingServices> m_loading{nullptr};
    ScopedService<ILevelPresentation> m_presentation{nullptr};
    ScopedService<IBulletTimeServices> m_bulletTime{nullptr};
    ScopedService<INavigationServices> m_navigation{nullptr};
    ScopedService<IPlayerServices> m_player{nullptr};
    ScopedService<IShopServices> m_shop{nullptr};
    ScopedService<ISoundServices> m_sound{nullptr};
    ScopedService<ITrophyServices> m_trophy{nullptr};
    ScopedService<IWeaponServices> m_weapon{nullptr};
    // From here on the members are snapshots taken by their initializers. A further hook with a
    // getter needs three matching edits: a snapshot here, a clearing call in the constructor and a
    // restoring call in the destructor.
    CGameObjectManager::ObjectMaker m_cameraMaker = CGameObjectManager::GetCameraMaker();
    CZoneSceneNode::FrustumListSink m_frustumSink = CZoneSceneNode::getFrustumListSink();
    ScriptFunctionRegistrar m_registrar = GetScriptFunctionRegistrar();
    SZoneNavMeshHooks m_navMesh = CZone::GetNavMeshHooks();
    // Held by value, not by reference: getDeviceHooks returns the live table itself, and the
    // constructor overwrites that table right after this copy is made.
    vitrel::SDeviceHooks m_deviceHooks = vitrel::getDeviceHooks();
    vitrel::io::ITextureReferenceResolver* m_resolver = vitrel::io::getTextureReferenceResolver();
    CGameObject::SceneConstructor m_sceneConstructor = CGameObject::GetSceneConstructor();
    vitrel::io::IFileSystem* m_automatFiles = StateAutomat::GetFileSystem();
    vitrel::io::IFileSystem* m_movieFiles = SwfGetFileSystem();
    SLevelShellServices m_levelShell = LEVEL_GetShellServices();
    SUiShellServices m_uiShell = UI_GetShellServices();
    flashrt::file_opener_callback m_fileOpener = flashrt::get_file_opener_callback();
    flashrt::fscommand_callback m_fscommand = flashrt::get_fscommand_callback();
    flashrt::fontfile_callback m_fontFile = flashrt::get_fontfile_callback();
    flashrt::mouse_event_rule_callback m_mouseRule = flashrt::get_sprite_can_handle_mouse_event_callback();
    flashrt::texture_loader_callback m_textureLoader = flashrt::get_texture_loader_callback();
    flashrt::engine_texture_callback m_engineTexture = flashrt::get_engine_texture_callback();
};

/// What the program's start-up gives besides the library services: the device's file system to the
/// state automata and the Flash runtime, the application's language to the game's texts, the shell's clocks
/// and state kind to the match, the shop and the level, and the device and match predicates; each answers
/// from the running program, which no default and no earlier test's stand-in does.
void ExpectShellInstalled(bool inLevel)
{
    Application* app = Application::GetInstance();
    ASSERT_NE(app, nullptr);
    vitrel::IDevice* device = app->GetDevice();
    ASSERT_NE(device, nullptr);
    // The device hands out a smart pointer while the automata hold a raw one, so the check
    // compares the addresses of the object behind them.
    EXPECT_EQ(StateAutomat::GetFileSystem(), device->getFileSystem().get());
    EXPECT_EQ(SwfGetFileSystem(), device->getFileSystem().get())
        << "the Flash runtime reads the game's files";
    // One write to the application's language has to show up in two separate getters, the game
    // texts' and the shop's. The old language is put back at once, before any frame can load texts
    // in the changed one.
    const int language = app->m_language;
    app->m_language = 1;
    EXPECT_EQ(GetGameLanguage(), 1) << "the game's texts follow the application's language";
    EXPECT_EQ(SHOP_GetLanguage(), 1) << "the settings read the application's language";
    app->m_language = language;
    // Shifts the application's clock so that a getter tied to another clock, or one returning
    // zero, cannot match by luck. From 5000, both the shop's and the level's clock must answer
    // 6234. The shift is taken off again below, so the game sees no jump in time.
    app->m_totalMs += 1234;
    EXPECT_EQ(SHOP_GetGameClock(), app->m_totalMs) << "slow motion is timed on the application's clock";
    ASSERT_NE(LEVEL_GetShellServices().getTotalTime, nullptr);
    EXPECT_EQ(LEVEL_GetShellServices().getTotalTime(), app->m_totalMs);
    app->m_totalMs -= 1234;
    // The expected kind depends on where the caller stands: the main menu after StartToFirstHub,
    // gameplay after StartNewGame. A wrong inLevel argument fails here even when the hook is
    // right.
    EXPECT_EQ(MP_GetCurrentGameStateKind(),
              inLevel ? Application::KIND_GAMEPLAY : Application::KIND_MAIN_MENU)
        << "the match reads the top state's kind";
    ASSERT_NE(MpManager::s_isMenuBackgroundLevel, nullptr);
    CLevel* level = CLevel::GetLevel();
    // Without a level the right side is false, so the predicate has to cope with a missing level
    // as well as tell the menu's background level from a played one.
    EXPECT_EQ(MpManager::s_isMenuBackgroundLevel(), level != nullptr && level->IsMainMenu());
    ASSERT_NE(PostEffects::s_isMultiplayerGame, nullptr);
    EXPECT_FALSE(PostEffects::s_isMultiplayerGame()) << "no match runs";
    // Only the presence of these predicates is checked, because their answers depend on the device
    // the test runs on.
    EXPECT_TRUE(PostEffects::s_isLowMemoryDevice && PostEffects::s_isHighGraphicsDevice &&
                CBulletTime::s_isHighGraphicsDevice && CCustomResFactory::s_isLowMemoryDevice);
    EXPECT_NE(CGameObject::GetSceneConstructor(), nullptr);
    // Debug drawing goes through the device's scene manager; materials find their effect's file
    // through the loaded resource files; the level reads its lights.
    ASSERT_NE(GetDebugRenderSceneManagerSource(), nullptr);
    // The first call fetches the installed source function and the second runs it. The result must
    // be the scene manager of the device that is running now.
    EXPECT_EQ(GetDebugRenderSceneManagerSource()(), device->getSceneManager());
    EXPECT_NE(vitrel::video::CMaterial::getEffectFileFinder(), nullptr);
    EXPECT_NE(CLevel::GetLightReader(), nullptr);
}

// Runs one start-up from a state with the library hooks removed, checks at the main menu, then
// starts the level and checks again. The hooks are asked for twice since a level start could drop
// them; the services are asked for only in the level.
TEST(ProgramWiring, StartUpInstallsEveryServiceAndHookAndTheFactoryMakesEveryComponentKind)
{
    // Must be declared before the run. Its constructor has to clear the hooks before the program
    // starts, and as locals are destroyed in reverse order, the old hooks return only after the
    // run is gone.
    WithoutLibraryServices removed;
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ExpectHooksInstalled();
    ExpectShellInstalled(false);
    // Taken now because starting the level swaps the main menu's movie for the HUD's. States held
    // only by the menu could no longer be found afterwards.
    std::vector<std::string> madeStates = HeldMadeMenuStates();

    // A bare object to serve as the owner of every component made below. It is declared outside
    // the loop so that it outlives each of them.
    CGameObject owner(static_cast<short>(1));
    // Walks the whole id range, gaps included, so that both a missing maker and an unexpected one
    // are caught. Id 7 must give null; id 8 must give a component whose GetType is 8, which also
    // catches a maker registered under the wrong id.
    for (int id = 0; id < CComponentFactory::kIdCount; ++id)
    {
        // The factory returns a raw pointer that the caller has to free. The unique_ptr does so at
        // the end of each pass, also when an assertion leaves the test early.
        std::unique_ptr<IComponent> component(CComponentFactory::CreateComponent(id, &owner, nullptr));
        if (!HasComponent(id))
        {
            EXPECT_EQ(component, nullptr) << "id " << id << " has no runtime component";
            continue;
        }
        // Stops the test at the first kind that is not made, since the next line calls through the
        // pointer.
        ASSERT_NE(component, nullptr) << "id " << id;
        EXPECT_EQ(component->GetType(), id);
    }

    // The level's installation: the demo level runs.
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    // The same hook checks as at the menu, now with the level's own objects in place.
    ExpectHooksInstalled();
    ExpectServicesInstalled();
    ExpectShellInstalled(true);
    // Every state of the shop and multiplayer libraries was made for the main menu's movie or the
    // HUD's, from the makers the program registered.
    for (const std::string& name : HeldMadeMenuStates())
        if (std::find(madeStates.begin(), madeStates.end(), name) == madeStates.end())
            madeStates.push_back(name);
    // Looks for each name in the union of the menu's and the HUD's states. It is enough that a
    // state was held in one of the two, and since this is an EXPECT, one run reports all the
    // missing names.
    for (const char* name : kMadeMenuStates)
        EXPECT_NE(std::find(madeStates.begin(), madeStates.end(), name), madeStates.end())
            << name << " was never made";

    // The match's way out of a lost connection: the program's notice over the frozen game (the
    // match shell's default does nothing).
    MP_PushConnectionLost(24);
    // The notice has to be on top at once, before another frame runs.
    EXPECT_TRUE(run.TopIs(Application::KIND_CONNECTION_LOST)) << "the connection-lost notice is not pushed";
    // A few more frames show that the notice stays up by itself and is not popped by the state
    // below it.
    run.Frames(5);
    EXPECT_TRUE(run.TopIs(Application::KIND_CONNECTION_LOST));
}

TEST(ProgramWiring, TheMoreGamesButtonGoesBackToTheMainMenuThroughThePromotionState)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.TopIs(Application::KIND_MAIN_MENU));
    // The screen's name is kept so that the end of the test can ask for the same screen, not
    // merely for some main menu screen.
    const std::string hub = run.TopScreen();

    // The button's release, as the Flash UI hands it to the hub.
    FlashManager::GetInstance()->GetEvManager()->AddEvent(238, 2);
    // Two flags, because the promotion state and the loading state follow each other and the loop
    // can look at the top state only between frames.
    bool promoted = false;
    bool reloaded = false;
    // Stops as soon as the loading state is on top. The limit of ten frames turns a button that
    // does nothing into a failed check and not an endless loop.
    for (int frame = 0; frame < 10 && !reloaded; ++frame)
    {
        run.Frame();
        promoted = promoted || run.TopIs(Application::KIND_PROMOTION);
        reloaded = run.TopIs(Application::KIND_MAINMENU_LOADING);
    }
    // The promotion state may be entered and left within a single frame, so that no look between
    // frames sees it. Having reached the loading state is therefore accepted in its place.
    EXPECT_TRUE(promoted || reloaded) << "the promotion state was never entered";
    ASSERT_TRUE(reloaded) << "the promotion state goes back to the main menu's loading";
    // One state on the stack means that the old menu was replaced. A loading state pushed over the
    // old menu would give two.
    EXPECT_EQ(Application::GetInstance()->GetStateCount(), 1);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 600));
    EXPECT_TRUE(run.RunUntilScreen(hub, 600)) << run.TopScreen();
}

/// The active camera node's rotation (degrees) and translation.
struct SPose
{
    vitrel::core::vector3d<float> rotation;
    vitrel::core::vector3d<float> translation;
};

// Reads the pose from the camera's relative transformation and returns copies, so a pose taken
// earlier does not change when the camera moves on. Without a device or an active camera it
// returns a default pose and does not fail.
SPose ActiveCameraPose()
{
    vitrel::IDevice* device = Application::GetInstance()->GetDevice();
    vitrel::scene::ISceneNode* camera = device ? device->getSceneManager()->getActiveCamera() : nullptr;
    if (!camera)
        return SPose{};
    const vitrel::core::CMatrix4<float>& m = camera->getRelativeTransformation();
    return SPose{m.getRotationDegrees(), m.getTranslation()};
}

// Adds the three angle differences in degrees to the distance moved, giving one number to compare
// with a limit. The units are mixed, so the sum says whether the camera moved, not by how much in
// either sense.
float Difference(const SPose& a, const SPose& b)
{
    // Takes the shorter way round the circle. Angles of 359 and 1 differ by 358, which the
    // remainder turns into -2 and fabs into 2; without this, a tiny shake across zero would look
    // like almost a full turn.
    auto wrapped = [](float d) { return std::fabs(std::remainder(d, 360.0f)); };
    return wrapped(a.rotation.X - b.rotation.X) + wrapped(a.rotation.Y - b.rotation.Y) +
           wrapped(a.rotation.Z - b.rotation.Z) + (a.translation - b.translation).getLength();
}

/// The text the HUD's text field `name` holds ("<none>" without such a field).
std::string TextOf(const char* name)
{
    FlashCharacter field(name, false);
    auto* edit =
        field.validate() ? dynamic_cast<flashrt::edit_text_character*>(field.GetCharacter()) : nullptr;
    return edit ? std::string(edit->get_text().c_str()) : std::string("<none>");
}

/// The first soldier of the level's zones, or null.
CSoldierAIComponent* FirstSoldier()
{
    CLevel* level = CLevel::GetLevel();
    if (!level || !level->GetZonesManager())
        return nullptr;
    // Goes through the zones in the manager's order and returns the first match, so repeated calls
    // give the same soldier as long as the zones do not change. Objects without the component are
    // passed over, because dynamic_cast turns a null pointer into null.
    for (CZone* zone : level->GetZonesManager()->GetZones())
        for (CGameObject* object : zone->GetObjects())
            if (auto* soldier = dynamic_cast<CSoldierAIComponent*>(object->GetComponent(45)))
                return soldier;
    return nullptr;
}

// The blocks share one running level, so each puts back what it changed, or runs enough frames for
// it to end, before the next one starts. Inserting a block that leaves the HUD, the camera or the
// time factor altered can break those after it.
TEST(ProgramWiring, TheDemoLevelReachesTheShakerTheHudTheSettingsAndTheCombatServices)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    CLevel* level = CLevel::GetLevel();
    ASSERT_NE(level, nullptr);

    {
        SCOPED_TRACE("a script's intense shake moves the camera, and its end puts it back");
        // The resting pose that both later comparisons use. It works as a baseline because the
        // test gives no input that would turn or move the player's view meanwhile.
        const SPose before = ActiveCameraPose();
        const vitrel::core::vector3d<float> speed(0.0215f, 0.0215f, 0.0215f);
        const vitrel::core::vector3d<float> amplitude(0.4f, 0.4f, 0.4f);
        CCameraShaker::GetInstance()->StartShaking(500, speed, amplitude, vitrel::core::vector3d<float>(),
                                                   vitrel::core::vector3d<float>());
        // Keeps the largest offset of five frames, since a shake swings back and forth and may
        // pass close to the resting pose in any single one.
        float largest = 0.0f;
        for (int frame = 0; frame < 5; ++frame)
        {
            run.Frame();
            largest = std::max(largest, Difference(ActiveCameraPose(), before));
        }
        EXPECT_GT(largest, 0.1f) << "the shake never moved the camera";
        // With the five frames above, 25 frames have passed since the shake began; by then it must
        // have ended. The limit for the return, 0.01, is ten times tighter than the 0.1 that
        // counted as movement, so a leftover offset is not taken for rest.
        run.Frames(20);
        EXPECT_FALSE(CCameraShaker::GetInstance()->IsShaking());
        EXPECT_LT(Difference(ActiveCameraPose(), before), 0.01f);
    }

    {
        SCOPED_TRACE("a checkpoint shows its banner's text");
        EXPECT_EQ(TextOf("txt_checkpoint_anim"), "");
        ASSERT_TRUE(Application::GetInstance()->SaveCheckPoint());
        // The banner's text is read after a frame, once the HUD has had an update in which to show
        // it.
        run.Frame();
        EXPECT_FALSE(TextOf("txt_checkpoint_anim").empty());
    }
    {
        SCOPED_TRACE("the match's waiting text and countdown reach the HUD");
        IHudServices* hud = IHudServices::Get();
        // Both fields must exist and be blank first, for the same reason as the checkpoint's
        // field.
        EXPECT_EQ(TextOf("txt_waiting"), "");
        EXPECT_EQ(TextOf("txt_startcount"), "");
        hud->HudShowWaitingText(true);
        run.Frame();
        EXPECT_FALSE(TextOf("txt_waiting").empty());
        hud->HudShow321(true, "3");
        run.Frame();
        // The countdown can be compared exactly because the test supplied the text itself; for the
        // waiting text the caller gives only on or off.
        EXPECT_EQ(TextOf("txt_startcount"), "3");
        // Takes both texts down again and lets a frame pass, so the following blocks start with a
        // clean HUD.
        hud->HudShowWaitingText(false);
        hud->HudShow321(false, nullptr);
        run.Frame();
    }
    {
        SCOPED_TRACE("the aim assist follows the setting the options menu toggles");
        IShopServices* shop = IShopServices::Get();
        IPlayerControlServices* control = IPlayerControlServices::Get();
        // Written through the shop service and read through the player control service, so the two
        // must share one setting. Trying off and then on rules out a fixed answer, and the assist
        // is left on.
        shop->SetAimAssist(false);
        EXPECT_FALSE(control->IsAimAssistOn());
        shop->SetAimAssist(true);
        EXPECT_TRUE(control->IsAimAssistOn());
    }
    {
        SCOPED_TRACE("bullet time's factor reaches the player's aiming");
        IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
        ASSERT_NE(CBulletTime::Singleton, nullptr);
        // Compared before and during the effect. At rest both could agree merely by being at a
        // default, so the second comparison below, with the factor under 1, is the telling one.
        EXPECT_FLOAT_EQ(bulletTime->GetTimeFactor(), CBulletTime::Singleton->GetTimeFactor());
        bulletTime->Activate(false);
        // The factor is read only after several frames have run with the effect active. A value
        // below 1 means that the game's time is slowed.
        run.Frames(8);
        EXPECT_LT(bulletTime->GetTimeFactor(), 1.0f);
        EXPECT_FLOAT_EQ(bulletTime->GetTimeFactor(), CBulletTime::Singleton->GetTimeFactor());
        // Ends the effect and runs on, so that the blocks after this one do not work in slowed
        // time.
        bulletTime->Deactivate();
        run.Frames(20);
    }
    {
        SCOPED_TRACE("a death in a melee fight is a melee kill");
        // A fighter made for this block alone and not taken from the level, so changing its fight
        // state cannot disturb a real character.
        CGameObject fighter(static_cast<short>(1));
        // The static_cast is valid because the factory is asked for this class's own type id. A
        // null result stays null through the cast and is caught by the assertion below.
        auto* melee = static_cast<CMeleeCombatComponent*>(
            CComponentFactory::CreateComponent(CMeleeCombatComponent::kType, &fighter, nullptr));
        ASSERT_NE(melee, nullptr);
        // The component now belongs to the fighter's set, where the health service looks it up.
        // The test keeps using the pointer but does not delete it.
        fighter.AddComponent(melee);
        EXPECT_FALSE(IHealthServices::Get()->IsMeleeKill(&fighter));
        // Any running fight will do here: the same fighter that was no melee kill a line earlier
        // becomes one through the state alone.
        melee->state = 1;
        EXPECT_TRUE(IHealthServices::Get()->IsMeleeKill(&fighter));
        // Back to no fight before the fighter is destroyed at the end of the block.
        melee->state = CMeleeCombatComponent::STATE_NONE;
    }
    {
        SCOPED_TRACE("a hit the server reports turns the local player's hurt direction");
        CGameObject* player = CLevel::GetLevel()->GetPlayer();
        auto* base =
            player ? dynamic_cast<CPlayerBaseComponent*>(player->GetComponent(CPlayerBaseComponent::kType))
                   : nullptr;
        ASSERT_NE(base, nullptr);
        CSoldierAIComponent* attacker = FirstSoldier();
        ASSERT_NE(attacker, nullptr);
        // Finds the marker by the name stored in the player's own component, so the test watches
        // the very clip that the game would show.
        FlashCharacter marker(base->hurtDirectionClip.GetName(), false);
        ASSERT_TRUE(marker.validate());
        // Hidden first, so that a visible marker can only come from the call under test. The null
        // attacker is tried before the real one, while the marker is still known to be hidden.
        marker.SetVisible(false);
        IMpGameServices::Get()->ShowHurtDirection(nullptr);
        EXPECT_FALSE(marker.GetVisible()) << "no attacker, no marker";
        IMpGameServices::Get()->ShowHurtDirection(attacker->GetOwner());
        EXPECT_TRUE(marker.GetVisible());
        // Hides the marker again, which leaves the HUD as the block found it necessary to start
        // from.
        marker.SetVisible(false);
    }
    {
        SCOPED_TRACE("the soldiers' kind and aim node reach the player");
        CSoldierAIComponent* soldier = FirstSoldier();
        ASSERT_NE(soldier, nullptr);
        // The calls go through the interface, as the player's code would make them, while the
        // expected values are read from the component's own fields.
        const ISoldierAI* ai = soldier;
        EXPECT_EQ(ai->GetIdleType(), soldier->soldierKind);
        // Two null pointers would compare equal in the next check, so the node is first required
        // to exist.
        ASSERT_NE(ai->GetAimNode(), nullptr) << "the demo soldiers have a neck bone";
        EXPECT_EQ(ai->GetAimNode(), soldier->neckNode);
    }
    // Comes last because each block above works on the live level, whose objects must not be used
    // once the run is stopped.
    run.Stop();
}

} // namespace
