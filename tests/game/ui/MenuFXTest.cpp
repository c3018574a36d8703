/*
 * Checks how the menu stack turns push, pop, switch and unload into state callbacks, label jumps
 * and changes of visibility. The fixture loads one movie whose four clips carry different labels
 * and registers a state for each; the states write to a shared journal, so the order of calls
 * across states compares as one string. Label jumps happen at once, while hiding completes only as
 * Update runs frames, so tests look at frames right after a call and at visibility some updates
 * later. The statuses seen are 0 registered, 1 shown, 2 hiding, 3 uncovered and 4 covered.
 */
#include "tests/game/ui/FlumexTestSupport.h"

#include "flashrt/flashrt_log.h"
#include "flashrt/sprite_instance.h"
#include "game/ui/flash/MenuFX.h"

#include <string>
#include <vector>

namespace flumex_test
{
namespace
{

/// A state that writes every call it receives into a shared journal as "name:Call".
class RecordingState : public MenuFX::State
{
public:
    // The journal is borrowed, not owned, and has to outlive the state.
    RecordingState(const char* name, std::vector<std::string>* journal) : State(name), m_journal(journal) {}
    void Create() override { Note("Create"); }
    void Show() override { Note("Show"); }
    void Hide() override { Note("Hide"); }
    void GotFocus() override { Note("GotFocus"); }
    void LostFocus() override { Note("LostFocus"); }
    void Update(int) override { Note("Update"); }
    void UpdateBackground(int) override { Note("UpdateBackground"); }
    void OnFSCommand(const char* command, const char* arguments) override
    {
        // Command and arguments follow the state's name: "go" with "1" sent to D reads "D:FS go
        // 1".
        Note(std::string("FS ") + command + " " + arguments);
    }

private:
    void Note(const std::string& what) { m_journal->push_back(std::string(GetName()) + ":" + what); }
    std::vector<std::string>* m_journal;
};

/// Menu clips (each with a button inside), with the labels:
///   A: show, hide, focus_out, focus_in   B: show, hide   C: hide looping for ever   D: none
/// Each label runs 3 frames and stops (C's loops back). Frame numbers: 0 idle, then 3 per label.
class MenuFXTest : public FlumexFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: it starts the runtime and creates the folder that LoadAndStart
        // writes to.
        FlumexFixture::SetUp();
        MenuMovieBuilder movie;
        const std::uint16_t box = movie.solidRect(10, 10, testsupport::SwfColor{0, 0, 200, 255});
        const std::uint16_t button = movie.sprite({MenuFrame{"", {{box, 1}}, {}, true}});
        // Every clip holds the button under the same name, so which "btn_go" a lookup finds
        // reveals the clip it started from.
        const std::vector<MenuPlace> content = {{button, 1, "btn_go"}};
        // With three frames per label after the idle one, "show" starts at 1, "hide" at 4,
        // "focus_out" at 7 and "focus_in" at 10. The tests compare against these numbers.
        const std::uint16_t a =
            movie.sprite(MenuMovieBuilder::labelledClip(content, {"show", "hide", "focus_out", "focus_in"}));
        const std::uint16_t b = movie.sprite(MenuMovieBuilder::labelledClip(content, {"show", "hide"}));
        const std::uint16_t c = movie.sprite(MenuMovieBuilder::labelledClip(content, {"hide"}, 3, true));
        const std::uint16_t d = movie.sprite({MenuFrame{"", content, {}, true}});
        MenuFrame frame{"", {{a, 1, "mc_a"}, {b, 2, "mc_b"}, {c, 3, "mc_c"}, {d, 4, "mc_d"}}, {}, true};
        movie.rootFrame(frame);
        LoadAndStart(m_menu, movie);
        m_a = new RecordingState("A", &m_journal);
        m_b = new RecordingState("B", &m_journal);
        m_c = new RecordingState("C", &m_journal);
        m_d = new RecordingState("D", &m_journal);
        // Registration looks the clips up in the movie, so it comes after loading. It also calls
        // Create on each state, and the journal is cleared afterwards so that tests start from an
        // empty one.
        m_menu.RegisterState(m_a, "mc_a");
        m_menu.RegisterState(m_b, "mc_b");
        m_menu.RegisterState(m_c, "mc_c");
        m_menu.RegisterState(m_d, "mc_d");
        m_journal.clear();
    }

