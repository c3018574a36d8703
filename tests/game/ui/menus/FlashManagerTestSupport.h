/*
 * Runs the Flash manager against movie files in a temporary folder and records what it does with
 * its menu states. SetUp registers makers that build RecordingState objects; when a test enters an
 * internal state the manager calls them, and the objects write to journal() and, on deletion, to
 * deletions(). Both lists are shared by the whole test program, so SetUp clears them before each
 * test. The manager is a single shared instance too, which is why TearDown empties it and puts its
 * flags back.
 */
#pragma once

// A Flash manager brought up in a temporary folder that holds the movies it loads, with the
// screens of the libraries above the UI stood in for by recording states made through the
// menu-state makers.

#include "flashrt/character.h"
#include "flashrt/root.h"
#include "game/objects/GameText.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MenuStateMakers.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "tools/TempFolder.h"
#include "tools/movies/ManagerMovies.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace manager_test
{

/// What the recording states saw, in order: "new <name>", "create <name>", "delete <name>".
inline std::vector<std::string>& journal()
{
    // A function-local static in an inline function is one object for every source file that
    // includes this header, so the states and the tests see the same list.
    static std::vector<std::string> s_journal;
    return s_journal;
}

/// What the manager looked like when a recording state was deleted.
struct SDeletionView
{
    // The -1 defaults stand apart from a real count of 0. For routerObjects, -1 in a finished
    // snapshot means that there was no event manager to ask.
    int widgets = -1;
    bool movieLoaded = false;
    std::string moviePath;
    int routerObjects = -1;
};
inline std::vector<SDeletionView>& deletions()
{
    static std::vector<SDeletionView> s_deletions;
    return s_deletions;
}

/// A screen of a library above the UI, as its maker would make it.
class RecordingState : public MenuState
{
public:
    // The journal line is written at construction, before the manager calls Create, so the two
    // steps can be ordered against each other.
    explicit RecordingState(const char* name) : MenuState(name)
    {
        journal().push_back(std::string("new ") + name);
    }
    // Samples the manager in the middle of its clean-up: whatever it removed before its states is
    // already gone here, and whatever it removes later is still present. GetName() is still usable
    // because the MenuState base is destroyed after this body. States must be deleted while the
    // manager can still be queried.
    ~RecordingState() override
    {
        journal().push_back(std::string("delete ") + GetName());
        FlashManager* manager = FlashManager::GetInstance();
        SDeletionView view;
        view.widgets = manager->GetWidgetsCount();
        view.movieLoaded = manager->GetMenuFX() && manager->GetMenuFX()->GetRoot();
        view.moviePath = manager->GetMenuFX() ? manager->GetMenuFX()->GetPath() : "";
        view.routerObjects =
            manager->GetEvManager() ? static_cast<int>(manager->GetEvManager()->GetObjects().size()) : -1;
        deletions().push_back(view);
    }
    // Only records the call, so a recording state needs nothing from the movie's contents.
    void Create() override { journal().push_back(std::string("create ") + GetName()); }
};

/// Names of the screens that come through makers.
inline const std::vector<const char*>& makerStateNames()
{
    // A position in this list is the template index of the maker for that name. Adding or removing
    // a name means changing the count in registerRecordingMakers() as well.
    static const std::vector<const char*> names = {"MultiplayerMenu",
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
                                                   "IgmShopMenu",
                                                   "IgmShopProtection",
                                                   "IgmShopSpecial",
                                                   "IgmShopAmunitionMenu",
                                                   "IGMWeaponSelectMenu",
                                                   "OnlineInviteFriendsMenu",
                                                   "IgmShopUnlocksMenu",
                                                   "IgmUnlockPistolsMenu",
                                                   "IgmUnlockShotgunsMenu",
                                                   "IgmUnlockSmgsMenu",
                                                   "IgmUnlockAssaultRiflesMenu",
                                                   "IgmUnlockSkillsMenu",
                                                   "IgmShopAmmoMenu",
                                                   "IgmShopExplosiveAmunitionMenu",
                                                   "IgmSummaryScreen",
                                                   "IgmShopExtendedMagsMenu"};
    return names;
}

// A maker is a plain function without arguments, so it cannot be told which name to use; the index
// is built into its type instead. For example, makeRecordingState<3> builds "OnlineServerList".
// Each call returns a new object that the caller has to delete.
template <std::size_t N>
MenuState* makeRecordingState()
{
    return new RecordingState(makerStateNames()[N]);
}

// The fold over the comma operator registers the makers one by one from index 0 upwards, pairing
// each name with the function made for the same index.
template <std::size_t... I>
void registerRecordingMakers(std::index_sequence<I...>)
{
    (UI_RegisterMenuStateMaker(makerStateNames()[I], &makeRecordingState<I>), ...);
}

inline void registerRecordingMakers()
{
    // Must equal the size of makerStateNames(). A smaller number would leave the last names
    // without a maker, and a larger one would read past the end of the list.
    registerRecordingMakers(std::make_index_sequence<31>());
}

/// The language the game reads in these tests.
inline int& testLanguage()
{
    // Lives outside the fixture because the language source installed in SetUp is a lambda without
    // captures and cannot reach a member.
    static int s_language = 0;
    return s_language;
}

/// A touch widget that stands where it is put.
class TestWidget : public FlashEventableObject
{
public:
    explicit TestWidget(int eventId) { m_eventId = eventId; }
    void Move(int, int) override {}
    // Never hit by a touch, so the widget can sit in the router without reacting to positions.
    bool IsPointIn(int, int) const override { return false; }
    void Update() override {}
    void SetPos(int x, int y) override { m_pos = vitrel::core::position2d<int>(x, y); }
    vitrel::core::position2d<int> GetPos() const override { return m_pos; }

    vitrel::core::position2d<int> m_pos;
};

/// Runs each test in its own temporary folder with the manager initialised; movies are written
/// into the folder by name.
class ManagerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the end of the pattern in place with a unique name, so the folder's
        // real name is read from the pattern only after the call.
        testsupport::TempPattern pattern{"flashmanager-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // Kept so that TearDown can return there before the folder is deleted.
        m_previousFolder = cwd;
        // Makes the temporary folder the current one, so the bare file names given to Save land in
        // it.
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        SwfSetFileSystem(nullptr);
        UI_InstallShellServices(SUiShellServices());
        testLanguage() = 0;
        SetGameLanguageSource([]() { return testLanguage(); });
        // Done for every test, before any state is entered; this also restores a maker that an
        // earlier test replaced with null.
        registerRecordingMakers();
        journal().clear();
        deletions().clear();
        manager = FlashManager::GetInstance();
        manager->Init();
    }

    void TearDown() override
    {
        // Entering state 2 deletes the menu states while the manager is still up, as their
        // destructors ask it for its widgets and movie. Release comes only afterwards.
        manager->SetInternalState(2);
        manager->Release();
        // The instance outlives the test, so these flags are set back for the next one.
        manager->SetVisible(true);
        manager->EnableAnims(true);
        SetGameLanguageSource(nullptr);
        UI_InstallShellServices(SUiShellServices());
        // Leaves the folder before it is removed.
        EXPECT_EQ(chdir(m_previousFolder.c_str()), 0);
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    void Save(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        // A fatal assertion returns only from Save; the calling test carries on with the failure
        // recorded.
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    void SaveBothMovies()
    {
        Save("MainMenu_1024.swf", testsupport::buildMainMenuMovie());
        Save("HUD_1024.swf", testsupport::buildHudMovie());
    }

    MenuState* State(const char* name) const
    {
        // The cast is unchecked, so it relies on the registered states being MenuState objects. An
        // unknown name stays null through the cast, which lets tests assert on it.
        return static_cast<MenuState*>(manager->GetMenuFX()->GetState(name));
    }

    // Points to the shared instance and is not owned here: TearDown calls Release and never
    // deletes it.
    FlashManager* manager = nullptr;
    std::string m_folder;
    std::string m_previousFolder;
};

} // namespace manager_test
