// The HUD's weapon carousel on a small movie: a 100 × 60 box at (800, 500), so w = 100, the strip
// centre x = 850 and its line y = 530. Three owned weapons in type order: pistol (9053), smg
// (5027, current) and sniper rifle (9120), resting at x = 750, 850 and 950.

#include "game/combat/CBulletTime.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IShopServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/WeaponSwitcher.h"

#include "tests/game/ui/widgets/ClipFixture.h"

#include <memory>
#include <vector>
#include "tests/support/services/CNullShopServices.h"

namespace clip_test
{
namespace
{

using Menus::WeaponSwitcher;
using testsupport::definePlainClip;
using testsupport::defineWidgetClip;
using testsupport::placeAt;

constexpr int kPistol = 9053;
constexpr int kSmg = 5027;
constexpr int kSniper = 9120;

/// Settings whose layout-editor flag the test sets.
class EditorSettings : public CNullShopServices
{
public:
    bool IsCustomizingControls() override { return editing; }
    bool editing = false;
};

// Gives each test a small movie, replaceable shop settings and an arsenal of its own. Tests fill
// the arsenal with Add, build a carousel over it with Built, feed it touches and frames, and then
// read the icon positions and the weapon the arsenal was asked for.
class WeaponSwitcherTest : public ClipFixture
{
protected:
    void SetUp() override
    {
        ClipFixture::SetUp();
        // The previous services are kept before the global pointer is replaced, because TearDown
        // has to put them back: m_settings is a member and dies with the fixture.
        m_savedShop = IShopServices::Get();
        IShopServices::Set(&m_settings);
        MenuMovieBuilder movie;
        const std::uint16_t state = defineWidgetClip(movie, 40, 40, false);
        const std::uint16_t box = definePlainClip(movie, 100, 60, SwfColor{0, 0, 255, 255});
        const std::uint16_t hint = definePlainClip(movie, 10, 10, SwfColor{0, 255, 0, 255});
        MenuFrame frame;
        // The icons start at (0, 0), away from the strip, so a position such as 750 or 850 read by
        // a test can only come from the switcher placing them.
        frame.places = {
            placeAt(box, 1, "btn_beretta", 800, 500), placeAt(state, 2, "btn_weapon_bg", 800, 500),
            placeAt(state, 3, "arrows", 800, 500),    placeAt(hint, 4, "hint_reload", 800, 480),
            placeAt(state, 5, "icon_pistol", 0, 0),   placeAt(state, 6, "icon_smg", 0, 0),
            placeAt(state, 7, "icon_sniper", 0, 0)};
        frame.stop = true;
        movie.rootFrame(frame);
        Load(movie);
    }

    void TearDown() override
    {
        // The weapons go while their templates still exist, and the saved services return before
        // the fixture with m_settings is destroyed.
        m_arsenal.ClearAllWeapons();
        IShopServices::Set(m_savedShop);
        ClipFixture::TearDown();
    }

    /// Takes a weapon of `type` into the arsenal: a 12-round clip, empty, with 24 rounds to load.
    void Add(int id, int type, const char* icon)
    {
        auto settings = std::make_unique<CComponentWeapon>();
        settings->m_weaponType = type;
        settings->m_name = icon;
        settings->m_clipSize = 12;
        settings->m_upgradeItem = 1;
        auto* object = new CGameObject(static_cast<short>(id));
        auto* weapon = new CWeaponComponent(object);
        // The component gets a raw pointer, so the template has to outlive the weapon. Moving the
        // unique_ptr into m_templates below changes the owner but not the address, and growing the
        // vector does not move the template either.
        weapon->SetTemplate(settings.get());
        object->AddComponent(weapon);
        m_templates.push_back(std::move(settings));
        // A failed assertion here ends only this helper, not the test that called it.
        ASSERT_TRUE(m_arsenal.AddWeapon(object));
        m_arsenal.SetNotLoadedAmmo(1, 24);
    }

