/*
 * Plays small assembled scripts that use the script class MovieClipLoader, and compares the lines
 * they trace, in order, with the events and return values expected. Loadable movies come from an
 * in-memory table of urls, which has to be filled before the script runs. Most tests take the
 * script from loader_with_listener, add their own calls, and pass it to play_with_clips. traced()
 * then gives the output of the first frame, where loads start or are refused, and next_frame()
 * gives that of a later frame, where they report init, progress and complete.
 */
#include "LibraryScriptSupport.h"

#include "flashrt/as_mcloader.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using flashrt::as_object;
using flashrt::as_value;
using flashrt::character;
using flashrt::smart_ptr;
using flashrt::sprite_instance;
using script_test::member;
using namespace library_test;

namespace
{

// The value is pushed first, then the typeof action (0x44) replaces it with its type name. A trace
// can thus tell null, undefined and movieclip apart without depending on how a clip prints.
expr type_of(const expr& value)
{
    return [value](ActionAssembler& a)
    {
        value(a);
        a.op(0x44);
    };
}

/// A handler tracing "<event> " and its arguments, the first as its type.
expr event_tracer(const std::string& event, const std::vector<std::string>& params)
{
    ActionAssembler body;
    std::vector<expr> parts = {str(event)};
    // Each parameter is preceded by a space, so "progress" with a, b and c gives a line such as
    // "progress null 40 40". Only the first goes through type_of, because it is the load's target;
    // the others are printed as they are.
    for (std::size_t i = 0; i < params.size(); ++i)
    {
        parts.push_back(str(" "));
        parts.push_back(i == 0 ? type_of(var(params[i])) : var(params[i]));
    }
    trace(body, cat(parts));
    return function(params, body);
}

// Holds the two loadable movies and the helpers that build and play a main movie around a script.
class MovieClipLoaderTest : public library_fixture
{
protected:
    // The background tag makes the second file longer than the first. The byte counts in the
    // traces, and get_file_bytes on a clip, therefore tell which of the two was loaded where.
    MovieClipLoaderTest()
    {
        // Two loadable movies of different sizes.
        SwfWriter one;
        testsupport::writeShowFrame(one);
        child = movie_file(one);
        SwfWriter two;
        testsupport::writeSetBackgroundColor(two, 1, 2, 3);
        testsupport::writeShowFrame(two);
        other = movie_file(two);
        memory_movies::files()["child.swf"] = child;
        memory_movies::files()["other.swf"] = other;
    }

    /// The main movie: clips "box" and "box2" (sprite 5), then `script` and a stop.
    flashrt::root* play_with_clips(ActionAssembler script)
    {
        // The assembler came by value, so the stop and the end appended below do not change the
        // caller's script. Both clips are placed before the action tag, since the script names
        // them as load targets in the same frame.
        SwfWriter w;
        write_empty_sprite(w, 5);
        movie_test::place(w, 5, 1, "box");
        movie_test::place(w, 5, 2, "box2");
        script.op(0x07); // stop
        script.end();
        testsupport::writeDoAction(w, script.bytes());
        return play(w);
    }

    /// `ml`, a loader whose listener `l` traces all five events.
    static ActionAssembler loader_with_listener()
    {
        ActionAssembler a;
        set(a, "ml", make("MovieClipLoader"));
        set(a, "l", object());
        set(a, var("l"), "onLoadStart", event_tracer("start", {"a"}));
        set(a, var("l"), "onLoadError", event_tracer("error", {"a", "b"}));
        set(a, var("l"), "onLoadInit", event_tracer("init", {"a"}));
        set(a, var("l"), "onLoadProgress", event_tracer("progress", {"a", "b", "c"}));
        set(a, var("l"), "onLoadComplete", event_tracer("complete", {"a", "b", "c"}));
        // The result of addListener is traced as well, so the output of every script built on this
        // one begins with "true".
        trace(a, call(var("ml"), "addListener", {var("l")}));
        return a;
    }

    // Looks the name up afresh on each call, because a load replaces the instance under that name
    // and an earlier pointer would be the old one. The result is null when the name no longer
    // leads to a clip.
    sprite_instance* clip(const char* name)
    {
        return flashrt::cast_to<sprite_instance>(member(m_root->get_root_movie(), name).to_object());
    }

    // File size as text, the form in which the progress and complete lines show both the loaded
    // and the total bytes.
    static std::string n(const std::vector<std::uint8_t>& file) { return std::to_string(file.size()); }

