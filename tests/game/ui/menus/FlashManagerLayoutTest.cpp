/*
 * Checks how the manager keeps the places of the HUD buttons. Test buttons are filed into a list
 * of seven slots chosen by event id, then moved by a custom position, a mirror, a reset or a
 * change of hand. The result is read from the buttons themselves and, for mirroring and hand
 * changes, from the interface positions stored in CLevel. The in-game movie must be loaded first,
 * since initial places come from its button clips. The last test does the same for the movement
 * stick, which lives in the HUD state's own list.
 */
#include "tests/game/ui/menus/FlashManagerTestSupport.h"

#include "game/level/CLevel.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/widgets/FlashJoystick.h"
#include "tools/movies/MenuMovieBuilder.h"

#include <memory>

namespace manager_test
{
namespace
{

using Pos = vitrel::core::position2d<int>;

/// Event ids of the seven fixed slots, in slot order.
const int kSlotIds[7] = {1, 12, 13, 15, 11, 16, 17};

/// Reaches the HUD state's own widget list, where its movement stick lives.
struct HudWidgets : Menus::HudState
{
    // Naming the member through HudWidgets satisfies the access check, while the resulting pointer
    // has the type of the base that declares it. It can therefore be applied to a plain HudState,
    // with no cast to a type the object does not have.
    static std::list<FlashEventableObject*>& of(Menus::HudState* hud)
    {
        return hud->*(&HudWidgets::m_widgets);
    }
};

// Counts calls to saveInterfaceData. It outlives each test, so SetUp sets it back to zero.
int s_saves = 0;

// Owns the buttons and the level, while the manager is handed bare button pointers. Buttons are
// made in the order of kSlotIds, so buttons[i] is the one that belongs in slot i.
class FlashManagerLayoutTest : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        s_saves = 0;
        SUiShellServices services;
        services.saveInterfaceData = []()
        {
            ++s_saves;
            return 1;
        };
        // Installed after the base SetUp, so nothing done there can replace the counting callback.
        UI_InstallShellServices(services);
        for (int id : kSlotIds)
            buttons.emplace_back(new TestWidget(id));
    }

    void TearDown() override
    {
        // The level goes before the base teardown, but the buttons last until the fixture object
        // itself is destroyed, so pointers still filed in the manager stay valid throughout.
        level.reset();
        ManagerFixture::TearDown();
    }

    /// Loads the in-game movie and files the seven buttons at the given places.
    void FileAll(const std::vector<Pos>& places)
    {
        // The movie is loaded before the level is made and the buttons are filed. The level is not
        // passed to the manager; constructing it is enough for its positions to be filled later.
        // The list of places needs an entry for each of the seven buttons.
        SaveBothMovies();
        manager->SetInternalState(1);
        level.reset(new CLevel());
        for (std::size_t i = 0; i < buttons.size(); ++i)
        {
            buttons[i]->SetPos(places[i].X, places[i].Y);
            manager->AddSavedBtnToSetList(buttons[i].get(), false);
        }
    }

    std::vector<std::unique_ptr<TestWidget>> buttons;
    std::unique_ptr<CLevel> level;
};

TEST_F(FlashManagerLayoutTest, FilingPutsEachEventIdInItsSlot)
{
    struct SCase
    {
        int eventId;
        int slot; // -1: filed nowhere
    };
    // Id 14 comes first on purpose: it fits no slot, yet filing it must already bring the list to
    // seven entries. The ids also run out of slot order, as 11 goes to slot 4, after 15 in slot 3.
    const SCase cases[] = {{14, -1}, {1, 0},  {12, 1}, {13, 2}, {15, 3},
                           {11, 4},  {16, 5}, {17, 6}, {0, -1}, {2, -1}};
    std::vector<std::unique_ptr<TestWidget>> made;
    for (const SCase& c : cases)
    {
        std::vector<FlashEventableObject*> before = manager->GetSetList();
        // Before the first filing the list may be shorter than seven; the expected starting point
        // is then seven empty slots.
        if (before.size() < 7)
            before.assign(7, nullptr);
        // The widgets are kept until the test ends, because the list holds their bare pointers and
        // later rounds compare against them.
        made.emplace_back(new TestWidget(c.eventId));
        manager->AddSavedBtnToSetList(made.back().get(), false);
        ASSERT_EQ(manager->GetSetList().size(), 7u) << c.eventId;
        for (int slot = 0; slot < 7; ++slot)
        {
            FlashEventableObject* expected =
                slot == c.slot ? made.back().get() : before[static_cast<std::size_t>(slot)];
            EXPECT_EQ(manager->GetSetList()[static_cast<std::size_t>(slot)], expected)
                << c.eventId << " " << slot;
        }
    }
}