    /// The smg first (it becomes current), then the pistol and the sniper rifle; the carousel
    /// built over them.
    std::unique_ptr<WeaponSwitcher> ThreeWeapons()
    {
        Add(kSmg, 3, "icon_smg");
        Add(kPistol, 1, "icon_pistol");
        Add(kSniper, 5, "icon_sniper");
        return Built();
    }

    // Init has to come before UpdateInstantly: without an arsenal the strip stays empty. Weapons
    // must be added beforehand, or UpdateInstantly called again after a later Add.
    std::unique_ptr<WeaponSwitcher> Built()
    {
        auto switcher = std::make_unique<WeaponSwitcher>("btn_beretta", "btn_weapon_bg", "arrows");
        switcher->Init(&m_arsenal);
        switcher->UpdateInstantly();
        return switcher;
    }

    // Flash matrices hold translations in twips, 20 to a pixel, so 17000 reads as 850. The cast
    // cuts any fraction towards zero. Find must succeed for the path, as its result is used at
    // once.
    int X(const char* path) { return static_cast<int>(Find(path)->get_matrix().m_[0][2] / 20.0f); }
    std::vector<int> IconXs() { return {X("icon_pistol"), X("icon_smg"), X("icon_sniper")}; }

    /// The weapon the arsenal was asked to switch to, or 0.
    int RequestedId() const
    {
        const CWeaponComponent* next = m_arsenal.GetNextWeaponComponent();
        return next != nullptr ? next->GetWeaponID() : 0;
    }

    Menus::HudState* Hud() { return FlashManager::GetInstance()->GetHud(); }