    // Kept after registration so that tests can compare sizes and register the same bytes under
    // other urls.
    std::vector<std::uint8_t> child;
    std::vector<std::uint8_t> other;
};

// Mixes two good loads, one missing file and several calls with wrong argument counts, to show
// which of them raise events and when.
TEST_F(MovieClipLoaderTest, LoadsCompleteAtTheNextFrameInCallOrder)
{
    ActionAssembler a = loader_with_listener();
    trace(a, call(var("ml"), "loadClip", {str("child.swf"), str("box")}));
    trace(a, call(var("ml"), "loadClip", {str("other.swf"), var("box2")}));
    trace(a, call(var("ml"), "loadClip", {str("missing.swf"), str("box")}));
    // From here on the calls have the wrong number of arguments: loadClip gets one and then three
    // where the good calls pass two. Each returns false and raises no event. The listener stays
    // registered after the removeListener call with two arguments, as the events of the next frame
    // show.
    trace(a, call(var("ml"), "loadClip", {str("child.swf")}));
    trace(a, call(var("ml"), "loadClip", {str("child.swf"), str("box"), num(1)}));
    trace(a, call(var("ml"), "addListener"));
    trace(a, call(var("ml"), "removeListener", {var("l"), var("l")}));
    trace(a, call(var("ml"), "unloadClip"));
    ASSERT_NE(play_with_clips(a), nullptr);
    // The events of a call come before its return value: "start" precedes "true", and for the
    // missing file the log line and "error" precede "false". The six "false" lines belong to the
    // missing file and the five calls after it.
    EXPECT_EQ(traced(),
              (std::vector<std::string>{"true\n", "start undefined\n", "true\n", "start undefined\n",
                                        "true\n", "failed to open 'missing.swf'; can't create movie.\n",
                                        "error undefined URLNotFound\n", "false\n", "false\n", "false\n",
                                        "false\n", "false\n", "false\n"}));
    // Taken as a reference, so the size checks further down see the list as it is then. Several
    // loads still make only one entry, because the loader is listed and not its loads.
    flashrt::listener& advancing = m_root->get_advance_listeners();
    EXPECT_EQ(advancing.size(), 1);

    const std::vector<std::string> frame = next_frame();
    // The loads finish one after the other, each with init, progress and complete, before the next
    // begins. The missing file has no lines here.
    EXPECT_EQ(frame,
              (std::vector<std::string>{"init null\n", "progress null " + n(child) + " " + n(child) + "\n",
                                        "complete null " + n(child) + " " + n(child) + "\n", "init null\n",
                                        "progress null " + n(other) + " " + n(other) + "\n",
                                        "complete null " + n(other) + " " + n(other) + "\n"}));
    ASSERT_NE(clip("box"), nullptr);
    ASSERT_NE(clip("box2"), nullptr);
    EXPECT_EQ(clip("box")->get_file_bytes(), static_cast<int>(child.size())) << "box was replaced";
    EXPECT_EQ(clip("box2")->get_file_bytes(), static_cast<int>(other.size()));
    EXPECT_EQ(advancing.size(), 1) << "the loader leaves the advance list at the frame after";
    EXPECT_TRUE(next_frame().empty());
    EXPECT_EQ(advancing.size(), 0);
}

TEST_F(MovieClipLoaderTest, UrlsOutsideTheDataFolderAreRefused)
{
    // The working directory is empty here: urls resolve against the current folder, the data
    // folder. An absolute path inside it loads, and so does a drive-letter url, kept as it stands
    // (a relative name here); paths that leave it are refused.
    const std::string inside = (std::filesystem::current_path() / "child.swf").string();
    // The absolute and the parent path are registered too, so a missing file cannot be the reason
    // for their refusal. In "sub/../../child.swf" the first ".." cancels "sub", which leaves
    // "../child.swf", one level above the folder.
    memory_movies::files()["/abs/child.swf"] = child;
    memory_movies::files()["../child.swf"] = child;
    memory_movies::files()["C:child.swf"] = child;
    memory_movies::files()[inside] = child;
    const std::vector<std::string> refused = {"/abs/child.swf", "../child.swf", "sub/../../child.swf"};
    const std::vector<std::string> loaded = {"C:child.swf", inside};
    ActionAssembler a = loader_with_listener();
    for (const std::string& url : refused)
    {
        trace(a, call(var("ml"), "loadClip", {str(url), str("box")}));
    }
    for (const std::string& url : loaded)
    {
        trace(a, call(var("ml"), "loadClip", {str(url), str("box")}));
    }
    ASSERT_NE(play_with_clips(a), nullptr);
    // One line from addListener, three for each refused url and two for each accepted one: 1 + 9 +
    // 4 = 14. A refused url raises onLoadError without an onLoadStart before it.
    std::vector<std::string> expected = {"true\n"};
    for (const std::string& url : refused)
    {
        expected.push_back("loadClip: refusing '" + url + "', which lies outside the data folder\n");
        expected.push_back("error undefined URLNotFound\n");
        expected.push_back("false\n");
    }
    for (std::size_t i = 0; i < loaded.size(); ++i)
    {
        expected.push_back("start undefined\n");
        expected.push_back("true\n");
    }
    EXPECT_EQ(traced(), expected);
}

TEST_F(MovieClipLoaderTest, AHandlerMayStartALoadOnTheSameLoader)
{
    // The first onLoadInit starts a second load: it is tracked, and done in the same walk.
    ActionAssembler a = loader_with_listener();
    // The flag is set before the nested load is started, so the init event of that second load
    // finds 1 and does not start a third.
    ActionAssembler once;
    set(once, "again", num(1));
    trace(once, call(var("ml"), "loadClip", {str("other.swf"), str("box2")}));
    // This handler takes the place of the listener's plain init tracer. It traces first, so "init
    // null" comes ahead of the lines of the load it starts.
    ActionAssembler init;
    trace(init, cat({str("init "), type_of(var("x"))}));
    when(init, equals(var("again"), num(0)), once, "done");
    set(a, "again", num(0));
    set(a, var("l"), "onLoadInit", function({"x"}, init));
    trace(a, call(var("ml"), "loadClip", {str("child.swf"), str("box")}));
    ASSERT_NE(play_with_clips(a), nullptr);
    const std::vector<std::string> frame = next_frame();
    // The nested "start" and "true" fall between the first load's init and its progress. The
    // second load then runs through all its events without another frame being played.
    EXPECT_EQ(frame,
              (std::vector<std::string>{"init null\n", "start undefined\n", "true\n",
                                        "progress null " + n(child) + " " + n(child) + "\n",
                                        "complete null " + n(child) + " " + n(child) + "\n", "init null\n",
                                        "progress null " + n(other) + " " + n(other) + "\n",
                                        "complete null " + n(other) + " " + n(other) + "\n"}));
    EXPECT_EQ(clip("box2")->get_file_bytes(), static_cast<int>(other.size()));
}

TEST_F(MovieClipLoaderTest, AnInstanceRemovedBeforeItsLoadCompletesReadsNull)
{
    // A movie whose header declares 16 bytes more than it holds never finishes loading.
    std::vector<std::uint8_t> cut = child;
    // Bytes 4 to 7 of the header hold the file length, lowest byte first. Raising only the lowest
    // byte is enough as long as it does not pass 255, which holds for a file this small.
    cut[4] = static_cast<std::uint8_t>(cut[4] + 16);
    memory_movies::files()["cut.swf"] = cut;
    // Its End tag (2 bytes) comes before the declared end, so it is not counted as loaded.
    const std::string loaded = std::to_string(child.size() - 2);
    const std::string total = std::to_string(child.size() + 16);
    ActionAssembler a = loader_with_listener();
    trace(a, call(var("ml"), "loadClip", {str("cut.swf"), str("box")}));
    ASSERT_NE(play_with_clips(a), nullptr);
    // The loaded count stays below the total, so no complete event comes. Init is sent once, and
    // after that each frame brings one progress line.
    EXPECT_EQ(next_frame(),
              (std::vector<std::string>{"init null\n", "progress null " + loaded + " " + total + "\n"}));
    EXPECT_EQ(next_frame(), (std::vector<std::string>{"progress movieclip " + loaded + " " + total + "\n"}));
    character* instance = clip("box");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(static_cast<sprite_instance*>(instance)->get_file_bytes(), static_cast<int>(child.size()) + 16);
    // The clip is taken out while its load is still open. The loader goes on reporting the same
    // counts, but the target handed to the handler now reads null instead of movieclip.
    m_root->get_root_movie()->remove_display_object(instance);
    EXPECT_EQ(clip("box"), nullptr);
    EXPECT_EQ(next_frame(), (std::vector<std::string>{"progress null " + loaded + " " + total + "\n"}));
}

TEST_F(MovieClipLoaderTest, GetProgressAnswersForMovieClipsOnly)
{
    ActionAssembler a;
    set(a, "ml", make("MovieClipLoader"));
    // The root reports the size of the main movie for both counts, while "box", defined inside
    // that movie, has a total of 0. A plain object and a missing argument both give null.
    trace(a, get(call(var("ml"), "getProgress", {var("_root")}), "bytesTotal"));
    trace(a, get(call(var("ml"), "getProgress", {var("_root")}), "bytesLoaded"));
    trace(a, get(call(var("ml"), "getProgress", {var("box")}), "bytesTotal"));
    trace(a, call(var("ml"), "getProgress", {object()}));
    trace(a, call(var("ml"), "getProgress"));
    // A detached method answers nothing.
    set(a, "o", object());
    set(a, var("o"), "f", get(var("ml"), "getProgress"));
    // Called through `o`, the method gets a this object that is no loader and returns undefined.
    // The same holds for loadClip below, which also raises no event.
    trace(a, call(var("o"), "f", {var("_root")}));
    set(a, var("o"), "g", get(var("ml"), "loadClip"));
    trace(a, call(var("o"), "g", {str("child.swf"), str("box")}));
    ASSERT_NE(play_with_clips(a), nullptr);
    const std::string size = std::to_string(memory_movies::files()["main.swf"].size());
    EXPECT_EQ(traced(), (std::vector<std::string>{size + "\n", size + "\n", "0\n", "null\n", "null\n",
                                                  "undefined\n", "undefined\n"}));
    // This script creates a loader but never calls addListener on it.
    EXPECT_EQ(m_root->get_advance_listeners().size(), 0) << "only addListener joins the advance list";
}

} // namespace