    void TearDown() override
    {
        // The menu keeps pointers to the states but does not own them, so it lets go of them
        // before they are deleted.
        m_menu.Unload();
        for (RecordingState* s : {m_a, m_b, m_c, m_d})
            delete s;
        FlumexFixture::TearDown();
    }

    // The search starts at the root explicitly, because the context character moves as states are
    // pushed and popped. Frame and Visible use the result unchecked, so the name must exist.
    flashrt::character* Clip(const char* name) { return m_menu.Find(name, m_menu.GetFlashRoot()); }
    int Frame(const char* name) { return Clip(name)->get_current_frame(); }
    bool Visible(const char* name) { return Clip(name)->get_visible(); }
    /// Frames of 33 ms with catch-up, the game's way.
    void Frames(int count)
    {
        // Each update is slightly longer than a frame, so none falls short of one. The surplus is
        // too small to add up to an extra frame over the few calls a test makes.
        for (int i = 0; i < count; ++i)
            m_menu.Update(34, true);
    }
    std::string Journal()
    {
        // Reading also empties the journal, so a bare Journal() call discards what has been
        // written so far.
        std::string out;
        for (const std::string& line : m_journal)
            out += line + ";";
        m_journal.clear();
        return out;
    }

    MenuFX m_menu;
    std::vector<std::string> m_journal;
    RecordingState* m_a = nullptr;
    RecordingState* m_b = nullptr;
    RecordingState* m_c = nullptr;
    RecordingState* m_d = nullptr;
};

TEST_F(MenuFXTest, RegisteringHidesTheClipAndCreatesTheState)
{
    EXPECT_FALSE(Visible("mc_a"));
    EXPECT_EQ(m_a->GetClip(), Clip("mc_a"));
    EXPECT_EQ(m_a->GetOwner(), &m_menu);
    EXPECT_EQ(m_a->GetStatus(), 0);
    // A separate journal keeps these three states apart from the fixture's.
    std::vector<std::string> journal;
    RecordingState nameless("mc_b", &journal);
    RecordingState clipless("Options", &journal);
    RecordingState second("Options", &journal);
    // Without a clip name the state's own name is tried: "mc_b" finds a clip, while "Options"
    // finds none and the state stays without one.
    m_menu.RegisterState(&nameless, nullptr);
    m_menu.RegisterState(&clipless, nullptr);
    m_menu.RegisterState(&second, "mc_d");
    EXPECT_EQ(nameless.GetClip(), Clip("mc_b"));
    EXPECT_EQ(clipless.GetClip(), nullptr);
    // Two states share this name and both were created, but the lookup answers the one registered
    // first. Names are case-sensitive, so "options" finds nothing.
    EXPECT_EQ(m_menu.GetState("Options"), &clipless);
    EXPECT_EQ(m_menu.GetState("options"), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"mc_b:Create", "Options:Create", "Options:Create"}));
    // A state without a clip is pushed, updated and popped without any clip change.
    m_menu.PushMenu("Options");
    EXPECT_EQ(m_menu.GetCurrentState(), &clipless);
    Frames(1);
    m_menu.PopMenu();
    EXPECT_EQ(m_menu.GetCurrentState(), nullptr);
    // These states are locals that end with this test, before TearDown runs, so the menu has to
    // forget them here.
    m_menu.Unload();
}