TEST_F(FlashManagerLayoutTest, ShortListsAreReplacedAndLongOnesCutToSeven)
{
    TestWidget fire(1);
    TestWidget extra(14);
    // Appending to an empty list first makes the seven slots.
    manager->AddSavedBtnToSetList(&extra, true);
    // Passing true appends whatever the id: seven fresh slots plus one make 8. The same button
    // given again is added a second time, not merged, which makes 9.
    ASSERT_EQ(manager->GetSetList().size(), 8u);
    EXPECT_EQ(manager->GetSetList()[7], &extra);
    manager->AddSavedBtnToSetList(&extra, true);
    ASSERT_EQ(manager->GetSetList().size(), 9u);
    manager->ResizeTheSetList();
    ASSERT_EQ(manager->GetSetList().size(), 7u);
    // A list already at seven must come through unchanged.
    manager->ResizeTheSetList();
    EXPECT_EQ(manager->GetSetList().size(), 7u);
    manager->AddSavedBtnToSetList(&fire, false);
    EXPECT_EQ(manager->GetSetList()[0], &fire);
}

TEST_F(FlashManagerLayoutTest, CustomPositionsMoveTheSlowMotionButtonWithTheZoomButtons)
{
    FileAll({{900, 500}, {800, 300}, {850, 400}, {700, 450}, {950, 200}, {10, 10}, {20, 20}});
    struct SCase
    {
        int id;
        std::vector<int> moved; // slots that end at (55, 66)
    };
    // Id 12 takes slots 5 and 6 along with its own slot 1. Asking for those two directly, by ids
    // 16 and 17, moves nothing, and neither does 14, which has no slot.
    const SCase cases[] = {{12, {1, 5, 6}}, {16, {}},  {17, {}},  {1, {0}},
                           {13, {2}},       {15, {3}}, {11, {4}}, {14, {}}};
    for (const SCase& c : cases)
    {
        std::vector<Pos> before;
        for (auto& b : buttons)
            before.push_back(b->GetPos());
        manager->SetCustomButtonPosition(55, 66, c.id);
        for (int slot = 0; slot < 7; ++slot)
        {
            const bool moved = std::find(c.moved.begin(), c.moved.end(), slot) != c.moved.end();
            const Pos expected = moved ? Pos(55, 66) : before[static_cast<std::size_t>(slot)];
            EXPECT_EQ(buttons[static_cast<std::size_t>(slot)]->GetPos(), expected) << c.id << " " << slot;
        }
        // Every button goes back to its own place; otherwise those left at (55, 66) would look
        // moved in the next case.
        for (std::size_t slot = 0; slot < 7; ++slot)
            buttons[slot]->SetPos(before[slot].X, before[slot].Y);
    }
}

TEST_F(FlashManagerLayoutTest, MirroringOnA1024PixelScreenMovesX900To124AndStoresTheLayout)
{
    FileAll({{900, 500}, {800, 300}, {850, 400}, {700, 450}, {950, 200}, {800, 300}, {800, 300}});
    manager->SetBtnMirrorPositions();
    // The mirror is the screen width less x, so 1024 - 900 = 124; y is kept.
    EXPECT_EQ(buttons[0]->GetPos(), Pos(124, 500));
    EXPECT_EQ(buttons[1]->GetPos(), Pos(224, 300));
    EXPECT_EQ(buttons[2]->GetPos(), Pos(174, 400));
    EXPECT_EQ(buttons[3]->GetPos(), Pos(324, 450));
    EXPECT_EQ(buttons[4]->GetPos(), Pos(74, 200));
    // The zoom buttons follow the slow-motion button; their entries record the mirror of their new
    // place, which is where they were before.
    EXPECT_EQ(buttons[5]->GetPos(), Pos(224, 300));
    EXPECT_EQ(buttons[6]->GetPos(), Pos(224, 300));
    // The last two entries differ from where the buttons now stand. They were first carried to 224
    // with slot 1, and then 1024 - 224 = 800 was recorded.
    const std::vector<Pos> expected = {{124, 500}, {224, 300}, {174, 400}, {324, 450},
                                       {74, 200},  {800, 300}, {800, 300}};
    EXPECT_EQ(level->GetInterfacePositions(), expected);
}

