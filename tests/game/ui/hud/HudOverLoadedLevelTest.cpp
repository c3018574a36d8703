// The HUD over a level loaded from written files: the range writer puts the player's template,
// the camera's and two weapons (a pistol, 9053, and a sniper rifle, 9120) in the level's object
// library. The level starts as the game starts it, making its player from the library, and the
// library's weapons reach the weapon manager through a weapons state, as a level's starting
// weapons do. The HUD movie and touch path are the HUD fixture's: the carousel's box
// ("btn_beretta") lies at (420, 520), 120 × 60, its strip centre at x = 480.

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/actors/ActorComponents.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CBulletTime.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/combat/CombatComponents.h"
#include "game/level/CLevel.h"
#include "game/level/LevelComponents.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/WeaponSwitcher.h"
#include "game/ui/menus/FlashManager.h"
#include "tools/gol/BulletRecordWriter.h"
#include "tools/gol/TargetableRecordWriter.h"
#include "tools/gol/WeaponRecordWriter.h"
#include "tools/lvc/SampleLevel.h"
#include "tools/lvc/ShootingLevel.h"

#include "tests/game/ui/hud/HudStateFixture.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <unistd.h>
#include <vector>

namespace hudtest
{
namespace
{

constexpr float kPlayerHealth = 80.0f;
/// The bullet category both weapons fire (the handgun rounds); 24 of them in reserve.
constexpr int kCategory = 1;
constexpr int kReserve = 24;

/// A weapon record with the builder movie's icon, a 12-round clip and bullets of `kCategory`.
testsupport::GolBytes Weapon(int type, const char* icon)
{
    testsupport::WeaponRecord record;
    record.weaponType = type;
    record.flashIcon = icon;
    record.clipSize = 12;
    record.bulletCategory = kCategory;
    return record.Write();
}

class HudOverLoadedLevelTest : public HudFixture
{
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        if (HasFatalFailure())
            return;
        DropBuiltLevel();
        ACTORS_RegisterComponents();
        LEVEL_RegisterComponents();
        COMBAT_RegisterComponents();

        lvc::ShootingRange range;
        range.targetable = testsupport::TargetableRecord().Write();
        range.bullet = testsupport::BulletRecord().Write();
        range.weapons = {{kPistolId, Weapon(1, "icon_pistol")}, {kSniperId, Weapon(5, "icon_sniper")}};
        range.player = true;
        range.playerHealth = kPlayerHealth;
        // The HUD fixture works in a folder of its own: the level file goes there.
        ASSERT_TRUE(lvc::WriteFile("level.lvc", lvc::ShootingLevel(range).Write()));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(cwd));

        m_level = std::make_unique<CLevel>();
        const std::vector<std::uint8_t> library = lvc::ShootingLibrary(range);
        CMemoryStream libraryStream(static_cast<int>(library.size()) + 1);
        libraryStream.WriteData(library.data(), static_cast<int>(library.size()));
        libraryStream.SetPos(0);
        CGameObjectManager* objects = m_level->GetGameObjectManager();
        ASSERT_TRUE(objects->Load(&libraryStream));
        m_level->SetLoadingSources(m_fileSystem.get(), objects);
        ASSERT_GE(m_level->InitLoading("level.lvc"), 0);
        for (int step = 0; step < 100 && m_level->LoadStep() != 0; ++step)
        {
        }
        m_level->SetWeaponManager(m_weapons.get());
        // The level's start: its player and camera come from the library.
        m_level->Init();
        m_player = m_level->GetPlayer();
        ASSERT_NE(m_player, nullptr);
        m_playerComponent = dynamic_cast<PlayerComponent*>(m_player->GetComponent(PlayerComponent::kType));
        m_health = dynamic_cast<CHealthComponent*>(m_player->GetComponent(CHealthComponent::kType));
        ASSERT_NE(m_playerComponent, nullptr);
        ASSERT_NE(m_health, nullptr);
        m_level->SetPlayerComponent(m_playerComponent);
        m_playerComponent->state = PlayerComponent::PLAYER_STATE_NORMAL;

