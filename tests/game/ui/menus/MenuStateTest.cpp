/*
 * Runs menu screens against a real Flash manager that plays small generated movies, and checks how
 * they take focus, stack, hold back events, measure touch areas and report a lost lobby. The
 * fixture writes the movies to a temporary folder, mounts it and initialises the manager; a test
 * then picks a movie through the internal state and drives probe screens by direct calls or menu
 * pushes. Probes write down what reaches them, and the tests compare those records with the state
 * of widgets and clips. The manager and the text cache outlive a single test, so the order of
 * setup and teardown matters.
 */
#include "engine/io/CFileSystem.h"
#include "flashrt/character.h"
#include "flashrt/array.h"
#include "flashrt/edit_text_character.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/CQVLive.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraManager.h"
#include "game/mp/screens/MpMenuStates.h"
#include "game/objects/CComponentWeapon.h"
#include "game/shop/ShopMenuStates.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MenuStateMakers.h"
#include "game/ui/menus/MenuWidget.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashSlider.h"
#include "tests/game/ui/menus/FlashManagerTestSupport.h"
#include "tools/TempFolder.h"
#include "tests/support/swf/MenuScreenMovie.h"

#include <gtest/gtest.h>

#include <iterator>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using vitrel::core::rect;

/// A touch widget that only keeps its state and writes down every state it is shown in.
class ProbeWidget : public FlashEventableObject
{
public:
    // The default kind is a joystick, so a probe does not count as a button when a focused screen
    // decides whether to fill the text cache.
    explicit ProbeWidget(int state, int eventId = 0, int kind = KIND_JOYSTICK)
    {
        m_state = state;
        m_eventId = eventId;
        m_kind = kind;
    }
    // The overrides do nothing: no touch hits a probe and no update advances it, so a probe put
    // into an animating state stays there until a test calls SetState.
    void Move(int, int) override {}
    bool IsPointIn(int, int) const override { return false; }
    void Update() override {}
    void SetPos(int, int) override {}
    vitrel::core::position2d<int> GetPos() const override { return {0, 0}; }
    // Records the stored member, not the argument, so the list shows what m_state held at each
    // notification. A widget taken from 2 through 1 to 0 leaves {1, 0}.
    void OnStateChange(eState) override { m_shown.push_back(m_state); }

    std::vector<int> m_shown;
};

/// A screen whose own widgets, shown menu widgets and modality the test sets, and which handles
/// events the way every screen does: through `WaitAllButtonsReady` first.
class ProbeState : public MenuState
{
public:
    explicit ProbeState(const char* name = "ProbeState") : MenuState(name) {}

    void AddWidget(FlashEventableObject* widget) { m_widgets.push_back(widget); }
    // The number is the index that FlashManager::GetWidget takes, so ShowWidget(1) lists the
    // widget returned by GetWidget(1).
    void ShowWidget(int number) { m_widgetIds.push_back(number); }
    bool IsModal() const override { return m_modal; }
    void HandleEvent(const SEventInfo& event) override
    {
        // True means the event was stored for later or dropped, so only events that get through
        // are recorded. A stored release comes back through this same method from Update and must
        // then pass the check.
        if (WaitAllButtonsReady(event))
            return;
        m_handled.push_back(event);
    }
    // The count stays 0 as long as some widget's rectangle is unresolved, which lets the tests
    // tell a finished TakeBounds from a failed one.
    void OnBoundsTaken() override { ++m_boundsTakenCalls; }
    // Opens the stored event to the tests; its content only means something while HasEvent() is
    // true.
    const SEventInfo& Pending() const { return m_pendingEvent; }
    int ShowDepth() const { return m_showDepth; }

    // Must be set before GotFocus, which treats the unlisted menu widgets differently for a modal
    // screen.
    bool m_modal = false;
    std::vector<SEventInfo> m_handled;
    int m_boundsTakenCalls = 0;
};

// A HUD whose list can start with probes, so that a search by event ID meets them before the
// built-in widgets.
class TestHud : public Menus::HudState
{
public:
    /// Puts the widget ahead of the HUD's own sixteen, after those added before it.
    void AddWidget(FlashEventableObject* widget)
    {
        // The offset grows with each call: the first widget lands at index 0, the second at 1, and
        // so on. Inserting at the front each time would reverse the order that the lookup test
        // relies on.
        m_widgets.insert(std::next(m_widgets.begin(), m_added++), widget);
    }

private:
    int m_added = 0;
};

