/*
 * Runs small assembled scripts against the script class "Sound" and checks two records: the lines
 * that playing returns, and the calls that reach a recording sound handler. The fixture supplies a
 * library with one clip and one sound, and a test chooses whether the handler is installed before
 * the script plays. Afterwards the script's variables are looked up to inspect the native object's
 * handle and its loaded flag. Some tests skip the script and call the native functions directly,
 * where they need an unusual receiver or control over how long a clip lives.
 */
#include "ClassScriptSupport.h"

#include "flashrt/as_sound.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/sound.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using flashrt::as_value;
using testsupport::ActionAssembler;

namespace
{

using namespace class_script;

/// A sound handler that writes down every call. Files named in `files` load with their handle;
/// any other path fails.
class recording_sound_handler : public flashrt::sound_handler
{
public:
    int load_sound(const char* path) override
    {
        calls.push_back(std::string("load ") + path);
        const auto found = files.find(path);
        // A negative handle reports failure, and the call has been written down by then, so failed
        // loads show up in the record too.
        return found != files.end() ? found->second : -1;
    }
    void play_sound(int handle, int loop_count) override
    {
        calls.push_back("play " + std::to_string(handle) + " " + std::to_string(loop_count));
    }
    void set_volume(int handle, int volume) override
    {
        calls.push_back("volume " + std::to_string(handle) + " " + std::to_string(volume));
    }
    void stop_sound(int handle) override { calls.push_back("stop " + std::to_string(handle)); }
    void delete_sound(int handle) override { calls.push_back("delete " + std::to_string(handle)); }
    int get_position(int handle) override
    {
        calls.push_back("position " + std::to_string(handle));
        // A fixed answer, so that a script's trace of "1500" proves the value came from the
        // handler.
        return 1500;
    }
    void stop_all_sounds() override { calls.push_back("stop all"); }

    // Keys are the paths as the handler receives them, with the working directory in front:
    // "data/one.mp3", not "one.mp3".
    std::map<std::string, int> files;
    std::vector<std::string> calls;
};

/// A movie exporting the clip "panel" (sprite 6) and, added to its library after loading, the
/// sound "boom" whose handler handle is 7.
class SoundTest : public script_fixture
{
protected:
    SoundTest()
    {
        // The clip's content is a single empty frame, since the tests need only its exported name.
        testsupport::SwfWriter empty;
        testsupport::writeShowFrame(empty);
        testsupport::writeEnd(empty);
        testsupport::writeDefineSprite(m_tags, 6, 1, empty.bytes());
        testsupport::writeExportAssets(m_tags, {{6, "panel"}});
        get_player()->set_workdir("data/");
    }
    // The installed handler is a member of this fixture, so it is unhooked here, in the destructor
    // body, before the members are destroyed.
    ~SoundTest() override { flashrt::set_sound_handler(nullptr); }

    std::vector<std::string> play_with_library(const ActionAssembler& a)
    {
        // The tags define the clip, while the callback adds the sound straight to the movie
        // definition, so no sound data has to be encoded.
        return play(a, m_tags,
                    [this](flashrt::movie_def_impl* def)
                    {
                        flashrt::smart_ptr<flashrt::sound_sample> boom =
                            new (swf::MEMHINT_DEFAULT) flashrt::sound_sample(get_player());
                        // This is the number the handler calls must show later; 9 is only the
                        // library id of the sample.
                        boom->m_sound_handler_id = 7;
                        def->add_sound_sample(9, boom.get_ptr());
                        def->export_resource(flashrt::rt_string("boom"), boom.get_ptr());
                    });
    }

    // Gives null when the variable holds no object or one of another class. The class is tested
    // before the cast, so callers can assert on the pointer and then read the fields.
    flashrt::as_sound* sound_variable(const char* name) const
    {
        flashrt::as_object* o = variable(name).to_object();
        return o != nullptr && o->is(flashrt::AS_SOUND) ? static_cast<flashrt::as_sound*>(o) : nullptr;
    }

