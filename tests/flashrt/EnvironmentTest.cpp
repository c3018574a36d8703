#include "ScriptTestSupport.h"

#include <filesystem>
#include <unistd.h>
#include <string>

using flashrt::array;
using flashrt::as_environment;
using flashrt::as_object;
using flashrt::as_value;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using flashrt::with_stack_entry;
using script_test::member;
using script_test::test_clip;
using script_test::text_of;

namespace
{

class EnvironmentTest : public script_test::player_test
{
protected:
    EnvironmentTest() : m_root(get_player(), 1024, 600), m_env(get_player())
    {
        m_movie = new (swf::MEMHINT_DEFAULT) test_clip(get_player(), nullptr, "");
        m_root.set_root_movie(m_movie.get_ptr());
        m_clip = new (swf::MEMHINT_DEFAULT) test_clip(get_player(), m_movie.get_ptr(), "clip");
        m_child = new (swf::MEMHINT_DEFAULT) test_clip(get_player(), m_clip, "child");
        m_env.set_target(m_clip);
    }

    std::string read(const char* name, const array<with_stack_entry>& scope = array<with_stack_entry>())
    {
        return text_of(m_env.get_variable(rt_string(name), scope));
    }

    script_test::test_root m_root;
    smart_ptr<test_clip> m_movie;
    test_clip* m_clip;
    test_clip* m_child;
    as_environment m_env;
};

} // namespace

TEST(EnvironmentPaths, SplitsVariablePaths)
{
    const struct
    {
        const char* text;
        bool split;
        const char* path;
        const char* var;
    } rows[] = {
        {"a:b", true, "a", "b"},         {"a/:x", true, "a", "x"},      {"/:x", true, "/", "x"},
        {":v", true, "", "v"},           {"/a/b:v", true, "/a/b", "v"}, {"a.b.c", true, "a.b", "c"},
        {"a.b:c.d", true, "a.b", "c.d"}, {"plain", false, "", ""},      {"a/b", false, "", ""},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.text);
        rt_string path("unchanged");
        rt_string var("unchanged");
        EXPECT_EQ(as_environment::parse_path(rt_string(r.text), &path, &var), r.split);
        if (r.split)
        {
            EXPECT_STREQ(path.c_str(), r.path);
            EXPECT_STREQ(var.c_str(), r.var);
        }
        else
        {
            EXPECT_STREQ(path.c_str(), "unchanged");
        }
    }
}

TEST_F(EnvironmentTest, ResolvesNamesThroughScopesLocalsTargetStandardNamesAndGlobals)
{
    smart_ptr<as_object> scope_object = make_object();
    scope_object->set_member(rt_stringi("w"), as_value("with"));
    scope_object->set_member(rt_stringi("shadow"), as_value("with"));
    array<with_stack_entry> scope;
    scope.push_back(with_stack_entry(scope_object.get_ptr(), 100));

    m_env.add_local(rt_string("loc"), as_value("local"));
    m_env.add_local(rt_string("Foo"), as_value("upper"));
    m_env.add_local(rt_string("shadow"), as_value("local"));
    m_clip->set_member(rt_stringi("t"), as_value("target"));
    m_clip->set_member(rt_stringi("Mixed"), as_value("member"));
    m_child->set_member(rt_stringi("v"), as_value("child v"));
    m_movie->set_member(rt_stringi("top"), as_value("root top"));
    as_object* global = get_player()->get_global();
    global->set_member(rt_stringi("g"), as_value("global"));
    smart_ptr<as_object> holder = make_object();
    holder->set_member(rt_stringi("v"), as_value("global path"));
    global->set_member(rt_stringi("holder"), as_value(holder.get_ptr()));

    const struct
    {
        const char* name;
        const char* expected;
    } rows[] = {
        {"w", "with"},
        {"shadow", "with"}, // the with-block comes before the locals
        {"loc", "local"},
        {"Foo", "upper"},
        {"foo", "undefined"}, // locals compare with case
        {"t", "target"},
        {"mixed", "member"}, // members do not
        {"g", "global"},
        {"nothing", "undefined"},
        {"child.v", "child v"},
        {"child:v", "child v"},
        {"/clip/child:v", "child v"},
        {"/:top", "root top"},
        {":t", "target"},
        {"holder.v", "global path"}, // retried from the global object
        {"missing.v", "undefined"},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(read(r.name, scope), r.expected);
    }

    int index = -1;
    m_env.get_variable(rt_string("w"), scope, &index);
    EXPECT_EQ(index, 0);

    const struct
    {
        const char* name;
        as_object* expected;
    } standard[] = {
        {"this", m_clip},    {"_root", m_movie.get_ptr()},         {"_level0", m_movie.get_ptr()},
        {"_global", global}, {"Stage", get_player()->get_stage()},
    };
    for (const auto& s : standard)
    {
        SCOPED_TRACE(s.name);
        as_value v = m_env.get_variable(rt_string(s.name), array<with_stack_entry>());
        EXPECT_TRUE(v.is_object());
        EXPECT_EQ(v.to_object(), s.expected);
    }
    // "this" with a target that is not a character is null.
    smart_ptr<as_object> plain = make_object();
    m_env.set_target(plain.get_ptr());
    EXPECT_TRUE(m_env.get_variable(rt_string("this"), array<with_stack_entry>()).is_null());
}