namespace
{

TEST_F(MovieClipLoaderTest, ALoaderWithoutARootIsNotAdvanced)
{
    // Playing an empty script first gives the fixture a root whose advance list can be checked at
    // the end, after the player has lost its own pointer to it.
    ASSERT_NE(play_with_clips(ActionAssembler()), nullptr);
    get_player()->set_root(nullptr);
    smart_ptr<flashrt::as_mcloader> loader = new (swf::MEMHINT_DEFAULT) flashrt::as_mcloader(get_player());
    smart_ptr<as_object> l = make_object();
    flashrt::as_environment env(get_player());
    env.push(as_value(l.get_ptr()));
    as_value result;
    // The native function is called by hand with one argument, the listener pushed above, found at
    // the top index of the stack.
    const flashrt::fn_call fn(&result, loader.get_ptr(), nullptr, &env, 1, env.get_top_index(),
                              "addListener");
    flashrt::as_mcloader_addlistener(fn);
    EXPECT_TRUE(result.to_bool());
    // The listener is registered and the call reports success even though the loader could not
    // join an advance list.
    EXPECT_EQ(loader->get_listeners().size(), 1);
    EXPECT_EQ(traced(), (std::vector<std::string>{
                            "MovieClipLoader: no movie is playing; the loader is not advanced\n"}));
    EXPECT_EQ(m_root->get_advance_listeners().size(), 0);
}

} // namespace

namespace
{

TEST_F(MovieClipLoaderTest, ALoadIntoTheRootMovieBecomesThePlayersRoot)
{
    // The root movie has no parent: loading into it makes a new root, which nothing but the
    // player can hold. It must outlive the replacement and be the one the player plays.
    ActionAssembler a = loader_with_listener();
    trace(a, call(var("ml"), "loadClip", {str("child.swf"), var("_root")}));
    ASSERT_NE(play_with_clips(a), nullptr);
    EXPECT_EQ(next_frame(),
              (std::vector<std::string>{"init null\n", "progress null " + n(child) + " " + n(child) + "\n",
                                        "complete null " + n(child) + " " + n(child) + "\n"}));
    // The root is asked of the player, since the point is what the player holds after the load.
    // The file size below then tells the loaded movie from the main one.
    flashrt::root* replaced = get_player()->get_root();
    ASSERT_NE(replaced, nullptr) << "the player plays the loaded movie";
    ASSERT_NE(replaced->get_root_movie(), nullptr);
    EXPECT_EQ(flashrt::cast_to<sprite_instance>(replaced->get_root_movie())->get_file_bytes(),
              static_cast<int>(child.size()));
}

} // namespace