    // Kept out of the constructor so that a test can also run with no handler at all.
    void install() { flashrt::set_sound_handler(&m_sounds); }

    testsupport::SwfWriter m_tags;
    recording_sound_handler m_sounds;
};

TEST_F(SoundTest, WithoutAHandlerOnlyAttachSoundDoesAnything)
{
    ActionAssembler a;
    set(a, "s", make("Sound"));
    run(a, call(var("s"), "attachSound", {str("boom")}));
    run(a, call(var("s"), "start"));
    run(a, call(var("s"), "stop"));
    run(a, call(var("s"), "setVolume", {num(50)}));
    run(a, call(var("s"), "loadSound", {str("music.mp3"), boolean(true)}));
    trace(a, get(var("s"), "position"));
    trace(a, type_of(get(var("s"), "start")));
    // The six members are built in: a for-in lists none of them.
    trace_names(a, var("s"), "names");
    set(a, "fresh", make("Sound"));
    const std::vector<std::string> got = play_with_library(a);
    EXPECT_EQ(got, lines({"undefined", "function"}));

    flashrt::as_sound* s = sound_variable("s");
    ASSERT_NE(s, nullptr);
    // The handle comes from the library sample, so attaching works without a handler. The later
    // loadSound leaves both the handle and the flag as they were.
    EXPECT_EQ(s->m_sound_handle, 7);
    EXPECT_FALSE(s->m_loaded);
    flashrt::as_sound* fresh = sound_variable("fresh");
    ASSERT_NE(fresh, nullptr);
    // A new sound that was given nothing holds -1.
    EXPECT_EQ(fresh->m_sound_handle, -1);
    EXPECT_TRUE(m_sounds.calls.empty());
}

TEST_F(SoundTest, PlaybackRequestsReachTheHandlerInOrder)
{
    install();
    ActionAssembler a;
    set(a, "s", make("Sound", {var("this")}));
    run(a, call(var("s"), "attachSound", {str("boom")}));
    // The first argument leaves no mark in the record, which shows "play 7 0". The loop count is
    // the second argument, 0 when absent and truncated when fractional, so 2.9 becomes 2.
    run(a, call(var("s"), "start", {num(2.5)}));
    run(a, call(var("s"), "start", {num(0), num(3)}));
    run(a, call(var("s"), "start", {num(0), num(2.9)}));
    // Volumes outside 0–100 are ignored; 100.9 is truncated.
    run(a, call(var("s"), "setVolume", {num(101)}));
    run(a, call(var("s"), "setVolume", {num(-1)}));
    run(a, call(var("s"), "setVolume", {num(100.9)}));
    run(a, call(var("s"), "stop", {str("ignored")}));
    trace(a, get(var("s"), "position"));
    // "position" has no setter.
    set(a, var("s"), "position", num(9));
    trace(a, get(var("s"), "position"));
    const std::vector<std::string> got = play_with_library(a);
    EXPECT_EQ(got, lines({"1500", "1500"}));
    // The two volumes out of range leave no entry, and neither does attachSound. Each read of
    // "position" asks the handler anew, while the attempted write asks nothing.
    EXPECT_EQ(m_sounds.calls, (std::vector<std::string>{"play 7 0", "play 7 3", "play 7 2", "volume 7 100",
                                                        "stop 7", "position 7", "position 7"}));
}

TEST_F(SoundTest, LoadedSoundsBelongToTheObjectLibrarySoundsDoNot)
{
    install();
    // "missing.mp3" is left out on purpose, so loading it returns -1.
    m_sounds.files = {{"data/one.mp3", 3}, {"data/two.mp3", 4}, {"data/three.mp3", 5}};
    ActionAssembler a;
    set(a, "s", make("Sound"));
    // One argument: nothing happens.
    run(a, call(var("s"), "loadSound", {str("one.mp3")}));
    run(a, call(var("s"), "loadSound", {str("one.mp3"), boolean(false)}));
    // A failed load keeps the current sound.
    run(a, call(var("s"), "loadSound", {str("missing.mp3"), boolean(false)}));
    run(a, call(var("s"), "start"));
    // A second successful load deletes the first.
    run(a, call(var("s"), "loadSound", {str("two.mp3"), boolean(true)}));
    // attachSound deletes the loaded sound and takes the library's.
    run(a, call(var("s"), "attachSound", {str("boom")}));
    // A later load leaves the library sound alone.
    run(a, call(var("s"), "loadSound", {str("three.mp3"), boolean(true)}));
    run(a, call(var("s"), "stop"));
    const std::vector<std::string> got = play_with_library(a);
    EXPECT_TRUE(got.empty());
    // The new file is loaded before the old handle is deleted ("load data/two.mp3", then "delete
    // 3"), which is how a failed load can leave the current sound playable. Handle 7 is never
    // deleted, because it belongs to the library.
    EXPECT_EQ(m_sounds.calls, (std::vector<std::string>{"load data/one.mp3", "load data/missing.mp3",
                                                        "play 3 0", "load data/two.mp3", "delete 3",
                                                        "delete 4", "load data/three.mp3", "stop 5"}));
    flashrt::as_sound* s = sound_variable("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_sound_handle, 5);
    EXPECT_TRUE(s->m_loaded);
}

TEST_F(SoundTest, DestroyingASoundDeletesOnlyItsLoadedSound)
{
    // The handler has to be in place before the objects die, since their destruction is what is
    // recorded.
    install();
    {
        flashrt::smart_ptr<flashrt::as_sound> loaded = new (swf::MEMHINT_DEFAULT) flashrt::as_sound(nullptr);
        // The second argument says whether the object owns the handle: true here leads to the
        // delete, false below does not.
        loaded->replace_sound(5, true);
        flashrt::smart_ptr<flashrt::as_sound> library = new (swf::MEMHINT_DEFAULT) flashrt::as_sound(nullptr);
        library->replace_sound(7, false);
        // Never given a sound, so its destruction must not pass -1 to the handler.
        flashrt::smart_ptr<flashrt::as_sound> empty = new (swf::MEMHINT_DEFAULT) flashrt::as_sound(nullptr);
    }
    // Checked after the inner scope has closed, when all three smart pointers have let go.
    EXPECT_EQ(m_sounds.calls, (std::vector<std::string>{"delete 5"}));
}

TEST_F(SoundTest, TheStopSoundsActionStopsEverySoundOfTheHandler)
{
    // The stop-sounds action (code 0x09) between two traces; without a handler it does nothing.
    for (const bool handler : {false, true})
    {
        // The pass without a handler must come first, because nothing in the loop uninstalls it
        // again.
        if (handler)
        {
            install();
        }
        // The recorder is shared by both passes, so each starts with an empty record.
        m_sounds.calls.clear();
        ActionAssembler a;
        trace(a, str("before"));
        a.op(0x09);
        trace(a, str("after"));
        EXPECT_EQ(play(a), lines({"before", "after"})) << handler;
        EXPECT_EQ(m_sounds.calls,
                  handler ? std::vector<std::string>{"stop all"} : std::vector<std::string>{});
    }
}

TEST_F(SoundTest, MisuseIsLoggedAndChangesNothing)
{
    install();
    ActionAssembler a;
    set(a, "s", make("Sound"));
    run(a, call(var("s"), "attachSound"));
    run(a, call(var("s"), "setVolume"));
    // An exported clip is no sound; an unknown name is silently ignored.
    run(a, call(var("s"), "attachSound", {str("panel")}));
    run(a, call(var("s"), "attachSound", {str("nothing")}));
    // The methods on an object of another class touch no sound.
    set(a, "other", make("Object"));
    // Copying the functions onto a plain object lets the script call them with a receiver that is
    // not a sound.
    for (const char* method : {"start", "stop", "setVolume", "attachSound", "loadSound"})
    {
        set(a, var("other"), method, get(var("s"), method));
    }
    trace(a, call(var("other"), "start", {num(0), num(2)}));
    trace(a, call(var("other"), "stop"));
    trace(a, call(var("other"), "setVolume", {num(50)}));
    trace(a, call(var("other"), "attachSound", {str("boom")}));
    trace(a, call(var("other"), "loadSound", {str("one.mp3"), boolean(true)}));
    const std::vector<std::string> got = play_with_library(a);
    // Log messages and traces arrive in one list, in script order: two for missing arguments, one
    // for the clip "panel", none for "nothing", then one undefined for each of the five borrowed
    // methods.
    EXPECT_EQ(got, (std::vector<std::string>{"attach sound needs one argument\n",
                                             "set volume of sound needs one argument\n",
                                             "sound sample is NULL\n", "undefined\n", "undefined\n",
                                             "undefined\n", "undefined\n", "undefined\n"}));
    EXPECT_TRUE(m_sounds.calls.empty());
    flashrt::as_sound* s = sound_variable("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_sound_handle, -1);

    // The position getter called on another object answers nothing and asks the handler nothing.
    as_value result;
    // The getter is called natively with no arguments, since a script read of "position" on a
    // plain object would not reach it.
    flashrt::as_environment env(get_player());
    flashrt::smart_ptr<flashrt::as_object> plain = make_object();
    flashrt::fn_call fn(&result, plain.get_ptr(), nullptr, &env, 0, env.get_top_index(), "get");
    flashrt::get_position(fn);
    EXPECT_TRUE(result.is_undefined());
    EXPECT_TRUE(m_sounds.calls.empty());
}

TEST_F(SoundTest, LoadSoundRefusesUrlsOutsideTheDataFolder)
{
    install();
    // Joined to the working directory "data/", a url must stay inside the data folder (the current
    // folder); climbing out of "data/" is fine while it does, and a drive-letter url is kept as it
    // stands, a relative name here.
    const char* refused[] = {"/etc/passwd", "../../secret.mp3", "music/../../../secret.mp3"};
    // The same urls as the log shows them, after joining. "data/../../secret.mp3" enters one
    // folder and leaves two, so it ends above the current folder; the absolute path is not joined
    // at all.
    const char* refused_full[] = {"/etc/passwd", "data/../../secret.mp3", "data/music/../../../secret.mp3"};
    const char* loaded[] = {"music/../music/ok.mp3", "../common/ok.mp3", "C:\\sounds\\a.mp3"};
    ActionAssembler a;
    set(a, "s", make("Sound"));
    for (const char* url : refused)
    {
        run(a, call(var("s"), "loadSound", {str(url), boolean(true)}));
    }
    for (const char* url : loaded)
    {
        run(a, call(var("s"), "loadSound", {str(url), boolean(true)}));
    }
    // The refused urls run first and the others after them, but the two groups are checked in
    // different records, so their relative order is not tested.
    const std::vector<std::string> got = play_with_library(a);
    std::vector<std::string> expected;
    for (const char* url : refused_full)
    {
        expected.push_back(std::string("loadSound: refusing '") + url +
                           "', which lies outside the data folder\n");
    }
    EXPECT_EQ(got, expected);
    // Accepted paths reach the handler as joined, with their ".." parts still in them. No files
    // are registered, so these loads fail, yet they are recorded all the same.
    EXPECT_EQ(m_sounds.calls,
              (std::vector<std::string>{"load data/music/../music/ok.mp3", "load data/../common/ok.mp3",
                                        "load C:\\sounds\\a.mp3"}));
}

/// A clip whose library exports one sound, "boom", with its own handle.
class library_clip : public script_test::test_clip
{
public:
    library_clip(flashrt::player* owner, test_clip* parent, const char* name, int handle)
        : script_test::test_clip(owner, parent, name),
          m_sample(new (swf::MEMHINT_DEFAULT) flashrt::sound_sample(owner))
    {
        // The handle tells the test whose library answered: each clip gives its "boom" a different
        // number.
        m_sample->m_sound_handler_id = handle;
    }
    flashrt::character_def* find_exported_resource(const flashrt::rt_string& name) override
    {
        // The comparison is exact, upper and lower case included, and any other name yields null.
        return std::string(name.c_str()) == "boom" ? m_sample.get_ptr() : nullptr;
    }

private:
    flashrt::smart_ptr<flashrt::sound_sample> m_sample;
};

TEST_F(SoundTest, AttachSoundSearchesTheTargetsLibraryWhileTheTargetLives)
{
    // The calling clip "a" exports handle 1; its child "b" (outside the player's heap, so that it
    // can die) exports handle 2.
    flashrt::smart_ptr<library_clip> clip_a =
        new (swf::MEMHINT_DEFAULT) library_clip(get_player(), nullptr, "a", 1);
    flashrt::smart_ptr<library_clip> clip_b =
        new (swf::MEMHINT_DEFAULT) library_clip(nullptr, clip_a.get_ptr(), "b", 2);
    flashrt::as_environment env(get_player());
    // This makes clip "a" the calling clip, whose library serves when a sound has no target of its
    // own.
    env.set_target(clip_a.get_ptr());
    // Calls a native function the way the interpreter would: arguments on the environment's stack,
    // the result in a local value.
    auto call_native =
        [&env](flashrt::as_c_function_ptr entry, flashrt::as_object* self, const std::vector<as_value>& args)
    {
        // Pushed last to first, so the first argument ends on top, at the index handed to the
        // call. For (x, y) the pushes are y, then x.
        for (auto it = args.rbegin(); it != args.rend(); ++it)
        {
            env.push(*it);
        }
        as_value result;
        flashrt::fn_call fn(&result, self, nullptr, &env, static_cast<int>(args.size()), env.get_top_index(),
                            "call");
        entry(fn);
        // The callee leaves the arguments in place here, so they are dropped to keep the stack
        // level from one call to the next.
        env.drop(static_cast<int>(args.size()));
        return result;
    };
    // Builds a sound with the given constructor arguments, attaches "boom" and returns the handle:
    // 1 means the library of "a" answered, 2 that of "b".
    auto attached_handle = [&](const std::vector<as_value>& ctor_args)
    {
        flashrt::smart_ptr<flashrt::as_object> sound =
            call_native(&flashrt::as_global_sound_ctor, nullptr, ctor_args).to_object();
        call_native(&flashrt::sound_attach, sound.get_ptr(), {as_value("boom")});
        return static_cast<flashrt::as_sound*>(sound.get_ptr())->m_sound_handle;
    };

    // With no constructor argument the sound has no target, so the calling clip's library is
    // searched.
    EXPECT_EQ(attached_handle({}), 1);
    EXPECT_EQ(attached_handle({as_value("b")}), 2) << "a path from the calling clip";
    EXPECT_EQ(attached_handle({as_value(clip_b.get_ptr())}), 2) << "a clip";
    EXPECT_EQ(attached_handle({as_value(5)}), 1) << "not a clip: no target";
    // A path that finds no clip counts as no target and raises no error.
    EXPECT_EQ(attached_handle({as_value("nowhere")}), 1);

    flashrt::smart_ptr<flashrt::as_object> sound =
        call_native(&flashrt::as_global_sound_ctor, nullptr, {as_value(clip_b.get_ptr())}).to_object();
    flashrt::as_sound* s = static_cast<flashrt::as_sound*>(sound.get_ptr());
    // Both the member of "a" and the local pointer are given up, so that "b" can die. The sound's
    // own target pointer does not keep it alive, as the null check shows.
    clip_a->set_member(flashrt::rt_stringi("b"), as_value());
    clip_b = nullptr;
    EXPECT_EQ(s->m_target.get_ptr(), nullptr);
    call_native(&flashrt::sound_attach, s, {as_value("boom")});
    EXPECT_EQ(s->m_sound_handle, 1) << "a dead target gives way to the calling clip";
}

} // namespace