        CWeaponManager::WeaponsState start;
        start.m_weaponIds = {kPistolId, kSniperId};
        start.m_ammo[kCategory] = kReserve;
        m_weapons->AddWeaponsAndAmmoFromWeaponsState(start);
        Frame();
    }

    void TearDown() override
    {
        // The level's loading made the bullet time; the game destroys it when the level ends.
        delete CBulletTime::Singleton;
        HudFixture::TearDown();
    }

    /// The HUD fixture's level, player and weapons built in code go; the loaded level replaces
    /// them (the level made before it must be gone first: one level is the current one).
    void DropBuiltLevel()
    {
        m_level->SetPlayer(nullptr);
        m_level->SetPlayerComponent(nullptr);
        m_level->SetWeaponManager(nullptr);
        delete m_player;
        m_player = nullptr;
        m_playerComponent = nullptr;
        m_health = nullptr;
        m_weapons->ClearAllWeapons();
        m_weaponSettings.clear();
        m_level.reset();
    }

    std::string AmmoText() const
    {
        flashrt::character* clip = m_flash->FindElement("ammo_txt");
        if (clip == nullptr || !clip->is(flashrt::AS_EDIT_TEXT))
            return "<no field>";
        return static_cast<flashrt::edit_text_character*>(clip)->get_text().c_str();
    }

    Menus::WeaponSwitcher* Carousel()
    {
        Menus::WeaponSwitcher* carousel = Hud()->GetWeaponSwitcher();
        carousel->Init(m_weapons.get());
        carousel->UpdateInstantly();
        return carousel;
    }

    /// The weapon the carousel asked the weapon manager to switch to, 0 for none.
    int Requested() const
    {
        const CWeaponComponent* next = m_weapons->GetNextWeaponComponent();
        return next != nullptr ? next->GetWeaponID() : 0;
    }

    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
};

TEST_F(HudOverLoadedLevelTest, TheLevelMakesItsPlayerAndTheWeaponsComeFromItsLibrary)
{
    EXPECT_EQ(m_player->GetTemplateId(), lvc::kPlayerTemplate);
    EXPECT_FLOAT_EQ(m_health->GetHealth(), kPlayerHealth);
    ASSERT_EQ(m_weapons->GetWeaponCount(), 2);
    CWeaponComponent* current = m_weapons->GetCurrentWeaponComponent();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetWeaponID(), kPistolId) << "the lower weapon type comes first";
    EXPECT_EQ(current->GetWeaponTemplate()->m_clipSize, 12);
}

// Both library weapons stand on the strip; a 20 px swipe left takes the sniper rifle (sniper mode
// kept) and the switch is asked for on the fifth 33 ms frame, 165 ms after the release.
TEST_F(HudOverLoadedLevelTest, TheCarouselShowsBothWeaponsAndASwipeSwitches)
{
    // The bullet time the level's loading made runs at real time.
    ASSERT_NE(CBulletTime::Singleton, nullptr);
    CBulletTime::Singleton->timeDelta = kFrameMs;
    Menus::WeaponSwitcher* carousel = Carousel();
    ASSERT_EQ(carousel->GetWeapons().size(), 2u);
    EXPECT_EQ(carousel->GetSelectedIndex(), 0);
    Hud()->EnableSniperMode(true);

    Press(480, 550);
    Move(460, 550);
    Lift(460, 550);
    EXPECT_EQ(carousel->GetSelectedIndex(), 1);
    EXPECT_TRUE(Hud()->IsSniperMode());
    Frames(3);
    EXPECT_EQ(Requested(), 0);
    Frame();
    EXPECT_EQ(Requested(), kSniperId);
}

// The read-out shows the current clip over the reserve of its bullet category and follows a shot.
TEST_F(HudOverLoadedLevelTest, TheAmmunitionReadOutFollowsTheLoadedPistol)
{
    Carousel();
    CWeaponComponent* pistol = m_weapons->GetCurrentWeaponComponent();
    ASSERT_NE(pistol, nullptr);
    pistol->SetAmmo(12);
    Frame();
    EXPECT_EQ(AmmoText(), "12/24");
    pistol->Shoot();
    Frame();
    EXPECT_EQ(AmmoText(), "11/24");
}

} // namespace
} // namespace hudtest