    EditorSettings m_settings;
    IShopServices* m_savedShop = nullptr;
    // Declared before m_arsenal so that it is destroyed after it: members go in reverse order, and
    // the arsenal's weapons point at these templates.
    std::vector<std::unique_ptr<CComponentWeapon>> m_templates;
    CWeaponManager m_arsenal;
};

TEST_F(WeaponSwitcherTest, BuildsTheStripAroundTheCurrentWeapon)
{
    auto switcher = ThreeWeapons();
    EXPECT_EQ(switcher->GetEventId(), 3);
    EXPECT_EQ(switcher->GetKind(), FlashEventableObject::KIND_WEAPON_SWITCHER);
    EXPECT_EQ(*switcher->GetBounds(), vitrel::core::rect<int>(800, 500, 900, 560));
    EXPECT_EQ(switcher->GetCentreX(), 850);
    EXPECT_EQ(switcher->GetCentreY(), 530);
    EXPECT_EQ(switcher->GetSelectedIndex(), 1);
    // Icons stand one box width apart around the current weapon: 850 − 100, 850 and 850 + 100. The
    // order follows the types 1, 3 and 5, although the smg was added first.
    EXPECT_EQ(IconXs(), (std::vector<int>{750, 850, 950}));
    EXPECT_EQ(static_cast<int>(Find("icon_smg")->get_matrix().m_[1][2] / 20.0f), 530);
    EXPECT_TRUE(switcher->IsWeaponLoaded(kSniper));
    EXPECT_FALSE(switcher->IsWeaponLoaded(9090));
    EXPECT_TRUE(Find("arrows")->get_visible());
    EXPECT_TRUE(Find("btn_weapon_bg")->get_visible());

    // A weapon change announced by the arsenal settles the strip on that weapon.
    switcher->SwitchTo(kPistol);
    EXPECT_EQ(switcher->GetSelectedIndex(), 0);
    // The scroll offset is the distance the strip still has to travel: the pistol rests at 750 and
    // has to reach 850, hence +100.
    EXPECT_EQ(switcher->GetScrollOffset(), 100);
    switcher->SwitchTo(9090); // not on the strip
    EXPECT_EQ(switcher->GetSelectedIndex(), 0);
    EXPECT_EQ(switcher->GetScrollOffset(), 100);
}

TEST_F(WeaponSwitcherTest, ReleasesChooseTheWeaponBySwipe)
{
    Add(kSmg, 3, "icon_smg");
    Add(kPistol, 1, "icon_pistol");
    Add(kSniper, 5, "icon_sniper");
    // The offset is 850 minus the chosen icon's x after the drag. For −11 the icons stand at 739,
    // 839 and 939, so the sniper rifle needs −89. For −50 they stand at 700, 800 and 900; the smg
    // on the left edge counts as inside the box and needs +50. For −250 they stand at 500, 600 and
    // 700, so the last one needs +150.
    const struct
    {
        int dx;
        int selected;
        int offset;
        const char* why;
    } cases[] = {
        {-11, 2, -89, "a short swipe left takes the next weapon"},
        {-49, 2, -51, "w/2 - 1 still does"},
        {-50, 1, 50, "w/2 snaps to the icon in the box (the smg, on the left edge)"},
        {11, 0, 89, "a short swipe right takes the previous weapon"},
        {60, 0, 40, "dragged far right: the first icon is right of the left edge"},
        {-120, 2, 20, "dragged far left: the sniper rifle stands in the box"},
        {-250, 2, 150, "beyond the strip: the last icon is left of the left edge"},
        {5, 1, -5, "a tap keeps the weapon"},
    };
    for (const auto& c : cases)
    {
        // Each case needs a fresh strip, because a release leaves an offset and a selection
        // behind. No Update runs, so the pending switch does not reach the arsenal and the smg is
        // still current for the next case.
        auto switcher = Built();
        switcher->ProcessTouch(850, 530);
        switcher->ProcessMove(c.dx, 0);
        switcher->ProcessRelease(c.dx, 0);
        EXPECT_EQ(switcher->GetSelectedIndex(), c.selected) << c.why;
        EXPECT_EQ(switcher->GetScrollOffset(), c.offset) << c.why;
    }
}

TEST_F(WeaponSwitcherTest, TheSwitchComes150MsOfGameTimeAfterTheRelease)
{
    auto switcher = ThreeWeapons();
    switcher->ProcessTouch(850, 530);
    switcher->ProcessMove(-11, 0);
    switcher->ProcessRelease(-11, 0); // the sniper rifle, 89 px to go; icons rest at 739, 839, 939

    frameStep() = 100;
    switcher->Update();
    EXPECT_EQ(RequestedId(), 0);
    EXPECT_EQ(X("icon_sniper"), 939 - 59); // int(100 / 150 × −89)
    // 100 + 49 = 149 ms is one short of the settling time, and the next step of 1 ms completes it.
    // This pins the limit to exactly 150 ms.
    frameStep() = 49;
    switcher->Update();
    EXPECT_EQ(RequestedId(), 0) << "149 ms";
    frameStep() = 1;
    switcher->Update();
    EXPECT_EQ(RequestedId(), kSniper);
    // The whole strip has moved one slot left, from 750, 850 and 950, which puts the sniper rifle
    // at the centre 850.
    EXPECT_EQ(IconXs(), (std::vector<int>{650, 750, 850}));
    EXPECT_EQ(switcher->GetScrollOffset(), 0);
    EXPECT_FALSE(switcher->IsDragging());

    // In bullet time the step is the scaled one: 25 ms of game time per frame takes six frames.
    CBulletTime bulletTime;
    bulletTime.timeDelta = 25;
    // The plain step is made large on purpose: if it were used, the first Update would finish the
    // switch. With the scaled step, 5 × 25 = 125 ms is too little and 6 × 25 = 150 ms is enough.
    frameStep() = 1000;
    switcher->ProcessTouch(850, 530);
    switcher->ProcessMove(20, 0);
    switcher->ProcessRelease(20, 0);
    for (int frame = 1; frame <= 5; ++frame)
        switcher->Update();
    // The sniper rifle is the request left from the first half of the test, so it stands here
    // until the new one replaces it.
    EXPECT_EQ(RequestedId(), kSniper) << "125 ms: still settling";
    switcher->Update();
    EXPECT_EQ(RequestedId(), kSmg);
}

TEST_F(WeaponSwitcherTest, ATapReloadsAndKeepsTheWeapon)
{
    auto switcher = ThreeWeapons();
    // Three rounds in a clip of 12 leave room for a reload, which a full clip would not.
    m_arsenal.GetCurrentWeaponComponent()->SetAmmo(3);
    switcher->ProcessTouch(850, 530);
    EXPECT_FALSE(Find("hint_reload")->get_visible());
    switcher->ProcessMove(10, 4);
    // Moving 10 px is still a tap. The strip followed the finger to +10 and the release at 0 does
    // not move it back, so 10 px to the left remain to be settled.
    switcher->ProcessRelease(0, 0);
    EXPECT_TRUE(m_arsenal.IsReloading());
    EXPECT_EQ(switcher->GetSelectedIndex(), 1);
    EXPECT_EQ(switcher->GetScrollOffset(), -10) << "back from where the finger left it";

    // Moving further than 10 px makes it a swipe, whatever the release.
    m_arsenal.ReloadCurrentWeapon(0);
    m_arsenal.GetCurrentWeaponComponent()->SetAmmo(3);
    ASSERT_FALSE(m_arsenal.IsReloading());
    switcher->ProcessTouch(850, 530);
    switcher->ProcessMove(11, 0);
    // A release at 3 px would count as a tap by itself; the earlier move to 11 px is what rules
    // out the reload.
    switcher->ProcessRelease(3, 0);
    EXPECT_FALSE(m_arsenal.IsReloading());
}

TEST_F(WeaponSwitcherTest, SniperModeIsLeftUnlessTheSniperRifleIsChosen)
{
    auto switcher = ThreeWeapons();
    ASSERT_NE(Hud(), nullptr);
    Hud()->EnableSniperMode(true);
    switcher->ProcessTouch(850, 530);
    // No move comes before the release, so its own distance of 20 px decides the swipe. No Update
    // runs either: sniper mode is settled at the release, not when the weapon switch falls due.
    switcher->ProcessRelease(-20, 0); // the sniper rifle
    EXPECT_TRUE(Hud()->IsSniperMode());
    switcher->ProcessTouch(850, 530);
    switcher->ProcessRelease(20, 0); // back to the smg
    EXPECT_FALSE(Hud()->IsSniperMode());
}

TEST_F(WeaponSwitcherTest, ADragWithinFourPixelsOfThePressLeavesTheStrip)
{
    auto switcher = ThreeWeapons();
    switcher->ProcessTouch(850, 530);
    // Moves are given as distances from the press, not from the previous move: −30 puts the smg at
    // 850 − 30 = 820, and the later 5 puts it at 855, not 825. The values −3 and 4 fall in the
    // ignored zone and leave the strip at 820.
    switcher->ProcessMove(-30, 0);
    EXPECT_TRUE(switcher->IsDragging());
    EXPECT_EQ(X("icon_smg"), 820);
    switcher->ProcessMove(-3, 0);
    EXPECT_EQ(X("icon_smg"), 820) << "ignored while dragging";
    switcher->ProcessMove(4, 0);
    EXPECT_EQ(X("icon_smg"), 820);
    switcher->ProcessMove(5, 0);
    EXPECT_EQ(X("icon_smg"), 855);
}

TEST_F(WeaponSwitcherTest, ArrowsOnlyWithMoreThanOneWeaponAndHiddenStates)
{
    Add(kPistol, 1, "icon_pistol");
    auto switcher = Built();
    EXPECT_FALSE(Find("arrows")->get_visible()) << "one weapon";
    EXPECT_TRUE(Find("icon_pistol")->get_visible());
    EXPECT_EQ(X("icon_pistol"), 850);

    Add(kSmg, 3, "icon_smg");
    // The strip is already built, so the new smg is brought in by another UpdateInstantly. The
    // pistol was added first and stays the selected icon, which the pressed check below relies on.
    switcher->UpdateInstantly();
    EXPECT_TRUE(Find("arrows")->get_visible());

    for (int hidden : {FlashEventableObject::STATE_HIDDEN, FlashEventableObject::STATE_DISABLED})
    {
        switcher->SetState(hidden);
        for (const char* clip : {"arrows", "btn_weapon_bg", "icon_pistol", "icon_smg"})
            EXPECT_FALSE(Find(clip)->get_visible()) << clip;
        switcher->SetState(FlashEventableObject::STATE_NORMAL);
        EXPECT_TRUE(Find("icon_smg")->get_visible());
    }

    // A press shows "pressed" on the box, the arrows and the selected icon; the release is normal.
    switcher->SetState(FlashEventableObject::STATE_PRESSED);
    EXPECT_EQ(Find("icon_pistol")->get_current_frame(), 3) << "the widget clip's \"pressed\" frame";
    switcher->SetState(FlashEventableObject::STATE_RELEASED);
    // Released is not kept as a state of its own: setting it ends in normal.
    EXPECT_EQ(switcher->GetState(), FlashEventableObject::STATE_NORMAL);

    // While the layout editor is open the carousel stays hidden.
    switcher->SetState(FlashEventableObject::STATE_HIDDEN);
    m_settings.editing = true;
    switcher->SetState(FlashEventableObject::STATE_NORMAL);
    EXPECT_FALSE(Find("btn_weapon_bg")->get_visible());
    EXPECT_FALSE(Find("icon_pistol")->get_visible());
}

TEST_F(WeaponSwitcherTest, AnEmptyStripIgnoresTouchesAndTheResumeStep)
{
    WeaponSwitcher switcher("btn_beretta", "btn_weapon_bg", "arrows");
    switcher.UpdateInstantly(); // no weapon manager: stays empty
    EXPECT_TRUE(switcher.GetWeapons().empty());
    EXPECT_EQ(switcher.FindIndexAfterRelease(), -1);
    // With no weapons the search gives −1. Both that and the index 3, which is past the end, must
    // be accepted and leave the offset at 0.
    switcher.InterpolateTo(switcher.FindIndexAfterRelease());
    switcher.InterpolateAfterRelease();
    switcher.InterpolateTo(3);
    EXPECT_EQ(switcher.GetScrollOffset(), 0);

    // The hint as the movie has it (the HUD built with the movie hid it): an empty strip leaves it.
    Find("hint_reload")->set_visible(true);
    switcher.ProcessTouch(850, 530);
    EXPECT_TRUE(Find("hint_reload")->get_visible());
    switcher.ProcessMove(-30, 0);
    switcher.ProcessRelease(-30, 0);
    // 200 ms is more than the settling time of 150 ms, so a switch wrongly started by the release
    // would have fallen due in this one Update.
    frameStep() = 200;
    switcher.Update();
    EXPECT_FALSE(switcher.IsDragging());
    EXPECT_EQ(switcher.GetSelectedIndex(), -1);

    // An arsenal with no weapon yet: the strip is empty too.
    switcher.Init(&m_arsenal);
    switcher.UpdateInstantly();
    EXPECT_TRUE(switcher.GetWeapons().empty());
    // A release at distance 0 is a tap, which would normally reload; here there is no current
    // weapon to reload.
    switcher.ProcessRelease(0, 0);
    EXPECT_FALSE(m_arsenal.IsReloading());
}

TEST_F(WeaponSwitcherTest, TheResumeStepSettlesOnTheIconInTheBox)
{
    auto switcher = ThreeWeapons();
    // Left dragged part-way when the pause menu opened.
    switcher->ProcessTouch(850, 530);
    switcher->ProcessMove(-70, 0); // icons at 680, 780, 880
    // This follows the resume path, with no release: the box spans 800 to 900, so only the sniper
    // rifle at 880 is inside, and it needs 850 − 880 = −30 to reach the centre.
    switcher->InterpolateTo(switcher->FindIndexAfterRelease());
    EXPECT_EQ(switcher->GetSelectedIndex(), 2);
    EXPECT_EQ(switcher->GetScrollOffset(), -30);
    frameStep() = 150;
    switcher->Update();
    EXPECT_EQ(RequestedId(), kSniper);
    EXPECT_EQ(X("icon_sniper"), 850);
}

} // namespace
} // namespace clip_test
