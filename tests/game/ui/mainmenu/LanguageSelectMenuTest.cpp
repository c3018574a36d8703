/*
 * Drives the language screen with taps, the device's back key and direct events, then checks the
 * language, the saved settings, the recorded calls and sounds and the screen left on top. One
 * table of button corners and language indices serves both the layout check and the taps. The
 * starting state is the current language together with m_iFrontEndStep, put in place before the
 * screen opens. A choice sets and saves the language at once but the rebuild waits for the
 * highlight, so several tests look at the state both before and after running frames.
 */
#include "OptionsStateTestFixture.h"

#include "game/ui/mainmenu/LanguageSelectMenu.h"

namespace options_test
{
namespace
{

// The language buttons are 200 × 40; after the screen's layout the rows stand at y 150, 250/260/270
// and 350. Back is at (20, 540) 120 × 40.
constexpr std::size_t kLanguageAt = 62;

// A button's clip, its top left corner in screen pixels and the language index its choice sets.
struct SLanguageCase
{
    const char* clip;
    int x;
    int y;
    // Not the button's place in the rows: btn_br is seventh in the table but sets 10.
    int language;
};

// Where each offered button stands after the layout, and the language it chooses.
const SLanguageCase kOffered[] = {
    {"btn_en", 100, 150, 0},  {"btn_fr", 400, 150, 1}, {"btn_de", 700, 150, 2},
    {"btn_it", 100, 250, 3},  {"btn_sp", 400, 260, 4}, {"btn_jp", 700, 270, 5},
    {"btn_br", 100, 350, 10}, {"btn_ch", 400, 350, 7}, {"btn_kr", 700, 350, 6},
};

class LanguageSelectMenuTest : public OptionsScreenFixture
{
protected:
    /// Taps the middle of an offered button.
    void Choose(const SLanguageCase& c) { Tap(c.x + 100, c.y + 20); }
    // Looks a button up by its text, not by pointer. The reference points into kOffered, so it
    // stays valid for the whole run.
    const SLanguageCase& Button(const char* clip)
    {
        for (const SLanguageCase& c : kOffered)
            if (std::string(c.clip) == clip)
                return c;
        // A name not in the table yields the btn_en entry, so callers pass names that are listed
        // there.
        return kOffered[0];
    }
    // Reads the settings back on each call, so it shows what was saved and not what m_settings
    // holds in memory.
    int SavedLanguage() { return IntAt(ReadSettings(), kLanguageAt); }
    void RemoveSettings() { std::remove(SettingsPath().c_str()); }
    Menus::LanguageSelectMenu* Screen() { return Get<Menus::LanguageSelectMenu>("LanguageSelectMenu"); }
    /// The first start: no language yet, the splash under the language screen.
    void OpenAtFirstStart()
    {
        // -1 stands for no language chosen yet. It is set together with step 1 before the language
        // screen opens.
        SHOP_SetLanguage(-1);
        m_settings.m_iFrontEndStep = 1;
        OpenMovie();
        Open({"MainMenuFlashScreen", "LanguageSelectMenu"});
        ASSERT_EQ(Top(), "LanguageSelectMenu");
    }
};

TEST_F(LanguageSelectMenuTest, TheLayoutAlignsTheRowsAndParksTheLanguagesNotOffered)
{
    OpenMovie();
    for (const SLanguageCase& c : kOffered)
    {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(manager->GetPosition(c.clip, x, y)) << c.clip;
        EXPECT_EQ(x, c.x) << c.clip;
        EXPECT_EQ(y, c.y) << c.clip;
    }
    // These rows lie far below the 600-pixel-high screen, and the clips are hidden and disabled as
    // well.
    const SLanguageCase parked[] = {
        {"btn_sc", 524, 1540, 8}, {"btn_tw", 754, 1540, 9}, {"btn_ru", 295, 1590, 11}};
    for (const SLanguageCase& c : parked)
    {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(manager->GetPosition(c.clip, x, y)) << c.clip;
        EXPECT_EQ(x, c.x) << c.clip;
        EXPECT_EQ(y, c.y) << c.clip;
        EXPECT_FALSE(ClipVisible(c.clip)) << c.clip;
        EXPECT_FALSE(manager->FindElement(c.clip)->is_enabled()) << c.clip;
    }
}

TEST_F(LanguageSelectMenuTest, EachButtonChoosesItsLanguageIndex)
{
    OpenMovie();
    for (const SLanguageCase& c : kOffered)
    {
        SCOPED_TRACE(c.clip);
        manager->PopAll();
        // Starting from 0 keeps the previous button's language from passing for this one's.
        SHOP_SetLanguage(0);
        // Leaving with a choice pending asked for the options again: start afresh.
        m_settings.m_iFrontEndStep = 0;
        Open({"LanguageSelectMenu"});
        Choose(c);
        EXPECT_EQ(GetGameLanguage(), c.language);
        EXPECT_EQ(SavedLanguage(), c.language);
    }
    // The three languages not offered have no button, but their events choose as the others do.
    const std::pair<int, int> hidden[] = {{258, 8}, {259, 9}, {260, 11}};
    for (const auto& [eventId, language] : hidden)
    {
        manager->PopAll();
        m_settings.m_iFrontEndStep = 0;
        Open({"LanguageSelectMenu"});
        // Phase 2 is the release. The event goes straight to the screen's handler because no touch
        // can reach the parked buttons.
        SEventInfo release;
        release.m_phase = 2;
        release.m_eventId = eventId;
        Screen()->HandleEvent(release);
        EXPECT_EQ(GetGameLanguage(), language) << eventId;
    }
}

TEST_F(LanguageSelectMenuTest, FirstStartBackKeyLeavesWithoutALanguage)
{
    OpenAtFirstStart();
    EXPECT_FALSE(ClipVisible("btn_back"));
    // The middle of the back button: 20 + 60, 540 + 20.
    Tap(80, 560);
    EXPECT_EQ(Top(), "LanguageSelectMenu") << "the hidden back button takes no touches";
    DeviceBack();
    EXPECT_EQ(Top(), "MainMenuFlashScreen");
    EXPECT_EQ(GetGameLanguage(), -1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_back"});
    EXPECT_EQ(SavedLanguage(), -1) << "the settings are saved on every release";
    // Gives a delayed load or rebuild time to show up; leaving without a choice must cause
    // neither.
    Frames(10);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(LanguageSelectMenuTest, FirstStartChoiceRebuildsTheMenuOnceWhenTheHighlightEnds)
{
    OpenAtFirstStart();
    Choose(Button("btn_en"));
    EXPECT_EQ(GetGameLanguage(), 0);
    EXPECT_EQ(SavedLanguage(), 0);
    // The new texts are loaded at once; only the rebuild is held back.
    EXPECT_EQ(Calls(), std::vector<std::string>{"load MAIN"});
    EXPECT_TRUE(ClipVisible("language_highlight"));
    int x = 0;
    int y = 0;
    ASSERT_TRUE(manager->GetPosition("language_highlight", x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 150);
    EXPECT_EQ(Top(), "LanguageSelectMenu") << "the highlight still plays";
    Frames(20);
    EXPECT_EQ(Top(), "MainMenuFlashScreen");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"load MAIN", "rebuild"}));
    // A first-start choice ends at step 0, whereas one made from the options ends at step 2.
    EXPECT_EQ(m_settings.m_iFrontEndStep, 0);
}

TEST_F(LanguageSelectMenuTest, AChoiceFromTheOptionsRebuildsOnceAndAsksForTheOptionsAgain)
{
    OpenMovie();
    Open({"MainMenu", "OptionsMenu"});
    Tap(310, 120 + 42);
    Frames(5);
    ASSERT_EQ(Top(), "LanguageSelectMenu");
    Frames(5);
    EXPECT_TRUE(ClipVisible("btn_back"));
    Choose(Button("btn_kr"));
    EXPECT_EQ(GetGameLanguage(), 6);
    Frames(20);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"load MAIN", "rebuild"}));
    EXPECT_EQ(m_settings.m_iFrontEndStep, 2) << "the rebuilt main menu reopens the options";
    EXPECT_EQ(Top(), "OptionsMenu");
}

