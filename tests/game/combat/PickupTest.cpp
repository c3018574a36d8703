// Weapon and ammunition pickups in a small level: what walking into a pickup gives, the weapon
// offer on a billboard that appears after its delay and is taken by a tap, the special jump that
// picks nothing up, the pickup's script handler, and the offer list surviving a zone unload.

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/IRenderTarget.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CPickableComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/combat/CombatComponents.h"
#include "game/combat/PickupManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoundServices.h"
#include "game/script/CLuaScriptManager.h"
#include "tools/gol/PickableRecordWriter.h"
#include "tools/gol/WeaponRecordWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullSoundServices.h"

namespace
{

using vitrel::core::vector3df;

struct RecordedSounds : CNullSoundServices
{
    void SetListenerPos(const vector3df&, const vector3df&, const vector3df&) override {}
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* label, const vector3df&, int, bool) override
    {
        played.emplace_back(label);
        return 1;
    }
    void PlayWeaponVoice(int group, const vector3df& position) override
    {
        played.push_back("voice " + std::to_string(group));
        voicePosition = position;
    }
    std::vector<std::string> played;
    vector3df voicePosition;
};

struct RecordedHud : CNullHudServices
{
    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    void HudPickNotify(int icon, int amount) override { notices.emplace_back(icon, amount); }
    std::vector<std::pair<int, int>> notices;
};

/// A scene node that draws nothing and has a box of half-size 20 around its origin.
class BoxNode : public vitrel::scene::ISceneNode
{
public:
    BoxNode() : ISceneNode(-1, vector3df(0, 0, 0)) {}
    void render(void*) override {}
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_box; }

private:
    vitrel::core::aabbox3d<float> m_box{-20, -20, -20, 20, 20, 20};
};

vitrel::scene::ISceneNode* MakeIcon(const char*)
{
    return new BoxNode();
}

// Weapons of the level's object library: a pistol (type 1, category 1) and two SMGs (type 3,
// category 7).
constexpr int kPistol = 9053;
constexpr int kSmg = 9090;
constexpr int kOtherSmg = 9091;
/// The pooled object a swapped-out SMG leaves behind.
constexpr int kDroppedSmgPickup = 7090;
constexpr int kSmgIcon = 5;