TEST_F(MenuFXTest, PushCoversWithFocusOutOrHidesWithHide)
{
    m_menu.PushMenu("A");
    EXPECT_EQ(Journal(), "A:Show;A:GotFocus;");
    EXPECT_TRUE(Visible("mc_a"));
    EXPECT_EQ(Frame("mc_a"), 1); // "show"
    EXPECT_EQ(m_a->GetStatus(), 1);
    EXPECT_EQ(m_menu.GetContextCharacter(), Clip("mc_a"));

    // A has "focus_out": covered (4), stays visible and gets background updates.
    m_menu.PushMenu("B");
    EXPECT_EQ(Journal(), "A:LostFocus;B:Show;B:GotFocus;");
    EXPECT_EQ(m_a->GetStatus(), 4);
    // Frame 7 is where "focus_out" starts.
    EXPECT_EQ(Frame("mc_a"), 7);
    EXPECT_EQ(Frame("mc_b"), 1);
    Frames(5);
    EXPECT_TRUE(Visible("mc_a"));
    EXPECT_EQ(Journal(),
              "B:Update;A:UpdateBackground;B:Update;A:UpdateBackground;B:Update;A:UpdateBackground;"
              "B:Update;A:UpdateBackground;B:Update;A:UpdateBackground;");

    // B has only "hide": hiding (2), made invisible once the animation has stopped.
    m_menu.PushMenu("D");
    EXPECT_EQ(m_b->GetStatus(), 2);
    EXPECT_EQ(Frame("mc_b"), 4);
    // The "hide" label covers frames 4 to 6. One frame on, the clip is still animating and
    // visible; two more bring it to its stop and it disappears.
    Frames(1);
    EXPECT_TRUE(Visible("mc_b"));
    Frames(2);
    EXPECT_FALSE(Visible("mc_b"));
    Journal();
    Frames(1);
    // Only A and the top are updated: B's clip is invisible now.
    EXPECT_EQ(Journal(), "D:Update;A:UpdateBackground;");
    // Being invisible does not take B off the stack; it still counts between A and D.
    EXPECT_EQ(m_menu.GetStackDepth(), 3);
}

TEST_F(MenuFXTest, PopUncoversWithFocusInAndGotFocusOnly)
{
    m_menu.PushMenu("A");
    m_menu.PushMenu("B");
    Frames(4);
    Journal();
    m_menu.PopMenu();
    // A gets no Show, because it never left the stack and only regains the focus.
    EXPECT_EQ(Journal(), "B:LostFocus;B:Hide;A:GotFocus;");
    EXPECT_EQ(m_b->GetStatus(), 2);
    EXPECT_EQ(m_a->GetStatus(), 3);
    EXPECT_EQ(Frame("mc_a"), 10); // "focus_in"
    EXPECT_EQ(Frame("mc_b"), 4);  // "hide"
    EXPECT_EQ(m_menu.GetCurrentState(), m_a);
    EXPECT_EQ(m_menu.GetContextCharacter(), Clip("mc_a"));
    Frames(3);
    EXPECT_FALSE(Visible("mc_b"));
    EXPECT_TRUE(Visible("mc_a"));

    // B has no "focus_in": uncovering it plays "show".
    m_menu.PushMenu("B");
    m_menu.PushMenu("D");
    m_menu.PopMenu();
    EXPECT_EQ(Frame("mc_b"), 1);
    EXPECT_EQ(m_b->GetStatus(), 3);

    // Popping the last state leaves lookups at the root clip.
    m_menu.PopMenu();
    m_menu.PopMenu();
    EXPECT_EQ(m_menu.GetCurrentState(), nullptr);
    EXPECT_EQ(m_menu.GetContextCharacter(), m_menu.GetFlashRoot());
    Journal();
    // An empty stack: nothing happens but a log line.
    static std::vector<std::string> s_lines;
    s_lines.clear();
    flashrt::register_log_callback([](bool, const char* line) { s_lines.push_back(line); });
    m_menu.PopMenu();
    // The callback is global, so the standard logger is put back before later tests log.
    flashrt::register_log_callback(&flashrt::standard_logger);
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(s_lines, (std::vector<std::string>{"MenuFX::PopMenu: the menu stack is empty\n"}));
    m_menu.PushMenu("nobody");
    EXPECT_EQ(m_menu.GetStackDepth(), 0);
}