TEST_F(FlashManagerLayoutTest, MirroringSkipsAnEmptySlotRecordingZero)
{
    SaveBothMovies();
    manager->SetInternalState(1);
    level.reset(new CLevel());
    const std::vector<Pos> places = {{900, 500}, {800, 300}, {850, 400}, {700, 450},
                                     {950, 200}, {800, 300}, {800, 300}};
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->SetPos(places[i].X, places[i].Y);
        // Leaves out id 13. The other filings still create its slot, which stays null, so later
        // buttons keep their numbers.
        if (i != 2)
            manager->AddSavedBtnToSetList(buttons[i].get(), false);
    }
    ASSERT_EQ(manager->GetSetList()[2], nullptr);
    manager->SetBtnMirrorPositions();
    EXPECT_EQ(buttons[0]->GetPos(), Pos(124, 500));
    // This button was never filed, so the manager has no pointer to move it by.
    EXPECT_EQ(buttons[2]->GetPos(), Pos(850, 400));
    // The empty slot still gets an entry, which keeps the stored positions in step with the slots:
    // index 4 remains slot 4.
    EXPECT_EQ(level->GetInterfacePositions()[2], Pos(0, 0));
    EXPECT_EQ(level->GetInterfacePositions()[4], Pos(74, 200));

    // Switching hands with the slot still empty does the same, and saves.
    manager->SetButtonInitialPos(1);
    manager->ActivateLeftHandMode(false);
    EXPECT_EQ(level->GetInterfacePositions()[0], Pos(900, 500));
    EXPECT_EQ(level->GetInterfacePositions()[2], Pos(0, 0));
    // One save after the first switch shows that mirroring by itself, done above, stores the
    // layout in the level without saving it.
    EXPECT_EQ(s_saves, 1);
    manager->ActivateLeftHandMode(true);
    EXPECT_EQ(level->GetInterfacePositions()[2], Pos(0, 0));
    EXPECT_EQ(s_saves, 2);
}

TEST_F(FlashManagerLayoutTest, LeftHandModeMirrorsTheInitialPlacesOnAndRestoresThemOff)
{
    // These places match nothing in the movie, so the results below can come only from the
    // recorded initial places.
    FileAll({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}});
    for (int id : {1, 12, 13, 15, 11, 16, 2})
        manager->SetButtonInitialPos(id);

    manager->ActivateLeftHandMode(true);
    // The initial places are the movie's button clips (hudButtonClips), mirrored on 1024 pixels.
    const std::vector<Pos> mirrored = {{124, 500}, {224, 300}, {174, 400}, {324, 450},
                                       {74, 200},  {800, 300}, {800, 300}};
    EXPECT_EQ(level->GetInterfacePositions(), mirrored);
    EXPECT_EQ(buttons[0]->GetPos(), Pos(124, 500));
    EXPECT_EQ(buttons[6]->GetPos(), Pos(224, 300));
    EXPECT_EQ(s_saves, 1);

    // Turning the mode off must use the recorded places, not mirror the current ones again.
    manager->ActivateLeftHandMode(false);
    const std::vector<Pos> initial = {{900, 500}, {800, 300}, {850, 400}, {700, 450},
                                      {950, 200}, {800, 300}, {800, 300}};
    EXPECT_EQ(level->GetInterfacePositions(), initial);
    EXPECT_EQ(buttons[0]->GetPos(), Pos(900, 500));
    EXPECT_EQ(s_saves, 2);
}