// Builds a finger-up event, which is phase 2. The first-press flag starts as true so that a test
// can see it cleared when the event is stored, and the position 11, 22 lets a replayed event be
// recognised.
SEventInfo Release(int eventId, int touchId = 3)
{
    SEventInfo e;
    e.m_touchId = touchId;
    e.m_phase = 2;
    e.m_eventId = eventId;
    e.m_bFirstPress = true;
    e.m_x = 11;
    e.m_y = 22;
    return e;
}

/// The Flash manager with the test movie loaded as the HUD movie (internal state 1) or the
/// main-menu movie (internal state 0), read from a temporary folder.
class MenuStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::TempPattern pattern{"menustate-"};
        // mkdtemp fills in the unique part of the pattern in place, so the pattern holds the real
        // folder name only after this call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        // The argument for the HUD movie is the clip name that Register later passes to
        // RegisterState, so the two have to stay equal.
        Write("HUD_1024.swf", testsupport::BuildMenuScreenMovie("HUD_dummy"));
        Write("MainMenu_1024.swf", testsupport::BuildMenuScreenMovie("mc_logo"));
        m_fs = new vitrel::io::CFileSystem();
        m_fs->grab();
        ASSERT_TRUE(m_fs->addFolderFileArchive(m_folder.c_str()));
        SwfSetFileSystem(m_fs);
        // Default services replace whatever was installed before, so no callback from another test
        // is reached from here.
        UI_InstallShellServices(SUiShellServices{});
        MP_RegisterMenuStates();
        SHOP_RegisterMenuStates();
        Manager()->Init();
    }

    void TearDown() override
    {
        Manager()->SetInternalState(2);
        // The manager's menu FX got these screens as raw pointers, so they are destroyed here,
        // while the manager still stands, and Release follows.
        m_states.clear();
        Manager()->Release();
        UI_InstallShellServices(SUiShellServices{});
        // The global pointer is cleared before the reference is dropped, so it cannot be left
        // pointing at a destroyed file system.
        SwfSetFileSystem(nullptr);
        m_fs->drop();
        // The quotes keep the path one shell argument even if the temporary directory has a space
        // in its name.
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    // Returns void because ASSERT_NE leaves the function with a plain return, which would not
    // compile with another return type.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::FILE* f = std::fopen((m_folder + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    static FlashManager* Manager() { return FlashManager::GetInstance(); }

    void LoadHud()
    {
        Manager()->SetInternalState(1);
        ASSERT_NE(Manager()->GetFlashRoot(), nullptr);
        // Many tests dereference the menu widgets without a check of their own, so a movie without
        // them is caught here.
        ASSERT_NE(Manager()->GetWidget(0), nullptr);
        // The HUD state hides the movie's named clips when it is built; these tests start from
        // the movie as authored.
        flashrt::array<flashrt::character*>& all =
            Manager()->FindCharacters(Manager()->GetFlashRoot(), nullptr, 0);
        // Entries of the list may be null, hence the check before each call.
        for (int i = 0; i < all.size(); ++i)
            if (all[i])
                all[i]->set_visible(true);
    }

    /// A probe screen registered on the movie's state clip; deleted before the movie goes.
    ProbeState* Register(const char* name)
    {
        // The vector owns the screen through a pointer, so the address given to the menu FX stays
        // valid when a later Register makes the vector grow.
        m_states.push_back(std::make_unique<ProbeState>(name));
        Manager()->GetMenuFX()->RegisterState(m_states.back().get(), "HUD_dummy");
        return m_states.back().get();
    }

    /// The clip's own visible flag; false when the path names nothing.
    bool ClipVisible(const char* path)
    {
        // A missing clip and a hidden one both give false, so a test that expects false is only
        // conclusive if the clip was seen visible earlier. Since only the clip's own flag is read,
        // a hidden parent does not change the result.
        flashrt::character* clip = Manager()->FindElement(path);
        return clip && clip->get_visible();
    }

    std::string m_folder;
    vitrel::io::CFileSystem* m_fs = nullptr;
    std::vector<std::unique_ptr<ProbeState>> m_states;
};