/// A small level: the player at the origin, an arsenal with the weapons above in its object
/// library, the pickup manager, and a scene seen by a camera for the billboards.
class PickupWorld
{
public:
    PickupWorld()
    {
        m_savedSounds = ISoundServices::Get();
        m_savedHud = IHudServices::Get();
        m_savedConstructor = CGameObject::GetSceneConstructor();
        ISoundServices::Set(&m_sounds);
        IHudServices::Set(&m_hud);
        CGameObject::SetSceneConstructor(&MakeIcon);
        COMBAT_RegisterComponents();

        testsupport::GolLibraryWriter writer;
        for (auto [id, type, category] : {std::tuple{kPistol, 1, 1}, {kSmg, 3, 7}, {kOtherSmg, 3, 7}})
        {
            testsupport::WeaponRecord record;
            record.weaponType = type;
            record.bulletCategory = category;
            record.clipSize = 30;
            // A swapped-out SMG is left on the ground as the pooled pickup below.
            record.weaponPickupId = type == 3 ? kDroppedSmgPickup : -1;
            testsupport::GolTemplate weapon;
            weapon.id = id;
            weapon.name = "weapon" + std::to_string(id);
            weapon.components = {testsupport::GolComponent{30, true, record.Write()}};
            writer.Add(weapon);
        }
        testsupport::GolTemplate dropped;
        dropped.id = kDroppedSmgPickup;
        dropped.name = "dropped smg";
        writer.Add(dropped);
        m_library = writer.Write();
        CMemoryStream stream(m_library.data(), static_cast<unsigned>(m_library.size()), false);
        EXPECT_TRUE(m_level.GetGameObjectManager()->Load(&stream));
        m_level.SetPoolObjectManager(m_level.GetGameObjectManager());
        CContainerPool droppedPickups;
        droppedPickups.m_templateId = kDroppedSmgPickup;
        droppedPickups.m_initialCount = 1;
        droppedPickups.m_limit = 1;
        m_level.Load(std::vector<CContainerPool>{droppedPickups});
        m_level.InitPools();

        // The camera at the origin looks along +Y... of the scene's own axes: +Z, 90° wide, on a
        // 1024 × 600 target, so a point (x, y, z) in front lands at (512 − 300·x/z, 300 − 300·y/z).
        m_driver.reset(new vitrel::video::CNullDriver(static_cast<vitrel::IDevice*>(nullptr)));
        m_target = new vitrel::video::CNullDriver::CFramebuffer(m_driver.get(), {1024, 600});
        m_driver->pushRenderTarget(m_target);
        m_scene = new vitrel::scene::CSceneManager(m_driver.get(), nullptr, nullptr, nullptr, nullptr);
        m_camera = new vitrel::scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
        m_camera->setFOV(1.5707964f);
        m_camera->setAspectRatio(1024.0f / 600.0f);
        m_camera->onRegisterSceneNode();
        m_scene->setActiveCamera(m_camera);

        m_playerObject = new CGameObject(1);
        m_player = new PlayerComponent(m_playerObject);
        m_playerObject->AddComponent(m_player);
        m_level.SetPlayer(m_playerObject);
        m_level.SetWeaponManager(&m_arsenal);
        m_level.SetPickupManager(&m_pickups);
        m_arsenal.SetPlayerObject(m_playerObject);
        m_events.UpdateEvents(0);
    }
    ~PickupWorld()
    {
        m_arsenal.ClearAllWeapons();
        for (CGameObject* pickup : m_pickupObjects)
            delete pickup;
        m_level.SetPickupManager(nullptr);
        m_level.SetWeaponManager(nullptr);
        m_level.SetPlayer(nullptr);
        delete m_playerObject;
        m_camera->drop();
        m_scene->drop();
        ISoundServices::Set(m_savedSounds);
        IHudServices::Set(m_savedHud);
        CGameObject::SetSceneConstructor(m_savedConstructor);
    }

    /// A pickup object with id `id` at `position`, read from `record`'s bytes and initialised; its
    /// node hangs in the test scene.
    CPickableComponent* Place(const testsupport::PickableRecord& record, int id, const vector3df& position)
    {
        auto* object = new CGameObject(700);
        auto* node = new BoxNode();
        m_scene->getRootSceneNode()->addChild(node);
        object->SetNode(node);
        m_placements.push_back(std::make_unique<CComponentBase>());
        CComponentBase* placement = m_placements.back().get();
        placement->m_id = id;
        placement->m_position = position;
        placement->m_scale = vector3df(1, 1, 1);
        placement->m_visible = true;
        object->InitComponentBase(placement, false);
        auto* pickable = new CPickableComponent(object);
        const testsupport::GolBytes bytes = record.Write();
        std::vector<std::uint8_t> data = bytes.Data();
        CMemoryStream stream(data.data(), static_cast<unsigned>(data.size()), false);
        pickable->Load(&stream);
        object->AddComponent(pickable);
        pickable->Init();
        m_pickupObjects.push_back(object);
        return pickable;
    }

    /// One frame of the pickups, then of the manager.
    void Frame(int ms)
    {
        for (CGameObject* pickup : m_pickupObjects)
            if (pickup->IsEnabled())
                pickup->GetComponent(CPickableComponent::kType)->Update(ms);
        m_pickups.Update(ms);
        m_scene->getRootSceneNode()->updateAbsolutePosition(true);
    }