// Nothing records where the button belongs, so a reset leaves it where it stands rather than
// throwing it into the screen's corner.
TEST_F(FlashManagerLayoutTest, AMissingClipRecordsZeroAndAResetLeavesTheButtonWhereItIs)
{
    FileAll({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}});
    // A movie without the button clips.
    Save("HUD_android.swf", testsupport::buildMainMenuMovie());
    // With this file gone, the movie just saved as HUD_android.swf is the one that gets loaded.
    std::remove("HUD_1024.swf");
    // Going through state 2 drops the old movie, so that state 1 loads the new one.
    manager->SetInternalState(2);
    manager->SetInternalState(1);
    manager->SetButtonInitialPos(1);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        manager->AddSavedBtnToSetList(buttons[i].get(), false);
    // The recorded value for a missing clip is the same (0, 0) that a clip at the origin gives, so
    // the reset cannot tell them apart by position alone. The next test covers the other half.
    EXPECT_EQ(manager->GetBtnInitialPos()[0], Pos(0, 0));
    manager->ResetButtonPositions();
    EXPECT_EQ(buttons[0]->GetPos(), Pos(1, 1));
}

TEST_F(FlashManagerLayoutTest, AClipThatStandsAtTheOriginPutsItsButtonBackThere)
{
    FileAll({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}});
    // An in-game movie whose fire and slow-motion clips stand at (0, 0); the stance clip is missing.
    testsupport::MenuMovieBuilder movie(1024, 600);
    const std::uint16_t square = movie.solidRect(10, 10, testsupport::SwfColor{0, 0, 255, 255});
    const std::uint16_t registration =
        movie.sprite(testsupport::MenuMovieBuilder::labelledClip({{square, 1}}, {"show", "hide"}, 2));
    const std::uint16_t button = movie.sprite({testsupport::MenuFrame{"", {{square, 1}}, {}, true}});
    testsupport::MenuFrame frame;
    frame.stop = true;
    frame.places.emplace_back(registration, 1, "HUD_dummy");
    frame.places.emplace_back(button, 2, "btn_primary");
    frame.places.emplace_back(button, 3, "btn_slomo");
    movie.rootFrame(frame);
    Save("HUD_android.swf", movie.bytes());
    std::remove("HUD_1024.swf");
    manager->SetInternalState(2);
    manager->SetInternalState(1);
    // Id 13 is asked for although its clip is absent. Ids 15 and 11 are not asked for at all, so
    // slots 3 and 4 must also stay put.
    for (int id : {1, 12, 13})
        manager->SetButtonInitialPos(id);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        manager->AddSavedBtnToSetList(buttons[i].get(), false);
    manager->ResetButtonPositions();
    // Fire, slow motion and with it both zoom buttons go to (0, 0); the stance button stays.
    const std::vector<Pos> expected = {{0, 0}, {0, 0}, {3, 3}, {4, 4}, {5, 5}, {0, 0}, {0, 0}};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->GetPos(), expected[i]) << "slot " << i;
}

TEST_F(FlashManagerLayoutTest, TheJoystickGoesToTheOtherSideOrFollowsTheSetting)
{
    SaveBothMovies();
    manager->SetInternalState(1);
    Menus::HudState* hud = manager->GetHud();
    ASSERT_NE(hud, nullptr);
    TestWidget stick(0);
    HudWidgets::of(hud).push_front(&stick);

    // Static, so the lambda below can read it without a capture and each case can change the
    // answer after the services are installed.
    static bool s_leftHanded = false;
    SUiShellServices services;
    services.isLeftHanded = []() { return s_leftHanded; };
    UI_InstallShellServices(services);

    struct SCase
    {
        bool leftHanded;
        bool follow;
        int x;
    };
    // When following the setting, the right hand keeps x at 100 and the left gets 1024 - 100 =
    // 924. Without it the stick changes sides whatever the setting says.
    const SCase cases[] = {{false, true, 100}, {true, true, 924}, {false, false, 924}, {true, false, 924}};
    for (const SCase& c : cases)
    {
        s_leftHanded = c.leftHanded;
        // Reset for each case, as a stick left at 924 would be mirrored back to 100.
        stick.SetPos(100, 450);
        manager->SetJoystickPosition(c.follow);
        EXPECT_EQ(stick.GetPos(), Pos(c.x, 450)) << c.leftHanded << c.follow;
    }
    // The HUD's list outlives this local widget, so the pointer must be taken out before the test
    // returns.
    HudWidgets::of(hud).remove(&stick);
}

} // namespace
} // namespace manager_test