TEST_F(MenuStateTest, NamesAreCutAt63Characters)
{
    // The name is longer than the limit on purpose: 80 characters go in and 63 come out, while the
    // shorter name below is kept whole.
    const std::string longName(80, 'n');
    ProbeState state(longName.c_str());
    EXPECT_EQ(std::string(state.GetName()), std::string(63, 'n'));
    ProbeState plain("IgmSummaryScreen");
    EXPECT_STREQ(plain.GetName(), "IgmSummaryScreen");
    EXPECT_FALSE(plain.HasEvent());
}

TEST_F(MenuStateTest, FocusReplaysEveryWidgetThatIsNotDisabledAndRegistersItsWidgets)
{
    LoadHud();
    struct Case
    {
        int before;
        int after;
        std::vector<int> shown;
    };
    // Each row gives the state before focus, the state after it and the states shown on the way.
    // Normal (0) passes through disabled (1) and returns to 0; hidden (4) passes through 1 and
    // returns to 4. States 2, 3 and 5 do not come back but end at 0, and a widget that is already
    // disabled gets no notification.
    const Case cases[] = {{0, 0, {1, 0}}, {1, 1, {}},     {2, 0, {1, 0}},
                          {3, 0, {1, 0}}, {4, 4, {1, 4}}, {5, 0, {1, 0}}};
    ProbeState* state = Register("Probe");
    std::vector<ProbeWidget*> widgets;
    for (const Case& c : cases)
    {
        // Widgets are added in table order, so index i below refers to the same row in both lists.
        widgets.push_back(new ProbeWidget(c.before));
        state->AddWidget(widgets.back());
    }
    state->GotFocus();
    EXPECT_TRUE(state->IsActive());
    for (std::size_t i = 0; i < widgets.size(); ++i)
    {
        SCOPED_TRACE("state before " + std::to_string(cases[i].before));
        EXPECT_EQ(widgets[i]->GetState(), cases[i].after);
        EXPECT_EQ(widgets[i]->m_shown, cases[i].shown);
    }
    const std::list<FlashEventableObject*>& registered = Manager()->GetEvManager()->GetObjects();
    // The list is copied into a vector to compare it in one step; this also checks that widgets
    // are registered in the order they were added and that nothing else is in the list.
    EXPECT_EQ(std::vector<FlashEventableObject*>(registered.begin(), registered.end()),
              std::vector<FlashEventableObject*>(widgets.begin(), widgets.end()));
    state->LostFocus();
    EXPECT_FALSE(state->IsActive());
}

TEST_F(MenuStateTest, FocusFillsTheSharedTextCacheFromButtonsAndLosingFocusEmptiesIt)
{
    LoadHud();
    flashrt::EditTextCache& cache = flashrt::edit_text_character::m_SharedCachePool;
    flashrt::rt_string text;
    // The pool lives once per process: start from the empty, disabled cache of a fresh process,
    // whatever an earlier case left in it.
    cache.clear();
    cache.enable(false);

    // Without a button the cache stays off.
    ProbeState* probes = Register("Probes");
    probes->AddWidget(new ProbeWidget(0));
    probes->GotFocus();
    EXPECT_FALSE(cache.is_enabled());
    probes->LostFocus();

    ProbeState* state = Register("Buttons");
    state->AddWidget(new ProbeWidget(0));
    // Unlike the probe, a real button makes the focused screen switch the cache on and store the
    // button's label.
    state->AddWidget(new FlashButton("btn_plain", 2, "btn_plain.txt", 5, false, false));
    state->GotFocus();
    EXPECT_TRUE(cache.is_enabled());
    // No string pack is installed: the label is stored as an empty text under the button's name.
    EXPECT_TRUE(cache.find(flashrt::rt_string("btn_plain"), &text));
    EXPECT_STREQ(text.c_str(), "");

    state->LostFocus();
    EXPECT_FALSE(cache.is_enabled());
    // The cache is switched on again for the lookup, so that a miss means the entry is gone and
    // not merely that the cache is off. The next line but one restores the disabled state.
    cache.enable(true);
    EXPECT_FALSE(cache.find(flashrt::rt_string("btn_plain"), &text));
    cache.enable(false);
}