TEST_F(LanguageSelectMenuTest, ALaterVisitAfterTheFirstStartHasAWorkingBackButton)
{
    OpenAtFirstStart();
    Choose(Button("btn_fr"));
    Frames(20);
    // Empties the stack so that the second visit opens over the options instead of the splash.
    manager->PopAll();
    Sounds().clear();
    Open({"OptionsMenu", "LanguageSelectMenu"});
    EXPECT_TRUE(ClipVisible("btn_back"));
    Tap(80, 560);
    EXPECT_EQ(Top(), "OptionsMenu");
    ASSERT_FALSE(Sounds().empty());
    EXPECT_EQ(Sounds().back(), "sfx_menu_back");
}

TEST_F(LanguageSelectMenuTest, WhileTheHighlightPlaysBackOnlySavesAndASecondChoiceMovesIt)
{
    OpenMovie();
    Open({"OptionsMenu", "LanguageSelectMenu"});
    Choose(Button("btn_de"));
    // The choice has already saved language 2. With that file gone, reading 2 again below proves
    // that the back key saved it anew.
    RemoveSettings();
    Sounds().clear();
    DeviceBack();
    EXPECT_EQ(Top(), "LanguageSelectMenu");
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(SavedLanguage(), 2) << "saved even so";
    Choose(Button("btn_jp"));
    EXPECT_EQ(GetGameLanguage(), 5);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(manager->GetPosition("language_highlight", x, y));
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, 270);
    Frames(20);
    // Each choice loads its texts, but the two share a single rebuild.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"load MAIN", "load MAIN", "rebuild"}));
}

TEST_F(LanguageSelectMenuTest, PressesAndMovesChangeNothing)
{
    OpenMovie();
    Open({"OptionsMenu", "LanguageSelectMenu"});
    // Inside btn_fr, which covers x 400 to 600 and y 150 to 190. The move to (510, 175) stays on
    // it, so the release below counts as a choice of language 1.
    Press(500, 170);
    Frame();
    MoveTo(510, 175);
    Frame();
    EXPECT_EQ(GetGameLanguage(), 0);
    EXPECT_FALSE(SettingsWritten());
    EXPECT_TRUE(Calls().empty());
    Release(510, 175);
    Frame();
    EXPECT_EQ(GetGameLanguage(), 1);
}

TEST_F(LanguageSelectMenuTest, WithoutTheHighlightClipTheChoiceTakesEffectAtOnce)
{
    testsupport::MainMenuMovieOptions options;
    options.omit = {"language_highlight"};
    OpenMovie(options);
    SHOP_SetLanguage(-1);
    m_settings.m_iFrontEndStep = 1;
    Open({"MainMenuFlashScreen", "LanguageSelectMenu"});
    Choose(Button("btn_it"));
    // With no highlight to wait for, one frame after the tap is enough for the rebuild and the
    // return to the splash.
    Frame();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"load MAIN", "rebuild"}));
    EXPECT_EQ(Top(), "MainMenuFlashScreen");
    EXPECT_EQ(GetGameLanguage(), 3);
}

} // namespace
} // namespace options_test