TEST_F(EnvironmentTest, AssignsThroughScopesLocalsAndTarget)
{
    smart_ptr<as_object> scope_object = make_object();
    scope_object->set_member(rt_stringi("w"), as_value(0));
    array<with_stack_entry> scope;
    scope.push_back(with_stack_entry(scope_object.get_ptr(), 100));
    m_env.add_local(rt_string("loc"), as_value(0));

    m_env.set_variable(rt_string("w"), as_value(1), scope);
    m_env.set_variable(rt_string("loc"), as_value(2), scope);
    m_env.set_variable(rt_string("fresh"), as_value(3), scope); // the with-object lacks it
    EXPECT_EQ(member(scope_object.get_ptr(), "w").to_number(), 1);
    EXPECT_FALSE(scope_object->get_member(rt_stringi("fresh"), nullptr));
    EXPECT_EQ(m_env.get_variable(rt_string("loc"), scope).to_number(), 2);
    EXPECT_EQ(member(m_clip, "fresh").to_number(), 3);

    m_env.set_variable(rt_string("child.v"), as_value(4), scope);
    EXPECT_EQ(member(m_child, "v").to_number(), 4);
    // A dotted write that the target cannot resolve stores nothing, not even on the global.
    smart_ptr<as_object> holder = make_object();
    get_player()->get_global()->set_member(rt_stringi("holder"), as_value(holder.get_ptr()));
    m_env.set_variable(rt_string("holder.v"), as_value(5), scope);
    EXPECT_FALSE(holder->get_member(rt_stringi("v"), nullptr));

    // Without a target a new name becomes a local of the current frame.
    as_environment bare(get_player());
    bare.set_variable(rt_string("x"), as_value(6), array<with_stack_entry>());
    EXPECT_EQ(bare.find_local(rt_string("x"), false), 0);
}

TEST_F(EnvironmentTest, FramesAndBarriersLimitDeclarations)
{
    m_env.add_local(rt_string("a"), as_value(1));
    m_env.add_local(rt_string(), as_value()); // barrier of a call
    EXPECT_EQ(m_env.find_local(rt_string("a"), false), -1);
    EXPECT_EQ(m_env.find_local(rt_string("a"), true), 0);
    m_env.set_local(rt_string("a"), as_value(2)); // a new local of the inner frame
    EXPECT_EQ(m_env.find_local(rt_string("a"), false), 2);
    m_env.declare_local(rt_string("a"));
    m_env.declare_local(rt_string("b"));
    EXPECT_EQ(m_env.local_frames().size(), 4);
    EXPECT_EQ(m_env.get_variable(rt_string("a"), array<with_stack_entry>()).to_number(), 2);
    EXPECT_TRUE(m_env.get_variable(rt_string("b"), array<with_stack_entry>()).is_undefined());
}