    void Own(int id) { EXPECT_TRUE(m_arsenal.PickUpWeapon(id)) << id; }
    /// The SMG category's rounds: the reserve and what the owned SMG holds loaded.
    int SmgRounds() const
    {
        CWeaponComponent* smg = m_arsenal.GetWeaponComponentFromType(3);
        return m_arsenal.GetNotLoadedAmmo(7) + (smg != nullptr ? smg->GetAmmo() : 0);
    }

    static testsupport::PickableRecord SmgPickup(int weaponId, int ammo)
    {
        testsupport::PickableRecord record;
        record.pickableType = CPickableComponent::kWeaponPickup;
        record.weaponType = 3;
        record.bulletCategory = 7;
        record.weaponId = weaponId;
        record.pickableIcon = kSmgIcon;
        record.ammoAmount = ammo;
        record.pickupRadius = 100.0f;
        record.iconScene = "icon.vdae";
        return record;
    }

    GlobalEventManager m_events;
    CLevel m_level;
    std::vector<std::uint8_t> m_library;
    CWeaponManager m_arsenal;
    PickupManager m_pickups;
    RecordedSounds m_sounds;
    RecordedHud m_hud;
    boost::intrusive_ptr<vitrel::video::CNullDriver> m_driver;
    boost::intrusive_ptr<vitrel::video::IRenderTarget> m_target;
    vitrel::scene::CSceneManager* m_scene = nullptr;
    vitrel::scene::CCameraSceneNode* m_camera = nullptr;
    CGameObject* m_playerObject = nullptr;
    PlayerComponent* m_player = nullptr;
    std::vector<CGameObject*> m_pickupObjects;
    std::vector<std::unique_ptr<CComponentBase>> m_placements;
    ISoundServices* m_savedSounds = nullptr;
    IHudServices* m_savedHud = nullptr;
    CGameObject::SceneConstructor m_savedConstructor = nullptr;
};