TEST_F(MenuStateTest, ZoomInButtonIsHiddenOnlyWhileANonSniperWeaponIsHeld)
{
    LoadHud();
    ProbeState* state = Register("Probe");
    // Event ID 16 is what marks this probe as the zoom-in button; it needs no special class.
    ProbeWidget* zoom = new ProbeWidget(0, 16);
    state->AddWidget(zoom);

    CComponentWeapon rifle;
    rifle.m_weaponType = 2;
    CComponentWeapon sniper;
    sniper.m_weaponType = CWeaponComponent::kWeaponTypeSniper;
    CWeaponComponent weapon(nullptr);
    CWeaponManager weapons;

    struct Case
    {
        const char* what;
        bool level;
        bool manager;
        CComponentWeapon* current;
        int expected;
    };
    // Hiding (4) takes a level, a weapon manager and a current weapon that is not a sniper rifle.
    // If one of the first three is missing, the button stays normal (0), just as it does with the
    // sniper rifle.
    const Case cases[] = {{"no level", false, false, nullptr, 0},
                          {"no weapon manager", true, false, nullptr, 0},
                          {"no current weapon", true, true, nullptr, 0},
                          {"rifle", true, true, &rifle, 4},
                          {"sniper", true, true, &sniper, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The level is never handed to the screen, which has to find the current one by itself. It
        // lives for one pass, so the next case starts without it.
        std::unique_ptr<CLevel> level(c.level ? new CLevel() : nullptr);
        if (level && c.manager)
            level->SetWeaponManager(&weapons);
        weapon.SetTemplate(c.current);
        weapons.SetCurrentWeaponComponent(c.current ? &weapon : nullptr);
        // The rifle case leaves the probe hidden, and focus brings a hidden widget back to hidden,
        // so without this reset the sniper case would fail.
        zoom->SetState(0);
        state->GotFocus();
        EXPECT_EQ(zoom->GetState(), c.expected);
        state->LostFocus();
        // Empties the event manager's list, so each case registers the probe afresh.
        Manager()->GetEvManager()->RemoveAllObjects();
    }
}

TEST_F(MenuStateTest, FocusShowsListedMenuWidgetsAndHidesOrDisablesTheOthers)
{
    LoadHud();
    for (bool modal : {false, true})
    {
        SCOPED_TRACE(modal ? "modal" : "not modal");
        ProbeState* state = Register(modal ? "Modal" : "Plain");
        state->m_modal = modal;
        state->ShowWidget(1);
        state->ShowWidget(2);
        MenuWidget* hud = Manager()->GetWidget(0);
        // The starting states are set against the expected result: widget 0 is visible but not
        // listed, and widget 1 is listed but hidden. Focus therefore has to change both for a
        // screen that is not modal.
        Manager()->GetWidget(0)->Show();
        Manager()->GetWidget(1)->Hide(false);
        Manager()->GetWidget(2)->Show();
        state->GotFocus();
        // A modal screen leaves the unlisted HUD widget on view, while any other screen hides it,
        // so visibility equals the modal flag.
        EXPECT_EQ(hud->IsVisible(), modal);
        EXPECT_TRUE(Manager()->GetWidget(1)->IsVisible());
        EXPECT_TRUE(Manager()->GetWidget(2)->IsVisible());
        EXPECT_TRUE(ClipVisible("widgetIGM"));
        state->LostFocus();
    }
}

TEST_F(MenuStateTest, HideAtDepthOneHidesTheSharedWidgetsAndAtDepthTwoLeavesThem)
{
    LoadHud();
    // With animations off, showing and hiding take effect at once; no frames are run before the
    // checks below.
    Manager()->EnableAnims(false);
    ProbeState* below = Register("Below");
    below->ShowWidget(0);
    below->ShowWidget(2);
    ProbeState* top = Register("Top");
    top->ShowWidget(0);

    // Depth 2: the screen over another one.
    Manager()->PushMenu("Below");
    Manager()->PushMenu("Top");
    EXPECT_EQ(top->ShowDepth(), 2);
    // Top does not list widget 2, so it is shown by hand. The check after Hide then tells whether
    // Hide touched a widget that the screen does not list.
    Manager()->GetWidget(2)->Show();
    top->Hide();
    // Hide resets the depth even when it leaves the shared widgets alone, so the next push counts
    // afresh.
    EXPECT_EQ(top->ShowDepth(), 0);
    EXPECT_TRUE(Manager()->GetWidget(0)->IsVisible());
    EXPECT_TRUE(Manager()->GetWidget(2)->IsVisible());
    EXPECT_TRUE(ClipVisible("widgetMeassagebox"));
    Manager()->PopAll();

    // Depth 1: the only screen of the stack.
    Manager()->PushMenu("Top");
    EXPECT_EQ(top->ShowDepth(), 1);
    // Same preparation as at depth 2, but now the widget must go although Top does not list it.
    Manager()->GetWidget(2)->Show();
    Manager()->PopMenu();
    EXPECT_EQ(top->ShowDepth(), 0);
    EXPECT_FALSE(Manager()->GetWidget(0)->IsVisible());
    EXPECT_FALSE(Manager()->GetWidget(2)->IsVisible());
    EXPECT_FALSE(ClipVisible("widgetHUD"));
    EXPECT_FALSE(ClipVisible("widgetMeassagebox"));
}

TEST_F(MenuStateTest, PoppingEverythingUnregistersTheScreensWidgetsForTheNextScreen)
{
    LoadHud();
    ProbeState* old = Register("Old");
    auto* oldWidget = new ProbeWidget(0);
    old->AddWidget(oldWidget);
    ProbeState* next = Register("Next");
    auto* nextWidget = new ProbeWidget(0);
    next->AddWidget(nextWidget);
    FlashEventManager* events = Manager()->GetEvManager();

    Manager()->PushMenu("Old");
    // The handler is set by hand so that the test can see PopAll clear it along with the widgets.
    events->SetHandler(old);
    ASSERT_EQ(events->GetObjects().size(), 1u);
    // The popped screens lose no focus; their widgets and the handler go all the same.
    Manager()->PopAll();
    EXPECT_TRUE(events->GetObjects().empty());
    EXPECT_EQ(events->GetHandler(), nullptr);

    Manager()->PushMenu("Next");
    // The whole list is compared, so a leftover widget of the old screen would show up as an extra
    // entry.
    EXPECT_EQ(std::vector<FlashEventableObject*>(events->GetObjects().begin(), events->GetObjects().end()),
              std::vector<FlashEventableObject*>{nextWidget});
}

TEST_F(MenuStateTest, AReleaseWhileButtonsAnimateIsHandledOnceTheyAreReady)
{
    LoadHud();
    ProbeState* state = Register("Probe");
    // State 5 counts as animating, and a probe does not leave it by itself, so the test decides
    // when the screen becomes ready.
    ProbeWidget* button = new ProbeWidget(5);
    state->AddWidget(button);
    EXPECT_FALSE(state->AllButtonsReady());

    state->HandleEvent(Release(7));
    EXPECT_TRUE(state->m_handled.empty());
    ASSERT_TRUE(state->HasEvent());
    EXPECT_EQ(state->Pending().m_eventId, 7);
    // Storing the event clears its first-press flag, which Release had set to true.
    EXPECT_FALSE(state->Pending().m_bFirstPress);

    // While one is pending, any further event is dropped; so is a non-release at any time.
    state->HandleEvent(Release(8));
    SEventInfo press = Release(9);
    press.m_phase = 0;
    state->HandleEvent(press);
    // Event 7 is still the stored one: neither the second release (8) nor the press (9) replaced
    // it.
    EXPECT_EQ(state->Pending().m_eventId, 7);

    state->Update(); // still animating: stays pending
    EXPECT_TRUE(state->m_handled.empty());
    EXPECT_TRUE(state->HasEvent());

    button->SetState(4); // hidden counts as ready, like normal and disabled
    state->Update();
    ASSERT_EQ(state->m_handled.size(), 1u);
    EXPECT_EQ(state->m_handled[0].m_eventId, 7);
    // The position arrives with the ID, so the whole event was kept and not just its number.
    EXPECT_EQ(state->m_handled[0].m_x, 11);
    EXPECT_FALSE(state->HasEvent());
    // A second update must not replay the event, so the count stays at 1.
    state->Update();
    EXPECT_EQ(state->m_handled.size(), 1u);

    // Ready at once: handled directly, nothing stored.
    state->HandleEvent(Release(10));
    ASSERT_EQ(state->m_handled.size(), 2u);
    EXPECT_EQ(state->m_handled[1].m_eventId, 10);
    EXPECT_FALSE(state->HasEvent());

    // A screen without widgets has nothing to wait for and counts as ready.
    ProbeState empty("Empty");
    EXPECT_TRUE(empty.AllButtonsReady());
}

TEST_F(MenuStateTest, TakeBoundsReadsHitZonesButtonsAndSliders)
{
    LoadHud();
    ProbeState* state = Register("Probe");
    FlashButton* level = new FlashButton("btn_level01", 1, nullptr, -1, false, false);
    // The flag makes TakeBounds measure a child clip instead of the button. Its name comes from
    // the button's: "btn_level01" loses "btn_" and gains "_hitzone", giving "level01_hitzone"
    // inside the button.
    level->m_useHitZone = true;
    FlashButton* plain = new FlashButton("btn_plain", 2, nullptr, -1, false, false);
    FlashSlider* slider = new FlashSlider("knob", "track", 3, 50);
    state->AddWidget(level);
    state->AddWidget(plain);
    state->AddWidget(slider);
    // This kind has no rectangle to resolve here and does not stop the screen from finishing,
    // unlike the slider kind in TakeBoundsFailsAWidgetThatHasNoTouchRectangle.
    state->AddWidget(new ProbeWidget(0, 4, FlashEventableObject::KIND_ROTATE_JOYSTICK));
    // Checked first because TakeBounds hides the hit zone once it has been measured.
    EXPECT_TRUE(ClipVisible("btn_level01.level01_hitzone"));

    state->TakeBounds();
    // The hit zone (10, 5)-(90, 55) inside the button at (300, 200).
    EXPECT_EQ(*level->GetBounds(), rect<int>(310, 205, 390, 255));
    EXPECT_FALSE(ClipVisible("btn_level01.level01_hitzone"));
    EXPECT_EQ(*plain->GetBounds(), rect<int>(600, 100, 650, 130));
    // The track's width at the knob's height.
    EXPECT_EQ(slider->GetRange(), rect<int>(50, 300, 350, 340));
    EXPECT_TRUE(state->AreBoundsTaken());
    EXPECT_EQ(state->m_boundsTakenCalls, 1);
}

TEST_F(MenuStateTest, TakeBoundsWithAMissingOrUnnameableHitZoneKeepsTheScreenWaiting)
{
    LoadHud();
    // The first name has the usual prefix, but the movie has no hit zone for it. The other three
    // are too short to hold "btn_" and a rest from which a hit zone name could be formed.
    for (const char* clip : {"btn_nozone", "btn", "", "ab"})
    {
        SCOPED_TRACE(clip);
        ProbeState state("Probe");
        FlashButton* missing = new FlashButton(clip, 1, nullptr, -1, false, false);
        missing->m_useHitZone = true;
        FlashButton* plain = new FlashButton("btn_plain", 2, nullptr, -1, false, false);
        state.AddWidget(missing);
        // The plain button comes after the failing one, so its rectangle also shows that
        // TakeBounds goes on past a failure.
        state.AddWidget(plain);
        state.TakeBounds();
        EXPECT_EQ(state.m_boundsTakenCalls, 0);
        EXPECT_FALSE(state.AreBoundsTaken());
        // Rectangles that did resolve stay set.
        EXPECT_EQ(*plain->GetBounds(), rect<int>(600, 100, 650, 130));
    }
}

TEST_F(MenuStateTest, AlternativeTouchZoneIsTakenRelativeToTheButton)
{
    LoadHud();
    FlashButton button("btn_plain", 2, nullptr, -1, false, false);
    struct Case
    {
        const char* path;
        rect<int> expected;
    };
    // "zone_big" is (50, 60)-(110, 100): 60 × 40, centred at (600 + 50 + 30, 100 + 60 + 20).
    const Case cases[] = {{"zone_big", rect<int>(650, 160, 710, 200)},
                          {"no_such_clip", rect<int>(600, 100, 600, 100)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Both cases use the same button, so the second call must replace the first rectangle. A
        // missing clip gives an empty rectangle at the button's own position, (600, 100).
        Menus::SetAlternativeTouchZone(&button, c.path);
        EXPECT_EQ(*button.GetBounds(), c.expected);
    }
    int x = 0;
    int y = 0;
    // The touch zone moves only the bounds; the button still reports the position of its clip.
    ASSERT_TRUE(button.GetPos(x, y));
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 100);
}

TEST_F(MenuStateTest, HideAllElementsKeepsOnlyTheHudWidget)
{
    LoadHud();
    // Both widgets are shown first, so the checks below tell the one that is kept from the one
    // that is hidden.
    Manager()->GetWidget(0)->Show();
    Manager()->GetWidget(1)->Show();
    ASSERT_TRUE(ClipVisible("txt_status"));
    MenuState::HideAllElements();
    EXPECT_TRUE(ClipVisible("widgetHUD"));
    for (const char* path : {"widgetIGM", "btn_level01", "btn_plain", "txt_status", "mc_deco", "zone_big"})
        EXPECT_FALSE(ClipVisible(path)) << path;
}

TEST_F(MenuStateTest, HideGlobalButtonsHidesThemAndSkipsMissingClips)
{
    // State 0 loads the main-menu movie, so LoadHud is not used here.
    Manager()->SetInternalState(0);
    ASSERT_TRUE(ClipVisible("btn_back"));
    ASSERT_TRUE(ClipVisible("btn_lok_options_first"));
    HideGlobalButtons(); // 22 of the 24 clips are missing from this movie
    EXPECT_FALSE(ClipVisible("btn_back"));
    EXPECT_FALSE(ClipVisible("btn_lok_options_first"));
    EXPECT_TRUE(ClipVisible("btn_plain"));
}

TEST_F(MenuStateTest, TakeBoundsFailsAWidgetThatHasNoTouchRectangle)
{
    LoadHud();
    ProbeState state("Probe");
    FlashButton* plain = new FlashButton("btn_plain", 2, nullptr, -1, false, false);
    state.AddWidget(plain);
    // For this kind a missing rectangle counts as a failure, so the screen is not finished
    // although the plain button got its bounds.
    state.AddWidget(new ProbeWidget(0, 3, FlashEventableObject::KIND_SLIDER_COPST));
    state.TakeBounds();
    EXPECT_EQ(state.m_boundsTakenCalls, 0);
    EXPECT_EQ(*plain->GetBounds(), rect<int>(600, 100, 650, 130));
}

TEST_F(MenuStateTest, WidgetAnimationPlayingWhileAVisibleWidgetFades)
{
    LoadHud();
    ProbeState* state = Register("Probe");
    EXPECT_FALSE(state->WidgetAnimationPlaying());
    Manager()->GetWidget(0)->Show(); // plays "fade_in", 3 frames
    EXPECT_TRUE(state->WidgetAnimationPlaying());
    // Five updates of 34 ms, 170 ms in all, carry the widget past the end of its fade.
    for (int i = 0; i < 5; ++i)
        Manager()->GetMenuFX()->Update(34, false);
    EXPECT_FALSE(state->WidgetAnimationPlaying());
}

TEST_F(MenuStateTest, HudButtonIsTheFirstWidgetWithThatEventId)
{
    // A HUD of its own, with no in-game movie (whose HUD would be a second one).
    TestHud hud;
    EXPECT_STREQ(hud.GetName(), "Hud");
    ProbeWidget* stick = new ProbeWidget(0, 0);
    ProbeWidget* fire = new ProbeWidget(0, 1);
    ProbeWidget* secondFire = new ProbeWidget(0, 1);
    hud.AddWidget(stick);
    hud.AddWidget(fire);
    hud.AddWidget(secondFire);
    EXPECT_EQ(hud.GetButton(0), stick);
    EXPECT_EQ(hud.GetButton(1), fire);
    // No widget carries ID 4, neither a probe nor one of the HUD's own, so the search ends with
    // null.
    EXPECT_EQ(hud.GetButton(4), nullptr);
}

// Online mode written by the lobby check, and the platform's network flag.
int g_onlineMode = -1;
bool g_wlan = true;

TEST_F(MenuStateTest, LostLobbyIsReportedThroughTheMainMenuConfirmation)
{
    SUiShellServices services;
    // The callbacks capture nothing, so what they read and write lives in the two variables above.
    services.setOnlineMode = [](int mode) { g_onlineMode = mode; };
    services.isWLanEnabled = [] { return g_wlan; };
    UI_InstallShellServices(services);
    Manager()->SetInternalState(0);
    auto* confirm = static_cast<Menus::MainMenuConfirm*>(
        static_cast<MenuState*>(Manager()->GetMenuFX()->GetState("MainMenuConfirm")));
    ASSERT_NE(confirm, nullptr);

    struct Case
    {
        const char* what;
        bool online;
        bool lobby;
        int code;
        bool wlan;
        bool available;
        int result;
        int type; // 0: nothing reported
    };
    // Without an online manager or a lobby the result is 1, but nothing is reported. With a lobby,
    // code 16464 reports type 19, while codes 40, 41 and 50 or disabled Wi-Fi report type 20. Code
    // 7 counts as no loss. The unavailable row uses code 50, which reports anyway; availability
    // only decides what happens to the live state.
    const Case cases[] = {
        {"no online manager", false, false, 0, true, true, 1, 0},
        {"no lobby", true, false, 16464, true, true, 1, 0},
        {"logged in elsewhere", true, true, 16464, true, true, 1, 19},
        {"error 40", true, true, 40, true, true, 1, 20},
        {"error 41", true, true, 41, true, true, 1, 20},
        {"error 50", true, true, 50, true, true, 1, 20},
        {"Wi-Fi off", true, true, 0, false, true, 1, 20},
        {"services unavailable", true, true, 50, true, false, 1, 20},
        {"fine", true, true, 0, true, true, 0, 0},
        {"other error", true, true, 7, true, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MpManager mp;
        // Starts as true so that a report can be seen clearing it.
        mp.m_stillInRoom = true;
        std::unique_ptr<ZentraManager> online(c.online ? new ZentraManager() : nullptr);
        CQVLive* live = nullptr;
        if (online)
        {
            online->m_available = c.available;
            live = online->m_live = new CQVLive();
            live->SetOnlineState(CQVLive::LIVE_LOBBY_SERVER, CQVLive::LIVE_LOGIN);
            if (c.lobby)
            {
                online->m_lobby = new CLobbySkin(_FRIEND_LIST(), "", "", 0, 0, "1.0.0o");
                online->m_lobby->m_errorID = c.code;
            }
        }
        g_wlan = c.wlan;
        // The value -1 is never passed on by the code under test here, so finding it afterwards
        // means the callback was not called.
        g_onlineMode = -1;
        // The confirmation screen is the same object in every case and would otherwise keep the
        // type of the previous report.
        confirm->SetConfirmActionType(0);

        EXPECT_EQ(MenuState::UpdateLobbyConnectionStatus(), c.result);

        const bool reported = c.type != 0;
        EXPECT_EQ(confirm->GetConfirmActionType(), c.type);
        EXPECT_EQ(Manager()->GetCurrentMenuName(), reported ? "MainMenuConfirm" : "");
        EXPECT_EQ(mp.m_stillInRoom, !reported);
        EXPECT_EQ(g_onlineMode, reported ? 0 : -1);
        if (live)
        {
            // A report logs the live connection out only while the services are available;
            // otherwise it stays at the lobby server.
            EXPECT_EQ(live->m_state,
                      reported && c.available ? CQVLive::LIVE_NONE : CQVLive::LIVE_LOBBY_SERVER);
        }
        // Closes the confirmation, so the next case starts with an empty stack and an empty
        // current menu name.
        Manager()->PopAll();
    }
}

TEST(MenuStateMakersTest, ShopAndMultiplayerScreensAreMadeUnderTheirRegisteredNames)
{
    // This test runs without the fixture, so it registers the makers itself and creates the
    // screens with no movie loaded by it.
    MP_RegisterMenuStates();
    SHOP_RegisterMenuStates();
    for (const char* name : manager_test::makerStateNames())
    {
        // The caller owns the screen that the maker returns, so it is deleted at the end of each
        // pass.
        std::unique_ptr<MenuState> state(UI_MakeMenuState(name));
        ASSERT_NE(state, nullptr) << name;
        EXPECT_STREQ(state->GetName(), name);
    }
}

} // namespace