TEST_F(EnvironmentTest, SetTargetFollowsStringsAndObjects)
{
    m_env.set_target(as_value("child"), m_movie.get_ptr());
    EXPECT_EQ(m_env.get_target(), m_child);
    m_env.set_target(as_value("nowhere"), m_movie.get_ptr());
    EXPECT_EQ(m_env.get_target(), m_child);
    m_env.set_target(as_value(""), m_movie.get_ptr());
    EXPECT_EQ(m_env.get_target(), m_movie.get_ptr());
    m_env.set_target(as_value(m_clip), m_movie.get_ptr());
    EXPECT_EQ(m_env.get_target(), m_clip);
    smart_ptr<as_object> plain = make_object();
    m_env.set_target(as_value(plain.get_ptr()), m_movie.get_ptr());
    m_env.set_target(as_value(3), m_movie.get_ptr());
    EXPECT_EQ(m_env.get_target(), m_clip);

    // A clip value is resolved from the current target too: an environment without one (the
    // temporary one of a property's getter) finds nothing and keeps no target.
    as_environment bare(get_player());
    bare.set_target(as_value(m_clip), m_movie.get_ptr());
    EXPECT_EQ(bare.get_target(), nullptr);
}

TEST_F(EnvironmentTest, LoadFileUnloadsAndRefusesWhatItCannotLoad)
{
    script_test::log_capture log;
    get_player()->set_workdir("menus/");

    EXPECT_FALSE(m_env.load_file("", as_value("child")));
    ASSERT_EQ(m_clip->removed.size(), 1u);
    EXPECT_EQ(m_clip->removed[0], m_child);
    m_env.set_target(m_movie.get_ptr());
    EXPECT_FALSE(m_env.load_file("", as_value("")));
    EXPECT_EQ(m_movie->cleared, 1); // no parent: the clip empties itself

    // Urls are joined to the working directory and must stay inside the data folder (the current
    // folder): climbing out of the movie's own folder is fine while the path stays in it, and so is
    // an absolute path inside it. An image that may be loaded reaches the replacing step, which
    // the root refuses.
    const std::string inside = (std::filesystem::current_path() / "pic.png").string();
    const std::string outside = (std::filesystem::current_path().parent_path() / "x.swf").string();
    const struct
    {
        std::string url;
        std::string message;
    } rows[] = {
        {"picture.JPG", "flashrt is not linked to jpeglib -- can't load jpeg image data!\n"},
        {"sub/../model.3ds", "flashrt is not linked to lib3ds -- can't load 3DS file\n"},
        {"/etc/passwd.swf", "load_file: refusing '/etc/passwd.swf', which lies outside the data folder\n"},
        {outside, "load_file: refusing '" + outside + "', which lies outside the data folder\n"},
        {"../../save.swf",
         "load_file: refusing 'menus/../../save.swf', which lies outside the data folder\n"},
        {"a/../../../x.png",
         "load_file: refusing 'menus/a/../../../x.png', which lies outside the data folder\n"},
        {"../common/x.png", "character can't replace _root\n"},
        {inside, "character can't replace _root\n"},
        // Not a separator here: one file name inside the movie's folder.
        {"a\\..\\..\\x.png", "character can't replace _root\n"},
        {"pic.png", "character can't replace _root\n"},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.url);
        script_test::log_capture::lines().clear();
        EXPECT_FALSE(m_env.load_file(r.url.c_str(), as_value("")));
        ASSERT_EQ(script_test::log_capture::lines().size(), 1u);
        EXPECT_EQ(script_test::log_capture::lines()[0], r.message);
    }
    // Nothing to load without a target.
    as_environment bare(get_player());
    EXPECT_FALSE(bare.load_file("x.swf", as_value("")));
}