// Walking into a weapon pickup gives its rounds at once; its weapon too when no weapon of that type
// is owned, else the weapon waits on the billboard (the offer is listed). A weapon already owned
// only gives its rounds and the pickup goes.
TEST(PickupTest, ContactGivesTheRoundsAndTheWeaponOnlyWhenItsTypeIsMissing)
{
    const struct
    {
        const char* name;
        int owned; // 0: only the pistol
        int offered;
        bool weaponTaken;
        bool offerOpen;
        bool removed;
        std::vector<std::string> sounds;
    } cases[] = {
        {"a type the player lacks",
         0,
         kSmg,
         true,
         false,
         true,
         {"sfx_pickup_ammunition", "sfx_pickup_weapon", "voice 9"}},
        {"a type the player has", kOtherSmg, kSmg, false, true, false, {"sfx_pickup_ammunition"}},
        {"the weapon the player has", kSmg, kSmg, false, false, true, {"sfx_pickup_ammunition"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PickupWorld w;
        w.Own(kPistol);
        if (c.owned != 0)
            w.Own(c.owned);
        w.m_arsenal.SetNotLoadedAmmo(7, 4);
        // The weapon line is said in the level's voice group of the player's voice index.
        w.m_player->voiceIndex = 1;
        w.m_level.SetVoiceGroups({4, 9});
        // 101 from the player, then exactly 100: the radius counts as inside.
        CPickableComponent* pickup = w.Place(PickupWorld::SmgPickup(c.offered, 25), 11, vector3df(0, 101, 0));
        w.Frame(16);
        EXPECT_FALSE(pickup->IsInRange());
        EXPECT_TRUE(w.m_sounds.played.empty());
        w.m_playerObject->SetPosition(vector3df(0, 1, 0));
        w.Frame(16);

        EXPECT_TRUE(pickup->IsInRange());
        EXPECT_EQ(w.m_arsenal.GetWeaponObjectFromID(c.offered) != nullptr,
                  c.weaponTaken || c.owned == c.offered);
        EXPECT_EQ(w.SmgRounds(), 4 + 25) << "the pickup's rounds join the category once";
        EXPECT_EQ(w.m_hud.notices, (std::vector<std::pair<int, int>>{{kSmgIcon, 25}}));
        EXPECT_EQ(pickup->GetAmmoLeft(), 0);
        EXPECT_EQ(w.m_sounds.played, c.sounds);
        EXPECT_EQ(!w.m_pickups.GetPickables().empty(), c.offerOpen);
        EXPECT_EQ(w.m_pickups.GetClosestPickable() != nullptr, c.offerOpen);
        EXPECT_EQ(!pickup->GetOwner()->IsEnabled(), c.removed);
        EXPECT_EQ(!pickup->GetOwner()->IsVisible(), c.removed);

        // Staying inside gives nothing more.
        w.Frame(16);
        EXPECT_EQ(w.m_hud.notices.size(), 1u);
        EXPECT_EQ(w.m_sounds.played.size(), c.sounds.size());
    }
}

// The billboard appears only once its 2000 ms have run out, above a placed pickup, and only for a
// weapon the player does not own, while the interface is shown.
TEST(PickupTest, TheBillboardShowsTwoSecondsAfterInitForAWeaponNotOwned)
{
    const struct
    {
        const char* name;
        int owned;
        bool hideInterface;
        bool shown;
    } cases[] = {
        {"a weapon not owned", 0, false, true},
        {"the weapon owned", kSmg, false, false},
        {"the interface hidden", 0, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PickupWorld w;
        w.Own(kPistol);
        if (c.owned != 0)
            w.Own(c.owned);
        CPickableComponent* pickup = w.Place(PickupWorld::SmgPickup(kSmg, 0), 12, vector3df(0, 500, 0));
        ASSERT_NE(pickup->GetIconNode(), nullptr);
        EXPECT_EQ(pickup->GetIconDelay(), 2000);
        EXPECT_FALSE(pickup->IsIconVisible());
        w.Frame(1000);
        w.Frame(999);
        EXPECT_FALSE(pickup->IsIconVisible()) << "1 ms left";
        CLevel::s_bHideInterface = c.hideInterface;
        w.Frame(1);
        w.Frame(16);
        CLevel::s_bHideInterface = false;
        EXPECT_EQ(pickup->IsIconVisible(), c.shown);
        if (c.shown)
        {
            EXPECT_EQ(pickup->GetIconNode()->getPosition(), vector3df(0, 0, 110));
        }
        EXPECT_FALSE(pickup->IsInRange());
    }
}

// A tap takes the offered weapon only when press and release lie on the closest pickup's billboard
// no more than 10 pixels apart (the distance truncated) and the player does not sprint.
TEST(PickupTest, ATapOnTheBillboardSwapsTheWeapon)
{
    const struct
    {
        const char* name;
        int pressX, pressY, releaseX, releaseY;
        bool sprinting;
        bool taken;
    } cases[] = {
        {"in place", 512, 300, 512, 300, false, true},
        {"10 pixels", 512, 300, 520, 306, false, true},
        {"10.6 pixels truncated to 10", 512, 300, 520, 307, false, true},
        {"11 pixels", 512, 300, 523, 300, false, false},
        {"pressed beside the billboard", 540, 300, 532, 300, false, false},
        {"released beside the billboard", 530, 300, 535, 300, false, false},
        {"while sprinting", 512, 300, 512, 300, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PickupWorld w;
        w.Own(kPistol);
        w.Own(kOtherSmg);
        // The billboard, 110 above the pickup, lies 300 ahead of the camera: its ±20 box covers
        // pixels 492 to 532 across and 280 to 320 down.
        CPickableComponent* pickup = w.Place(PickupWorld::SmgPickup(kSmg, 0), 13, vector3df(0, 0, 190));
        w.m_playerObject->SetPosition(vector3df(0, 0, 190));
        w.Frame(2000);
        w.Frame(16);
        ASSERT_TRUE(pickup->IsIconVisible());
        ASSERT_EQ(w.m_pickups.GetClosestPickable(), pickup->GetOwner());
        w.m_player->sprinting = c.sprinting;

        w.m_pickups.OnScreenPress(c.pressX, c.pressY);
        w.m_pickups.OnScreenRelease(c.releaseX, c.releaseY);

        EXPECT_EQ(w.m_arsenal.GetWeaponObjectFromID(kSmg) != nullptr, c.taken);
        EXPECT_EQ(w.m_arsenal.GetWeaponObjectFromID(kOtherSmg) == nullptr, c.taken) << "one weapon per type";
        EXPECT_EQ(w.m_pickups.GetPickables().empty(), c.taken);
        EXPECT_EQ(w.m_pickups.GetClosestPickable() == nullptr, c.taken);
        EXPECT_EQ(pickup->GetOwner()->IsEnabled(), !c.taken);
        EXPECT_EQ(pickup->IsIconVisible(), !c.taken);
        const std::vector<std::string> sounds = {"sfx_pickup_weapon", "voice 0"};
        EXPECT_EQ(w.m_sounds.played, c.taken ? sounds : std::vector<std::string>());
    }
}

// Nothing is picked up during the special jump; the pickup triggers once the player, still inside
// its radius, is in another state.
TEST(PickupTest, TheSpecialJumpPicksNothingUpUntilItEnds)
{
    PickupWorld w;
    w.Own(kPistol);
    testsupport::PickableRecord ammo;
    ammo.pickableType = CPickableComponent::kAmmoPickup;
    ammo.bulletCategory = 1;
    ammo.pickableIcon = 3;
    ammo.ammoAmount = 12;
    ammo.pickupRadius = 50.0f;
    const int reserve = w.m_arsenal.GetNotLoadedAmmo(1);
    CPickableComponent* pickup = w.Place(ammo, 14, vector3df(30, 0, 0));

    w.m_player->state = PlayerComponent::PLAYER_STATE_SPECIAL_JUMP;
    w.Frame(16);
    w.Frame(16);
    EXPECT_FALSE(pickup->IsInRange());
    EXPECT_EQ(w.m_arsenal.GetNotLoadedAmmo(1), reserve);
    EXPECT_TRUE(w.m_sounds.played.empty());

    w.m_player->state = PlayerComponent::PLAYER_STATE_NORMAL;
    w.Frame(16);
    EXPECT_EQ(w.m_arsenal.GetNotLoadedAmmo(1), reserve + 12);
    EXPECT_EQ(w.m_hud.notices, (std::vector<std::pair<int, int>>{{3, 12}}));
    EXPECT_EQ(w.m_sounds.played, std::vector<std::string>{"sfx_pickup_ammunition"});
    EXPECT_FALSE(pickup->GetOwner()->IsEnabled());
}

// The object's "Obj<id>_OnEnter" from the pickup's own script runs once when the pickup is taken
// on contact, for an ammunition pickup and for a weapon already owned.
TEST(PickupTest, TheScriptHandlerRunsOnceWhenThePickupIsTaken)
{
    PickupWorld w;
    CLuaScriptManager scripts;
    w.Own(kPistol);
    w.Own(kSmg);
    testsupport::PickableRecord ammo;
    ammo.pickableType = CPickableComponent::kAmmoPickup;
    ammo.bulletCategory = 1;
    ammo.ammoAmount = 5;
    ammo.scriptCode = "function Obj41_OnEnter() ammoEntered = (ammoEntered or 0) + 1 end";
    testsupport::PickableRecord weapon = PickupWorld::SmgPickup(kSmg, 0);
    weapon.scriptCode = "function Obj42_OnEnter() weaponEntered = (weaponEntered or 0) + 1 end";
    CPickableComponent* ammoPickup = w.Place(ammo, 41, vector3df(10, 0, 0));
    CPickableComponent* weaponPickup = w.Place(weapon, 42, vector3df(-10, 0, 0));
    EXPECT_NE(ammoPickup->GetOnEnterFunction(), -1);
    EXPECT_NE(weaponPickup->GetOnEnterFunction(), -1);

    for (int frame = 0; frame < 4; ++frame)
        w.Frame(16);

    lua_State* L = scripts.GetState();
    for (const char* name : {"ammoEntered", "weaponEntered"})
    {
        lua_getglobal(L, name);
        EXPECT_EQ(lua_tointeger(L, -1), 1) << name;
        lua_settop(L, 0);
    }
}

// A zone unload deletes its objects after announcing each: an open offer for such an object is
// dropped at once, so no later frame or touch reaches the deleted object.
TEST(PickupTest, AnOfferDeletedByAZoneUnloadLeavesTheManager)
{
    PickupWorld w;
    w.Own(kPistol);
    w.Own(kOtherSmg);
    CPickableComponent* first = w.Place(PickupWorld::SmgPickup(kSmg, 0), 15, vector3df(0, 0, 190));
    CPickableComponent* second = w.Place(PickupWorld::SmgPickup(kSmg, 0), 16, vector3df(0, 20, 190));
    w.m_playerObject->SetPosition(vector3df(0, 0, 190));
    w.Frame(2000);
    w.Frame(16);
    CGameObject* doomed = first->GetOwner();
    ASSERT_EQ(w.m_pickups.GetClosestPickable(), doomed);
    ASSERT_EQ(w.m_pickups.GetPickables().size(), 2u);

    w.m_events.raiseAsync(EvGenericParam(PickupManager::kEventObjectDeleted, doomed));
    w.m_pickupObjects.erase(std::find(w.m_pickupObjects.begin(), w.m_pickupObjects.end(), doomed));
    delete doomed;

    EXPECT_EQ(w.m_pickups.GetClosestPickable(), nullptr);
    EXPECT_EQ(w.m_pickups.GetPickables(), std::vector<CGameObject*>{second->GetOwner()});
    w.m_pickups.OnScreenPress(512, 300);
    w.m_pickups.OnScreenRelease(512, 300);
    EXPECT_EQ(w.m_arsenal.GetWeaponObjectFromID(kSmg), nullptr) << "the tap fell before the next frame";
    w.Frame(16);
    EXPECT_EQ(w.m_pickups.GetClosestPickable(), second->GetOwner());
}

// The checkpoint block: ammunition left, in range, billboard shown, delay, big-endian; a cut block
// changes nothing.
TEST(PickupTest, TheSavedBlockRoundTripsAndACutBlockIsIgnored)
{
    PickupWorld w;
    w.Own(kPistol);
    CPickableComponent* saved = w.Place(PickupWorld::SmgPickup(kSmg, 25), 17, vector3df(0, 500, 0));
    w.Frame(2100);
    CMemoryStream out(64);
    saved->SaveSave(&out);
    const std::vector<std::uint8_t> expected = {0, 0, 0, 25, 0, 1, 0xFF, 0xFF, 0xFF, 0x9C};
    ASSERT_EQ(out.GetSize(), static_cast<int>(expected.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetSize()), expected);

    CPickableComponent* restored = w.Place(PickupWorld::SmgPickup(kSmg, 7), 18, vector3df(0, 600, 0));
    std::vector<std::uint8_t> bytes = expected;
    CMemoryStream cut(bytes.data(), 9, false);
    restored->SaveLoad(&cut);
    EXPECT_EQ(restored->GetAmmoLeft(), 7);
    EXPECT_EQ(restored->GetIconDelay(), 2000);
    CMemoryStream in(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    restored->SaveLoad(&in);
    EXPECT_EQ(restored->GetAmmoLeft(), 25);
    EXPECT_FALSE(restored->IsInRange());
    EXPECT_TRUE(restored->IsIconVisible());
    EXPECT_EQ(restored->GetIconDelay(), -100);
}

} // namespace