TEST_F(MenuFXTest, PopAllHidesFromTheTopWithoutLabelsAndALoopingHideNeverEnds)
{
    m_menu.PushMenu("A");
    m_menu.PushMenu("C");
    m_menu.PushMenu("B");
    Frames(4);
    // A was covered by C and has finished its "focus_out". Its frame is kept to show that PopAll
    // jumps to no label.
    const int aFrame = Frame("mc_a");
    Journal();
    m_menu.PopAll();
    // Unlike PopMenu, PopAll sends no LostFocus, and no state regains the focus on the way down.
    EXPECT_EQ(Journal(), "B:Hide;C:Hide;A:Hide;");
    EXPECT_EQ(m_menu.GetStackDepth(), 0);
    EXPECT_EQ(Frame("mc_a"), aFrame);
    for (RecordingState* s : {m_a, m_b, m_c})
        EXPECT_EQ(s->GetStatus(), 2);
    Frames(1);
    // Stopped clips vanish at the next frame; C was hidden by B's push with its looping "hide".
    EXPECT_FALSE(Visible("mc_a"));
    EXPECT_FALSE(Visible("mc_b"));
    EXPECT_TRUE(Visible("mc_c"));
    // Ten more frames take C round its three-frame loop several times; since it never stops, it is
    // never made invisible.
    Frames(10);
    EXPECT_TRUE(Visible("mc_c"));
}

TEST_F(MenuFXTest, FscommandsGoToTheCurrentStateAndUnloadCallsNoState)
{
    m_menu.OnFSCommand("early", "x");
    m_menu.PushMenu("A");
    m_menu.PushMenu("D");
    Journal();
    m_menu.OnFSCommand("go", "1");
    // The runtime's callback gets only a clip; it finds the menu that owns the movie and ends up
    // at the same current state as the direct call.
    fscommand_callback_handler(m_menu.GetFlashRoot(), "route", "2");
    EXPECT_EQ(Journal(), "D:FS go 1;D:FS route 2;");
    m_menu.Unload();
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(m_menu.GetCurrentState(), nullptr);
    EXPECT_EQ(m_menu.GetRegisteredCount(), 0);
    // Unload leaves the state object as it was, so D still reports that it is shown.
    EXPECT_EQ(m_d->GetStatus(), 1);
}

TEST_F(MenuFXTest, SwitchReplacesTheCurrentStateInsteadOfCoveringIt)
{
    m_menu.PushMenu("A");
    m_menu.PushMenu("D");
    Journal();
    m_menu.SwitchMenu("B");
    // A appears nowhere in this journal: it stays covered with status 4 while the entry above it
    // is exchanged, and the depth stays at 2.
    EXPECT_EQ(Journal(), "D:LostFocus;D:Hide;B:Show;B:GotFocus;");
    EXPECT_EQ(m_menu.GetStackDepth(), 2);
    EXPECT_EQ(m_menu.GetStackEntry(0), m_a);
    EXPECT_EQ(m_menu.GetCurrentState(), m_b);
    EXPECT_EQ(m_d->GetStatus(), 2);
    EXPECT_EQ(m_a->GetStatus(), 4);
    EXPECT_EQ(m_menu.GetContextCharacter(), Clip("mc_b"));
    // An unknown name is refused before the current state is touched, so B stays.
    m_menu.SwitchMenu("nobody");
    EXPECT_EQ(m_menu.GetCurrentState(), m_b);
}

TEST_F(MenuFXTest, PointerFocusIsRememberedWhenCoveredAndDefaultsToTheFirstButton)
{
    m_menu.PushMenu("A");
    // Pushing A made its clip the context, so the bare name finds the button inside "mc_a".
    flashrt::character* aButton = m_menu.Find("btn_go");
    ASSERT_NE(aButton, nullptr);
    Flumex::Cursor cursor;
    // The point (5, 5) lies within the 10 by 10 box, so the press gives that button the focus.
    cursor.x = 5.0f;
    cursor.y = 5.0f;
    cursor.pressed = 1;
    m_menu.UpdateCursor(cursor, 0);
    EXPECT_EQ(m_menu.GetFocus(0), aButton);
    cursor.pressed = 0;
    m_menu.UpdateCursor(cursor, 0);
    m_menu.UpdateCursor(cursor, 7); // no such controller
    // Covering A saves its focused button in the state. The default focus then comes from B's
    // clip, although both buttons have the same name.
    m_menu.PushMenu("B");
    EXPECT_EQ(m_a->GetRememberedFocus(), aButton);
    m_menu.SetFocusDefault();
    EXPECT_EQ(m_menu.GetFocus(0), m_menu.Find("mc_b.btn_go"));
    EXPECT_NE(m_menu.GetFocus(0), aButton);
}

} // namespace
} // namespace flumex_test