TEST_F(EnvironmentTest, LoadFileFollowsLinksWhereTheDataFolderEnds)
{
    // A data folder "data" with a movie folder "menus" that holds a link "out" to a folder beside
    // the data folder, and another name "alias" for the data folder itself.
    namespace fs = std::filesystem;
    const fs::path top = fs::temp_directory_path() / ("env-links-" + std::to_string(::getpid()));
    fs::remove_all(top);
    fs::create_directories(top / "data" / "menus");
    fs::create_directories(top / "outside");
    fs::create_directory_symlink(top / "outside", top / "data" / "menus" / "out");
    fs::create_directory_symlink(top / "data", top / "alias");
    const fs::path before = fs::current_path();
    fs::current_path(top / "data");
    struct back_home
    {
        fs::path folder;
        fs::path top;
        ~back_home()
        {
            fs::current_path(folder);
            fs::remove_all(top);
        }
    } restore{before, top};

    script_test::log_capture log;
    get_player()->set_workdir("menus/");
    // The root is the target: an image that may be loaded reaches the replacing step, which it
    // refuses with a line of its own.
    m_env.set_target(m_movie.get_ptr());
    const std::string alias = (top / "alias" / "pic.png").string();
    const struct
    {
        std::string url;
        std::string message;
    } rows[] = {
        // Through the link: outside, although the name stays below "menus".
        {"out/x.png", "load_file: refusing 'menus/out/x.png', which lies outside the data folder\n"},
        // ".." after the link climbs from "outside", not from "menus": out of the data folder.
        {"out/../data2/x.png",
         "load_file: refusing 'menus/out/../data2/x.png', which lies outside the data folder\n"},
        // The data folder by its other name, and a climb out of "menus" that stays inside.
        {alias, "character can't replace _root\n"},
        {"../common/x.png", "character can't replace _root\n"},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.url);
        script_test::log_capture::lines().clear();
        EXPECT_FALSE(m_env.load_file(r.url.c_str(), as_value("")));
        ASSERT_EQ(script_test::log_capture::lines().size(), 1u);
        EXPECT_EQ(script_test::log_capture::lines()[0], r.message);
    }
}

TEST(EnvironmentFiles, TellsKindsAndJoinsUrls)
{
    const struct
    {
        const char* path;
        as_environment::file_type kind;
    } kinds[] = {
        {"a.swf", as_environment::FILE_MOVIE},  {"MENU.SWF", as_environment::FILE_MOVIE},
        {"b.jpg", as_environment::FILE_JPEG},   {"c.3DS", as_environment::FILE_3DS},
        {"d.png", as_environment::FILE_IMAGE},  {".swf", as_environment::FILE_IMAGE},
        {"x.jpeg", as_environment::FILE_IMAGE},
    };
    for (const auto& k : kinds)
    {
        EXPECT_EQ(as_environment::get_file_type(k.path), k.kind) << k.path;
    }
    EXPECT_STREQ(as_environment::get_full_url(rt_string("dir/"), "m.swf").c_str(), "dir/m.swf");
    EXPECT_STREQ(as_environment::get_full_url(rt_string("dir/"), "/m.swf").c_str(), "/m.swf");
    EXPECT_STREQ(as_environment::get_full_url(rt_string("dir/"), "c:m.swf").c_str(), "c:m.swf");
}

TEST_F(EnvironmentTest, ClearRefsCutsTheDoomedObjectEverywhere)
{
    smart_ptr<as_object> doomed = make_object();
    smart_ptr<as_object> keeper = make_object();
    keeper->set_member(rt_stringi("d"), as_value(doomed.get_ptr()));
    m_env.set_target(doomed.get_ptr());
    m_env.push(as_value(doomed.get_ptr()));
    m_env.push(as_value(keeper.get_ptr()));
    m_env.global_register(2) = as_value(doomed.get_ptr());
    m_env.add_local(rt_string("l"), as_value(doomed.get_ptr()));
    m_env.local_registers().push_back(as_value(doomed.get_ptr()));

    flashrt::as_object_set visited;
    m_env.clear_refs(&visited, doomed.get_ptr());
    EXPECT_EQ(m_env.get_target_object(), nullptr);
    EXPECT_TRUE(m_env.bottom(0).is_undefined());
    EXPECT_TRUE(m_env.global_register(2).is_undefined());
    EXPECT_TRUE(m_env.local_frames()[0].m_value.is_undefined());
    EXPECT_TRUE(m_env.local_registers()[0].is_undefined());
    EXPECT_TRUE(member(keeper.get_ptr(), "d").is_undefined()); // reached through the stack
}
