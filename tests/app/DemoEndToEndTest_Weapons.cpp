// The player's weapons on the demo set, played through the whole application: a swipe on the HUD's
// weapon carousel takes up the rifle, whose shot then takes a rifle round; a tap on the carousel
// reloads it; walking steps. Each of these waits for an event of the arms' clips.
#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IComponentEventListener.h"
#include "tools/demodata/level/DemoLevelLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

using namespace demorun;

// The HUD's weapon carousel (the builder movie's switcher box, bottom centre).
const int kCarousel[2] = {480, 550};

/// Counts the animation events the player's body sends, by name.
struct AnimationEvents : IComponentEventListener
{
    void OnEvent(int id, const void* data) override
    {
        if (id == PlayerAnimationComponent::kEventAnimation && data != nullptr)
            ++counts[*static_cast<const char* const*>(data)];
    }
    // A listener kind no component of the game takes.
    int GetType() const override { return 127; }
    int Count(const std::string& name) const
    {
        const auto found = counts.find(name);
        return found == counts.end() ? 0 : found->second;
    }
    std::map<std::string, int> counts;
};

PlayerComponent* Player()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    return player ? dynamic_cast<PlayerComponent*>(player->GetComponent(PlayerComponent::kType)) : nullptr;
}

TEST(DemoEndToEndWeapons, TheCarouselTakesUpTheRifleWhichFiresAndReloadsAndWalkingSteps)
{
    // Declared first: it outlives the game, which holds it only as a listener.
    AnimationEvents events;
    DemoRun run;
    std::string error;
    // Through the intro and the menus into the level.
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(30);

    PlayerComponent* player = Player();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->animation, nullptr);
    player->animation->GetEventListeners().AddComponent(&events);
    CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
    ASSERT_NE(weapons, nullptr);
    ASSERT_EQ(weapons->GetCurrentWeaponID(), demodata::kPistolTemplate);
    CWeaponComponent* pistol = weapons->GetCurrentWeaponComponent();
    ASSERT_NE(pistol, nullptr);
    const int pistolRounds = pistol->GetAmmo();

    // A swipe to the left across the carousel: the next weapon, the rifle, is taken up once the
    // weapon-change clip reaches its swap point, and the change then ends.
    DemoRun::Press(kCarousel[0] + 20, kCarousel[1]);
    run.Frame();
    for (int x = kCarousel[0] + 10; x >= kCarousel[0] - 20; x -= 10)
    {
        DemoRun::Move(x, kCarousel[1]);
        run.Frame();
    }
    DemoRun::Release(kCarousel[0] - 20, kCarousel[1]);
    for (int frame = 0; frame < 120 && weapons->GetCurrentWeaponID() != demodata::kRifleTemplate; ++frame)
        run.Frame();
    ASSERT_EQ(weapons->GetCurrentWeaponID(), demodata::kRifleTemplate);
    EXPECT_EQ(events.Count("WEAPON_SWAP"), 1);
    for (int frame = 0; frame < 60 && player->IsChangingWeapons(); ++frame)
        run.Frame();
    EXPECT_FALSE(player->IsChangingWeapons());
    EXPECT_FALSE(player->weaponSwapPending);

    // A shot takes a rifle round and leaves the pistol's clip alone.
    const int clipSize = weapons->GetClipSize();
    ASSERT_EQ(weapons->GetLoadedAmmo(), clipSize);
    const int reserve = weapons->GetNotLoadedAmmo();
    ASSERT_GT(reserve, 0);
    run.Tap(kFire[0], kFire[1], 20);
    EXPECT_EQ(weapons->GetLoadedAmmo(), clipSize - 1);
    EXPECT_EQ(pistol->GetAmmo(), pistolRounds);

    // A tap on the carousel reloads: the reload clip's end loads the round back from the reserve.
    run.Tap(kCarousel[0], kCarousel[1], 2);
    for (int frame = 0; frame < 150 && weapons->GetLoadedAmmo() != clipSize; ++frame)
        run.Frame();
    EXPECT_EQ(weapons->GetLoadedAmmo(), clipSize);
    EXPECT_EQ(weapons->GetNotLoadedAmmo(), reserve - 1);
    EXPECT_EQ(events.Count("RELOAD_END"), 1);
    for (int frame = 0; frame < 60 && player->IsChangingWeapons(); ++frame)
        run.Frame();
    EXPECT_FALSE(player->IsChangingWeapons()) << "the reload clip ends";
    EXPECT_FALSE(player->reloadAnimRunning);

    // A second of walking steps.
    run.HoldStickUntil(0, -40, 30, [] { return false; });
    EXPECT_GT(events.Count("MC_SND_STEP"), 0);

    player->animation->GetEventListeners().RemoveComponent(&events);
    // The window closes and the game ends, leaving no window to the tests after this one.
    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
    EXPECT_TRUE(run.GameEnded());
}

} // namespace

namespace
{

// The pistol held down on the fire button: the first press fires, and the finger kept on the
// button goes on firing at the pistol's rate, without a tap for each round.
TEST(DemoEndToEndWeapons, HoldingTheFireButtonFiresThePistolAgainAndAgain)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
    ASSERT_NE(weapons, nullptr);
    const int loaded = weapons->GetLoadedAmmo();
    ASSERT_GT(loaded, 4);

    DemoRun::Press(kFire[0], kFire[1]);
    int firstShotAt = -1;
    for (int frame = 0; frame < 90; ++frame)
    {
        run.Frame();
        if (firstShotAt < 0 && weapons->GetLoadedAmmo() < loaded)
            firstShotAt = frame;
    }
    const int held = loaded - weapons->GetLoadedAmmo();
    DemoRun::Release(kFire[0], kFire[1]);
    run.Frames(10);
    // The first round goes as soon as the arms are up, well within the first second.
    EXPECT_GE(firstShotAt, 0);
    EXPECT_LT(firstShotAt, 30);
    // Three seconds of holding fire more than three rounds.
    EXPECT_GT(held, 3);
    EXPECT_EQ(weapons->GetLoadedAmmo(), loaded - held) << "a round fired after the release";

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace
