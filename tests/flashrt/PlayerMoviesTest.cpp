/*
 * Exercises the player object: loading movies by path, imports between them, loads into a clip,
 * the built-in script members, instance pools and garbage collection. The fixture redirects file
 * opening to a map in memory, so a test stores movie bytes under a path, asks the player for that
 * path, then compares the recorded opens and log lines with what it expects. Those maps and the
 * registered callbacks are static and outlive a single test, so the fixture resets them around
 * each one. Scripts in a movie run when its root is advanced, which is why files and callbacks
 * must be in place before that call.
 */
#include "MovieTestSupport.h"

#include "flashrt/as_global.h"
#include "flashrt/bitmap_character.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/font.h"
#include "flashrt/listener.h"
#include "flashrt/render_handler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using flashrt::as_environment;
using flashrt::as_object;
using flashrt::as_value;
using flashrt::character;
using flashrt::fn_call;
using flashrt::movie_def_impl;
using flashrt::player;
using flashrt::root;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using flashrt::weak_ptr;
using movie_test::ActionAssembler;
using movie_test::PushItem;
using movie_test::SwfWriter;
using script_test::member;
using script_test::text_of;

namespace
{

/// Movie files in memory by path; every open is recorded.
struct memory_files
{
    // Paths are matched exactly, including case, so a lookup that ignores case has to come from
    // the player's own library.
    static std::map<std::string, std::vector<std::uint8_t>>& files()
    {
        static std::map<std::string, std::vector<std::uint8_t>> s_files;
        return s_files;
    }
    // Holds attempts in order, including those that fail. The texture callbacks add their requests
    // here too, with a prefix that tells them apart from file opens.
    static std::vector<std::string>& opened()
    {
        static std::vector<std::string> s_opened;
        return s_opened;
    }
    // Gives the three outcomes an opener can have: null for an unknown path, a file object whose
    // error flag is set for "unreadable.swf", and a readable file over a copy or view of the
    // stored bytes for everything else. The path is recorded before any of these is decided.
    static flashrt::rt_file* open(const char* path)
    {
        opened().push_back(path);
        if (std::string(path) == "unreadable.swf")
        {
            // A file whose handle could not be made: its error flag is set.
            return new (swf::MEMHINT_DEFAULT) flashrt::rt_file("/nonexistent-dir/unreadable.swf", "rb");
        }
        auto it = files().find(path);
        if (it == files().end())
        {
            return nullptr;
        }
        return testsupport::makeOwnedMemoryFile(it->second);
    }
};

/// The bytes of a movie of a 1024 × 600 pixel frame whose tags are `tags` (End appended).
std::vector<std::uint8_t> movie_bytes(const SwfWriter& tags, std::uint16_t frames = 1)
{
    // Works on a copy, so the End tag does not end up in the caller's writer and the same tags can
    // be wrapped again.
    SwfWriter body = tags;
    testsupport::writeEnd(body);
    testsupport::SwfHeader header;
    header.frameCount = frames;
    // The header measures in twips, 20 to a pixel: 1024 pixels become 20480 and 600 become 12000.
    header.frameXMax = 1024 * 20;
    header.frameYMax = 600 * 20;
    return SwfWriter::makeMovie(header, body.bytes(), false);
}

/// An empty one-frame sprite definition.
void write_empty_sprite(SwfWriter& w, std::uint16_t id)
{
    // The nested tag list needs its own ShowFrame and End. The single ShowFrame matches the frame
    // count of 1 passed for the sprite.
    SwfWriter inner;
    testsupport::writeShowFrame(inner);
    testsupport::writeEnd(inner);
    testsupport::writeDefineSprite(w, id, 1, inner.bytes());
}

/// Objects that count their destructions.
class counted : public as_object
{
public:
    // The counter is static and shared by all instances. The fixture's constructor sets it back to
    // 0, so tests can compare absolute numbers.
    explicit counted(player* owner) : as_object(owner) {}
    ~counted() override { ++destroyed(); }
    static int& destroyed()
    {
        static int s_destroyed = 0;
        return s_destroyed;
    }
};

/// An object on a root's advance list that keeps a value outside its members, as a timer keeps
/// its callback and arguments, and reports it to the collector.
class keeper : public as_object
{
public:
    explicit keeper(player* owner) : as_object(owner) {}
    // The base call reports what as_object itself knows of. m_kept is no script member, so without
    // the second call the collector would not learn that the object in it is in use.
    void collect_alive_refs(int pass, flashrt::array<as_object*>* pending) override
    {
        as_object::collect_alive_refs(pass, pending);
        flashrt::push_unmarked(m_kept, pass, pending);
    }
    as_value m_kept;

protected:
    // The counterpart of collect_alive_refs: when an object is doomed, the reference held in
    // m_kept must be cut as well, since the base class cannot see it.
    void cut_own_refs(as_object* doomed, flashrt::as_object_list* pending) override
    {
        as_object::cut_own_refs(doomed, pending);
        flashrt::cut_value(&m_kept, doomed, pending);
    }
};

// The address of a static int stands in for a texture. It may be compared but never dereferenced.
// Every call gives the same pointer, so a test can recognise it later.
vitrel::video::ITexture* fake_texture()
{
    static int s_storage;
    return reinterpret_cast<vitrel::video::ITexture*>(&s_storage);
}

// Reports a size of 8 × 4 pixels, which differs from the 2 × 3 of engine_textures, so the size of
// the loaded character shows which callback served it.
vitrel::video::ITexture* host_texture_loader(const char* path, int& width, int& height)
{
    memory_files::opened().push_back(std::string("texture:") + path);
    width = 8;
    height = 4;
    return fake_texture();
}

// The last driver pointer passed to engine_textures. It lets a test check which one the player
// handed over.
void* s_driver_seen = nullptr;
vitrel::video::ITexture* engine_textures(void* driver, const char* path, int& width, int& height)
{
    s_driver_seen = driver;
    memory_files::opened().push_back(std::string("engine:") + path);
    width = 2;
    height = 3;
    return fake_texture();
}

class PlayerMoviesTest : public movie_test::movie_fixture
{
protected:
    // The static containers may still hold data from an earlier test, so they are emptied before
    // the opener is installed.
    PlayerMoviesTest()
    {
        memory_files::files().clear();
        memory_files::opened().clear();
        counted::destroyed() = 0;
        flashrt::register_file_opener_callback(&memory_files::open);
    }
    // The callbacks are registered for the whole process. Taking out all three here keeps a loader
    // installed by one test from serving images in the next.
    ~PlayerMoviesTest() override
    {
        flashrt::register_file_opener_callback(nullptr);
        flashrt::register_texture_loader_callback(nullptr);
        flashrt::register_engine_texture_callback(nullptr);
    }

    // Runs a collection on demand instead of waiting for a root to advance. The garbage is marked
    // first and cleared second.
    void collect()
    {
        get_player()->set_as_garbage();
        get_player()->clear_garbage();
    }

    /// Calls a native with `self` as this and `args` as its arguments.
    as_value call(flashrt::as_c_function_ptr native, as_object* self, const std::vector<as_value>& args,
                  character* target = nullptr)
    {
        as_environment env(get_player());
        if (target != nullptr)
        {
            env.set_target(target);
        }
        // Arguments are pushed last to first, so the first one ends up on top of the stack, where
        // the call's start index points. For {"p", g, s} the pushes are s, g, "p", and fn.arg(0)
        // reads "p".
        for (auto it = args.rbegin(); it != args.rend(); ++it)
        {
            env.push(*it);
        }
        as_value result;
        // With a null self both the object pointer and the this value are empty, which is how the
        // "without this" cases are made.
        const as_value this_value(self);
        fn_call fn(&result, self, &this_value, &env, static_cast<int>(args.size()), env.get_top_index(),
                   "test");
        native(fn);
        return result;
    }

    // Returns a copy, so a test may sort or edit the lines without touching the capture.
    std::vector<std::string> log() const { return script_test::log_capture::lines(); }
};

// The built-in globals: native functions (and the version string) hidden from enumeration.
TEST_F(PlayerMoviesTest, GlobalsAreBuiltInMembersHiddenFromForIn)
{
    as_object* global = get_player()->get_global();
    const struct
    {
        const char* name;
        flashrt::as_c_function_ptr native;
    } natives[] = {{"trace", &flashrt::as_global_trace},
                   {"Object", &flashrt::as_global_object_ctor},
                   {"TEXTFIELD", &flashrt::as_global_textfield_ctor}};
    for (const auto& n : natives)
    {
        SCOPED_TRACE(n.name);
        as_value v;
        ASSERT_TRUE(global->get_member(rt_stringi(n.name), &v));
        // The kind is checked before the cast below, which does no check of its own.
        ASSERT_TRUE(v.to_object() != nullptr && v.to_object()->is(flashrt::AS_C_FUNCTION));
        EXPECT_EQ(static_cast<flashrt::as_c_function*>(v.to_object())->m_func, n.native);
    }
    as_value version = member(global, "$version");
    EXPECT_EQ(text_of(version), "flashRT");
    // Compares addresses: the value must refer to the player's shared constant string and not to
    // an equal copy.
    EXPECT_EQ(&version.to_rt_string(), get_player()->get_const_string(rt_string("flashRT")));
    // The global object was stamped with the first pass before anything was added to it.
    EXPECT_EQ(global->get_gc_mark(), 1);

    // Only the fixture's own "note" is listed.
    as_environment env(get_player());
    // Enumeration pushes the names onto the environment's stack. A top index of 0 means exactly
    // one name was pushed.
    global->enumerate(&env);
    ASSERT_EQ(env.get_top_index(), 0);
    EXPECT_EQ(text_of(env.bottom(0)), "note");

    // Scripts reach them: Object() gives a plain object, trace prints through the log.
    script_test::log_capture::lines().clear();
    // CallFunction (0x3D) takes the function name from the top and the argument count below it,
    // hence the order 0, "Object". TypeOf (0x44) and Trace (0x26) then consume the result. The
    // second chain reads _global.$version with GetVariable (0x1C) and GetMember (0x4E).
    ActionAssembler a;
    a.push({PushItem::i32(0), PushItem::str("Object")}).op(0x3D).op(0x44).op(0x26); // trace(typeof Object())
    a.push({PushItem::str("_global")}).op(0x1C).push({PushItem::str("$version")}).op(0x4E).op(0x26);
    a.end();
    SwfWriter w;
    testsupport::writeDoAction(w, a.bytes());
    testsupport::writeShowFrame(w);
    memory_files::files()["g.swf"] = movie_bytes(w);
    smart_ptr<root> r = get_player()->load_file("g.swf");
    ASSERT_NE(r, nullptr);
    // One advance runs the actions of the first frame, which is what writes the two expected
    // lines.
    r->advance(1.0f / 30.0f, false);
    EXPECT_EQ(log(), (std::vector<std::string>{"object\n", "flashRT\n"}));
}

// The script reads the stage size, stores a scaleMode and reads it back, then lists the members of
// Stage. Reading the stored member back gives undefined, although the listing names it.
TEST_F(PlayerMoviesTest, StageOfA1024By600MovieAnswersItsSizeOnly)
{
    ActionAssembler a;
    a.push({PushItem::str("Stage")}).op(0x1C).push({PushItem::str("width")}).op(0x4E).op(0x26);
    a.push({PushItem::str("Stage")}).op(0x1C).push({PushItem::str("height")}).op(0x4E).op(0x26);
    // SetMember (0x4F) takes the value, the name and the object from the top down, so they are
    // pushed in the opposite order.
    a.push({PushItem::str("Stage")})
        .op(0x1C)
        .push({PushItem::str("scaleMode"), PushItem::str("noScale")})
        .op(0x4F);
    a.push({PushItem::str("Stage")}).op(0x1C).push({PushItem::str("scaleMode")}).op(0x4E).op(0x26);
    // for (n in Stage) trace(n);
    a.push({PushItem::str("Stage")}).op(0x1C).op(0x55);
    // Enumeration (0x55) leaves the names on the stack above a null end marker. Each round
    // duplicates the top entry (0x4C), because the comparison with null consumes its operands and
    // Trace still needs the name.
    a.label("loop").op(0x4C).push({PushItem::null()}).op(0x49).branchIfTrue("done").op(0x26).jump("loop");
    // Removes the end marker, the one entry left when the loop stops.
    a.label("done").op(0x17);
    a.end();
    SwfWriter w;
    testsupport::writeDoAction(w, a.bytes());
    testsupport::writeShowFrame(w);
    memory_files::files()["stage.swf"] = movie_bytes(w);
    smart_ptr<root> r = get_player()->load_file("stage.swf");
    ASSERT_NE(r, nullptr);
    script_test::log_capture::lines().clear();
    r->advance(1.0f / 30.0f, false);
    std::vector<std::string> lines = log();
    // Three traced values plus three member names. The count is asserted first because the lines
    // are then accessed by index.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "1024\n");
    EXPECT_EQ(lines[1], "600\n");
    EXPECT_EQ(lines[2], "undefined\n");
    // The stored members are seen by enumeration only.
    std::sort(lines.begin() + 3, lines.end());
    // Only the last three lines were sorted, because the order of enumeration is not part of the
    // expectation. The first three must appear in script order.
    EXPECT_EQ(lines[3], "height\n");
    EXPECT_EQ(lines[4], "scaleMode\n");
    EXPECT_EQ(lines[5], "width\n");
}

// What counts is the kind of object and not just whether something is stored: the second call
// finds an object under the name and still logs the same line.
TEST_F(PlayerMoviesTest, KeyEventsWithoutAKeyObjectLogOncePerEvent)
{
    // An undefined value under the name is no Key object.
    get_player()->get_global()->set_member(rt_stringi("Key"), as_value());
    get_player()->notify_key_object(65, true);
    // A plain object under the name is no Key object.
    get_player()->get_global()->set_member(rt_stringi("Key"), as_value(make_object().get_ptr()));
    get_player()->notify_key_object(65, false);
    EXPECT_EQ(log(), (std::vector<std::string>{"flashrt::notify_key_event(): no Key built-in\n",
                                               "flashrt::notify_key_event(): no Key built-in\n"}));
}

// A player that goes away reports each definition someone else still refers to. One of the two
// movies is held by the test and the other only by the library, so exactly one report is expected.
TEST_F(PlayerMoviesTest, DestructionReportsDefinitionsHeldElsewhere)
{
    SwfWriter w;
    testsupport::writeShowFrame(w);
    memory_files::files()["kept.swf"] = movie_bytes(w);
    memory_files::files()["dropped.swf"] = movie_bytes(w);
    // A separate player is used because the test has to destroy it while the fixture's own player
    // must live on.
    smart_ptr<player> other = new (swf::MEMHINT_DEFAULT) player(&m_context);
    smart_ptr<movie_def_impl> kept = other->create_movie("kept.swf");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(other->create_movie("dropped.swf"), nullptr);
    EXPECT_EQ(other->get_library_size(), 2);

    char expected[128];
    // The count is 2: one reference from the library and one from "kept". The text is built with
    // the same %p conversion because the look of a printed pointer differs between platforms.
    std::snprintf(expected, sizeof(expected),
                  "memory leaks is found out: on exit movie_definition_sub ref_count > 1\n"
                  "this = 0x%p, ref_count = %d\n",
                  static_cast<void*>(kept.get_ptr()), 2);
    // The report goes to standard output and not to the captured log, so the capture has to
    // surround the release of the player.
    testing::internal::CaptureStdout();
    other = nullptr;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    // The library let go of its reference only: the holder's definition lives on.
    EXPECT_EQ(kept->get_ref_count(), 1);
}

// Standard member numbers, property numbers and the method maps this player fills.
TEST_F(PlayerMoviesTest, StandardNamesPropertiesAndMethodMaps)
{
    // Names are looked up without regard to case, as "_x" and "_X" show, and unknown names give
    // -1.
    const struct
    {
        const char* name;
        int number;
    } members[] = {{"_x", 0},          {"_X", 0},     {"_xmouse", 19},
                   {"@@ mystery", -1}, {"Stage", 39}, {"concatenatedColorTransform", 45},
                   {"notStandard", -1}};
    for (const auto& m : members)
    {
        EXPECT_EQ(flashrt::get_standard_member(rt_stringi(m.name)), m.number) << m.name;
    }

    smart_ptr<as_object> o = make_object();
    // Property numbers are a different numbering from the member numbers above: "@@ mystery" has
    // no standard member number, yet property 19 reads exactly this member.
    o->set_member(rt_stringi("@@ mystery"), as_value(7));
    EXPECT_EQ(flashrt::get_property(o.get_ptr(), 19).to_number(), 7);
    const struct
    {
        // The Flash property numbers run from 0 to 21, so 22 is the first one past the end and -1
        // lies just before the start.
        int number;
        const char* line;
    } bad[] = {{22, "error: invalid property query, property number 22\n"},
               {-1, "error: invalid property query, property number -1\n"}};
    for (const auto& b : bad)
    {
        script_test::log_capture::lines().clear();
        EXPECT_TRUE(flashrt::get_property(o.get_ptr(), b.number).is_undefined());
        EXPECT_EQ(log(), std::vector<std::string>{b.line});
    }
    script_test::log_capture::lines().clear();
    flashrt::set_property(o.get_ptr(), 22, as_value(1));
    EXPECT_EQ(log(), std::vector<std::string>{"error: invalid set_property, property number 22\n"});

    // The names vary in case on purpose, since lookup must ignore it. Each kind has its own map:
    // "Call" is found for functions but "call" is not found for text fields.
    const struct
    {
        flashrt::builtin_object kind;
        const char* name;
        flashrt::as_c_function_ptr native; // null: the map must not hold the name
    } methods[] = {
        {flashrt::BUILTIN_OBJECT_METHOD, "addProperty", &flashrt::as_object_addproperty},
        {flashrt::BUILTIN_OBJECT_METHOD, "registerClass", &flashrt::as_object_registerclass},
        {flashrt::BUILTIN_OBJECT_METHOD, "HASOWNPROPERTY", &flashrt::as_object_hasownproperty},
        {flashrt::BUILTIN_OBJECT_METHOD, "WATCH", &flashrt::as_object_watch},
        {flashrt::BUILTIN_OBJECT_METHOD, "unwatch", &flashrt::as_object_unwatch},
        {flashrt::BUILTIN_OBJECT_METHOD, "addEventListener", &flashrt::as_object_add_event_listener},
        {flashrt::BUILTIN_OBJECT_METHOD, "toString", nullptr},
        {flashrt::BUILTIN_FUNCTION_METHOD, "Call", &flashrt::as_s_function_call},
        {flashrt::BUILTIN_TEXTFIELD_METHOD, "setTextFormat", &flashrt::set_textformat},
        {flashrt::BUILTIN_TEXTFIELD_METHOD, "getTextFormat", &flashrt::get_textformat},
        {flashrt::BUILTIN_TEXTFIELD_METHOD, "call", nullptr},
    };
    for (const auto& m : methods)
    {
        SCOPED_TRACE(m.name);
        // Starts with a recognisable number, so a failed lookup that still wrote to the output
        // would show.
        as_value v(42);
        const bool found = flashrt::get_builtin(m.kind, rt_stringi(m.name), &v);
        ASSERT_EQ(found, m.native != nullptr);
        if (!found)
        {
            EXPECT_EQ(v.to_number(), 42); // left unchanged
            continue;
        }
        ASSERT_TRUE(v.to_object() != nullptr && v.to_object()->is(flashrt::AS_C_FUNCTION));
        EXPECT_EQ(static_cast<flashrt::as_c_function*>(v.to_object())->m_func, m.native);
        // Every object of every player shares the one function object.
        as_value again;
        flashrt::get_builtin(m.kind, rt_stringi(m.name), &again);
        EXPECT_EQ(again.to_object(), v.to_object());
    }
    // The maps belong to the process and not to a player. After clearing, every lookup must fail,
    // and a null output pointer is enough for such a query.
    flashrt::clear_standard_method_map();
    for (const auto& m : methods)
    {
        EXPECT_FALSE(flashrt::get_builtin(m.kind, rt_stringi(m.name), nullptr)) << m.name;
    }
    // Fills the maps again, because later tests in the same process depend on them.
    flashrt::standard_method_map_init();
}

// Leaves two notes per call, the text of the first argument and whether it arrived as a property
// object or a plain value. ObjectNatives relies on this pair.
void record_setter(const fn_call& fn)
{
    movie_test::notes().push_back(fn.m_nargs > 0 ? fn.arg(0).to_string() : "");
    movie_test::notes().push_back(fn.m_nargs > 0 && fn.arg(0).is_property() ? "property" : "value");
}

// The constant 7 makes it visible that a read went through this getter and not to a stored value.
void answer_seven(const fn_call& fn)
{
    fn.m_result->set_double(7);
}

// Calls the object natives directly with good and bad arguments. The rows work on one object and
// build on each other, so their order matters: "unwatch" succeeds only after the "watch" row, and
// repeating it fails.
TEST_F(PlayerMoviesTest, ObjectNatives)
{
    smart_ptr<as_object> proto = make_object();
    proto->set_member(rt_stringi("inherited"), as_value(1));
    smart_ptr<as_object> o = make_object();
    // "inherited" is reachable only through the prototype, which lets the hasOwnProperty row tell
    // own members from inherited ones.
    o->set_proto(proto.get_ptr());
    o->set_member(rt_stringi("Own"), as_value(1));
    smart_ptr<flashrt::as_c_function> getter = make_native(&answer_seven);
    smart_ptr<flashrt::as_c_function> setter = make_native(&record_setter);
    const as_value g(getter.get_ptr());
    const as_value s(setter.get_ptr());

    const struct
    {
        const char* what;
        flashrt::as_c_function_ptr native;
        bool with_this;
        std::vector<as_value> args;
        as_value expected;
    } cases[] = {
        {"addProperty with two arguments",
         &flashrt::as_object_addproperty,
         true,
         {as_value("p"), g},
         as_value(false)},
        {"addProperty", &flashrt::as_object_addproperty, true, {as_value("p"), g, s}, as_value(true)},
        {"addProperty without getter",
         &flashrt::as_object_addproperty,
         true,
         {as_value("q"), as_value(1), s},
         as_value(true)},
        {"addProperty without this",
         &flashrt::as_object_addproperty,
         false,
         {as_value("r"), g, s},
         as_value(false)},
        {"hasOwnProperty, own, other case",
         &flashrt::as_object_hasownproperty,
         true,
         {as_value("OWN")},
         as_value(true)},
        {"hasOwnProperty, prototype only",
         &flashrt::as_object_hasownproperty,
         true,
         {as_value("inherited")},
         as_value(false)},
        {"hasOwnProperty, two arguments",
         &flashrt::as_object_hasownproperty,
         true,
         {as_value("own"), as_value(1)},
         as_value(false)},
        {"hasOwnProperty without this",
         &flashrt::as_object_hasownproperty,
         false,
         {as_value("own")},
         as_value(false)},
        {"watch, callback not a function",
         &flashrt::as_object_watch,
         true,
         {as_value("own"), as_value(3)},
         as_value(false)},
        {"watch, one argument", &flashrt::as_object_watch, true, {as_value("own")}, as_value(false)},
        {"watch", &flashrt::as_object_watch, true, {as_value("w"), s, as_value("data")}, as_value(true)},
        {"watch without this", &flashrt::as_object_watch, false, {as_value("w"), s}, as_value(false)},
        {"unwatch", &flashrt::as_object_unwatch, true, {as_value("W")}, as_value(true)},
        {"unwatch again", &flashrt::as_object_unwatch, true, {as_value("w")}, as_value(false)},
        {"unwatch without this", &flashrt::as_object_unwatch, false, {as_value("w")}, as_value(false)},
        {"registerClass without a target",
         &flashrt::as_object_registerclass,
         true,
         {as_value("sym"), g},
         as_value(false)},
        {"addEventListener", &flashrt::as_object_add_event_listener, true, {as_value("x"), g}, as_value()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const as_value result = call(c.native, c.with_this ? o.get_ptr() : nullptr, c.args);
        // The type is compared as well as the truth value, because undefined and false both
        // convert to false. This is what distinguishes the addEventListener row from a refused
        // call.
        EXPECT_EQ(result.get_type(), c.expected.get_type());
        EXPECT_EQ(result.to_bool(), c.expected.to_bool());
    }

    // Only the successful calls changed the object.
    EXPECT_FALSE(o->get_member(rt_stringi("r"), nullptr));
    // The read runs the getter installed by the "addProperty" row.
    EXPECT_EQ(member(o.get_ptr(), "p").to_number(), 7);
    as_value read_q;
    read_q = member(o.get_ptr(), "q"); // no getter: reading leaves the value undefined
    EXPECT_TRUE(read_q.is_undefined());
    movie_test::notes().clear();
    // The "watch" row registered the recording setter as callback for "w" and the "unwatch" row
    // removed it, so this store must leave no note.
    o->set_member(rt_stringi("w"), as_value(5)); // unwatched: no callback
    EXPECT_TRUE(movie_test::notes().empty());

    // A second addProperty on "p" hands the new property to the existing setter.
    EXPECT_TRUE(call(&flashrt::as_object_addproperty, o.get_ptr(), {as_value("p"), s, s}).to_bool());
    // One setter call leaves two notes, so 2 means the existing setter ran once. The old property
    // stays in place, and its getter still answers 7 below.
    EXPECT_EQ(movie_test::notes().size(), 2u);
    EXPECT_EQ(member(o.get_ptr(), "p").to_number(), 7);

    // Properties are not enumerated.
    as_environment env(get_player());
    o->enumerate(&env);
    std::vector<std::string> names;
    // The top index is that of the last entry and not a count, so the loop includes it. An empty
    // stack has no index from 0 upwards and the loop does not run.
    for (int i = 0; i <= env.get_top_index(); ++i)
    {
        names.push_back(text_of(env.bottom(i)));
    }
    std::sort(names.begin(), names.end());
    // "Own" keeps the case it was stored with, and "w" is the plain member set after unwatching.
    // The properties "p" and "q" do not appear.
    EXPECT_EQ(names, (std::vector<std::string>{"Own", "w"}));
}

// Symbol names are resolved through the movie of the environment's target. ObjectNatives shows the
// call failing without one.
TEST_F(PlayerMoviesTest, RegisterClassFindsTheExportThroughTheTarget)
{
    SwfWriter w;
    write_empty_sprite(w, 3);
    testsupport::writeExportAssets(w, {{3, "sym"}});
    testsupport::writeShowFrame(w);
    memory_files::files()["reg.swf"] = movie_bytes(w);
    smart_ptr<root> r = get_player()->load_file("reg.swf");
    ASSERT_NE(r, nullptr);
    character* movie = r->get_root_movie();
    smart_ptr<flashrt::as_c_function> ctor = make_native(&answer_seven);
    smart_ptr<as_object> o = make_object();

    EXPECT_FALSE(call(&flashrt::as_object_registerclass, o.get_ptr(),
                      {as_value("nothing"), as_value(ctor.get_ptr())}, movie)
                     .to_bool());
    EXPECT_EQ(log(), std::vector<std::string>{"can't find exported resource 'nothing'\n"});
    // The symbol exists here, but the number 3 is no function and cannot serve as a class, so the
    // call is refused.
    EXPECT_FALSE(call(&flashrt::as_object_registerclass, o.get_ptr(), {as_value("sym"), as_value(3)}, movie)
                     .to_bool());
    EXPECT_TRUE(call(&flashrt::as_object_registerclass, o.get_ptr(),
                     {as_value("sym"), as_value(ctor.get_ptr())}, movie)
                    .to_bool());
}

// The library keeps one definition per path and compares paths without case, so four requests lead
// to only two opens.
TEST_F(PlayerMoviesTest, CreateMovieReadsEachPathOnceWithoutRegardToCase)
{
    SwfWriter w;
    testsupport::writeShowFrame(w);
    memory_files::files()["Dir/A.swf"] = movie_bytes(w);
    memory_files::files()["notaswf.swf"] = {'h', 'e', 'l', 'l', 'o'};
    movie_def_impl* a = get_player()->create_movie("Dir/A.swf");
    ASSERT_NE(a, nullptr);
    // The in-memory files know only the exact spelling, so the same pointer here proves that the
    // library answered without asking the opener.
    EXPECT_EQ(get_player()->create_movie("DIR/a.SWF"), a);
    // A file that is not a movie gives an empty definition, kept like any other.
    movie_def_impl* empty = get_player()->create_movie("notaswf.swf");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->get_frame_count(), 0);
    EXPECT_EQ(get_player()->create_movie("NotASwf.swf"), empty);
    EXPECT_EQ(memory_files::opened(), (std::vector<std::string>{"Dir/A.swf", "notaswf.swf"}));
}

// Each way of failing has its own log line, and none leaves an entry in the library that a later
// request would find.
TEST_F(PlayerMoviesTest, CreateMovieFailuresLogAndChangeNothing)
{
    const struct
    {
        bool opener;
        const char* path;
        const char* line;
    } cases[] = {
        {false, "a.swf",
         "error: no file opener function; can't create movie.\tSee "
         "flashrt::register_file_opener_callback\n"},
        {true, "missing.swf", "failed to open 'missing.swf'; can't create movie.\n"},
        {true, "unreadable.swf", "error: file opener can't open 'unreadable.swf'\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        script_test::log_capture::lines().clear();
        // The first row runs with no opener at all. The last row installs one again, and the
        // load_file check after the loop relies on that.
        flashrt::register_file_opener_callback(c.opener ? &memory_files::open : nullptr);
        EXPECT_EQ(get_player()->create_movie(c.path), nullptr);
        EXPECT_EQ(log(), std::vector<std::string>{c.line});
        EXPECT_EQ(get_player()->get_library_size(), 0);
    }

    // load_file adds its own message on standard error, apart from the log that create_movie
    // writes to.
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_player()->load_file("missing.swf"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: can't create a movie from 'missing.swf'\n");
}

// An import tries the url as written and then the working directory followed by the url. Here only
// "assets/lib.swf" exists, so the first attempt fails and the second succeeds.
TEST_F(PlayerMoviesTest, ImportAssetsTriesTheWorkingDirectorySecond)
{
    SwfWriter lib;
    write_empty_sprite(lib, 3);
    testsupport::writeExportAssets(lib, {{3, "sym"}});
    testsupport::writeShowFrame(lib);
    memory_files::files()["assets/lib.swf"] = movie_bytes(lib);
    SwfWriter main;
    // The second symbol is not exported by the library. It must leave its id 8 undefined without
    // spoiling the import of id 7.
    testsupport::writeImportAssets(main, "lib.swf", {{7, "sym"}, {8, "absent"}});
    movie_test::place(main, 7, 1, "imported");
    testsupport::writeShowFrame(main);
    memory_files::files()["main.swf"] = movie_bytes(main);

    get_player()->set_workdir("assets/");
    movie_def_impl* def = get_player()->create_movie("main.swf");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(memory_files::opened(), (std::vector<std::string>{"main.swf", "lib.swf", "assets/lib.swf"}));
    // The source is filed under the path that worked, so asking for it by that path finds the very
    // definition the import used.
    movie_def_impl* source = get_player()->create_movie("assets/lib.swf");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(def->get_character_def(7), nullptr);
    // Importing shares the exporter's character definition: both movies answer the same pointer.
    EXPECT_EQ(def->get_character_def(7), source->get_exported_resource(rt_string("sym")));
    EXPECT_EQ(def->get_character_def(8), nullptr);
    // The place tag refers to id 7, so the named clip exists only if the imported definition was
    // available for it.
    smart_ptr<root> r = def->create_instance();
    EXPECT_NE(member(r->get_root_movie(), "imported").to_object(), nullptr);

    // Without a working directory there is no second attempt.
    smart_ptr<player> other = new (swf::MEMHINT_DEFAULT) player(&m_context);
    // This player starts with an empty library and no working directory, so the import is tried
    // afresh and reported once.
    script_test::log_capture::lines().clear();
    movie_def_impl* alone = other->create_movie("main.swf");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->get_character_def(7), nullptr);
    EXPECT_EQ(count_logged("can't import movie from url lib.swf\n"), 1);
}

TEST_F(PlayerMoviesTest, ImportAssetsTakesSourcesInsideTheDataFolderOnly)
{
    // The data folder is the current folder. From a movie in "menus/", "../common/lib.swf" joined
    // to the working directory climbs out of the movie's folder but stays inside: it is imported.
    // Paths that leave the data folder are never opened.
    SwfWriter lib;
    // The exporting library is the same for all three paths below, so a wrongly opened file would
    // import successfully and be noticed.
    write_empty_sprite(lib, 3);
    testsupport::writeExportAssets(lib, {{3, "sym"}});
    testsupport::writeShowFrame(lib);
    // The keys keep their ".." parts because the opener is expected to get the joined path as it
    // stands, without simplification.
    memory_files::files()["menus/../common/lib.swf"] = movie_bytes(lib);
    memory_files::files()["../../lib.swf"] = movie_bytes(lib);
    memory_files::files()["menus/../../lib.swf"] = movie_bytes(lib);
    // "opened" is the full list of expected opens. "refused" holds lines that must each appear
    // once.
    const struct
    {
        const char* url;
        std::vector<std::string> opened;
        std::vector<std::string> refused;
        bool imported;
    } cases[] = {
        // The url alone climbs out of the data folder, so only the second attempt opens a file.
        {"../common/lib.swf", {"main.swf", "menus/../common/lib.swf"}, {}, true},
        // Both attempts leave it: the second is reported, and the import fails.
        {"../../lib.swf",
         {"main.swf"},
         {"import: refusing 'menus/../../lib.swf', which lies outside the data folder\n",
          "can't import movie from url ../../lib.swf\n"},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Each row needs its own player: a used library would answer "main.swf" from memory and
        // never look at the new import.
        smart_ptr<player> fresh = new (swf::MEMHINT_DEFAULT) player(&m_context);
        fresh->set_workdir("menus/");
        SwfWriter main;
        testsupport::writeImportAssets(main, c.url, {{7, "sym"}});
        testsupport::writeShowFrame(main);
        memory_files::files()["main.swf"] = movie_bytes(main);
        memory_files::opened().clear();
        script_test::log_capture::lines().clear();
        movie_def_impl* def = fresh->create_movie("main.swf");
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(memory_files::opened(), c.opened);
        for (const std::string& line : c.refused)
        {
            EXPECT_EQ(count_logged(line), 1) << line;
        }
        EXPECT_EQ(def->get_character_def(7) != nullptr, c.imported);
    }
}

// The import asks for "AVATAR" while the source exports "avatar", which separates the name used
// for finding from the name the bitmap reports.
TEST_F(PlayerMoviesTest, AnImportedBitmapAnswersToTheNameItsSourceExportsItUnder)
{
    SwfWriter lib;
    // Tag 36 is DefineBitsLossless2 and format 5 holds 32-bit pixels, so the four bytes are the
    // single pixel of a 1 × 1 image.
    testsupport::writeDefineBitsLossless(lib, 36, 3, 5, 1, 1, 0, {255, 1, 2, 3});
    testsupport::writeExportAssets(lib, {{3, "avatar"}});
    testsupport::writeShowFrame(lib);
    memory_files::files()["lib.swf"] = movie_bytes(lib);
    SwfWriter main;
    // Symbols are found without regard to case; the name stays the exporter's.
    testsupport::writeImportAssets(main, "lib.swf", {{7, "AVATAR"}});
    testsupport::writeShowFrame(main);
    memory_files::files()["main.swf"] = movie_bytes(main);

    movie_def_impl* def = get_player()->create_movie("main.swf");
    ASSERT_NE(def, nullptr);
    flashrt::character_def* imported = def->get_character_def(7);
    ASSERT_NE(imported, nullptr);
    // Checked before the cast below, which trusts the type.
    ASSERT_TRUE(imported->is(flashrt::AS_BITMAP_CHARACTER));
    flashrt::bitmap_info* bi = static_cast<flashrt::bitmap_character_def*>(imported)->get_bitmap_info();
    ASSERT_NE(bi, nullptr);
    EXPECT_STREQ(bi->get_name().c_str(), "avatar");
}

TEST_F(PlayerMoviesTest, AMovieImportingItselfIsNotReadAgainWithoutEnd)
{
    SwfWriter a;
    testsupport::writeImportAssets(a, "b.swf", {{1, "x"}});
    SwfWriter b;
    testsupport::writeImportAssets(b, "a.swf", {{1, "x"}});
    memory_files::files()["a.swf"] = movie_bytes(a);
    memory_files::files()["b.swf"] = movie_bytes(b);
    EXPECT_NE(get_player()->create_movie("a.swf"), nullptr);
    EXPECT_EQ(memory_files::opened(), (std::vector<std::string>{"a.swf", "b.swf"}));
    EXPECT_EQ(count_logged("error: 'a.swf' is still being read; can't create movie.\n"), 1);
    EXPECT_EQ(count_logged("can't import movie from url a.swf\n"), 1);
}

// Covers loading a movie or image into an existing clip from script. The helper builds a movie
// that makes the request, notes the clip "c" before the request runs, and advances one frame to
// run it. Each test has to install its files or texture callbacks before calling the helper,
// because the load happens inside it.
class LoadIntoClipTest : public PlayerMoviesTest
{
protected:
    /// A movie with the empty clip "c" at depth 1 whose first frame runs a load request into "c".
    smart_ptr<root> movie_loading(const std::string& url)
    {
        SwfWriter w;
        write_empty_sprite(w, 1);
        // The name "c" is what the load request uses as its target and what clip() looks up
        // afterwards.
        movie_test::place(w, 1, 1, "c");
        ActionAssembler a;
        a.getUrl(url, "c").end();
        testsupport::writeDoAction(w, a.bytes());
        testsupport::writeShowFrame(w);
        memory_files::files()["dir/main.swf"] = movie_bytes(w);
        // A relative url is joined to this folder, so "other.swf" is looked for as
        // "dir/other.swf".
        get_player()->set_workdir("dir/");
        smart_ptr<root> r = get_player()->load_file("dir/main.swf");
        // Noted before the advance, since that is when the clip may be replaced.
        m_old = member(r->get_root_movie(), "c").to_object();
        m_old_depth = m_old.get_ptr() != nullptr ? static_cast<character*>(m_old.get_ptr())->get_depth() : -1;
        r->advance(1.0f / 30.0f, false);
        return r;
    }
    // Looks the name up anew each time, because the object behind "c" changes when a load
    // succeeds.
    character* clip(root* r) { return static_cast<character*>(member(r->get_root_movie(), "c").to_object()); }

    // Weak, so the test does not keep the replaced clip alive. It reads null once that clip is
    // gone, so the depth is saved separately.
    weak_ptr<as_object> m_old;
    int m_old_depth = -1;
};

// The loaded movie becomes a new sprite instance under the old name and at the old depth.
TEST_F(LoadIntoClipTest, ARelativeMovieReplacesTheClip)
{
    SwfWriter other;
    testsupport::writeShowFrame(other);
    memory_files::files()["dir/other.swf"] = movie_bytes(other);
    smart_ptr<root> r = movie_loading("other.swf");
    character* now = clip(r.get_ptr());
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, m_old.get_ptr());
    ASSERT_TRUE(now->is(flashrt::AS_SPRITE));
    // The library answers this request from memory, so it adds no entry to the list of opened
    // files checked below.
    EXPECT_EQ(static_cast<flashrt::sprite_instance*>(now)->get_definition(),
              get_player()->create_movie("dir/other.swf"));
    EXPECT_EQ(now->get_depth(), m_old_depth); // placed where "c" was
    EXPECT_EQ(memory_files::opened(), (std::vector<std::string>{"dir/main.swf", "dir/other.swf"}));
}

TEST_F(LoadIntoClipTest, AnImageFromTheHostTextureLoaderReplacesTheClip)
{
    // Must be registered before movie_loading(), which already runs the request.
    flashrt::register_texture_loader_callback(&host_texture_loader);
    smart_ptr<root> r = movie_loading("pic.png");
    character* now = clip(r.get_ptr());
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->is(flashrt::AS_GENERIC_CHARACTER));
    // Drawing makes the render handler record the bitmap, which gives access to its texture and
    // its corner coordinates.
    r->display();
    const auto& bitmaps = m_handler.handler.bitmaps;
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(static_cast<render_test::recorded_bitmap*>(bitmaps[0].bi)->m_texture, fake_texture());
    // Coordinates are in twips: the reported 8 × 4 pixels become 160 × 80.
    EXPECT_EQ(bitmaps[0].coords.m_x_max, 8 * 20);
    EXPECT_EQ(bitmaps[0].coords.m_y_max, 4 * 20);
    // The image path is joined to the working directory as well, and the file opener is not asked
    // for it.
    EXPECT_EQ(memory_files::opened(), (std::vector<std::string>{"dir/main.swf", "texture:dir/pic.png"}));
}

// With no host loader registered, the request goes on to the engine callback, which also receives
// a driver pointer.
TEST_F(LoadIntoClipTest, WithoutAHostLoaderTheEngineTexturesServeTheImage)
{
    int driver = 0;
    // The player takes the driver from this slot of the context. It is set to a local variable
    // whose address the test can recognise.
    m_context.m_host_word[1] = &driver;
    flashrt::register_engine_texture_callback(&engine_textures);
    smart_ptr<root> r = movie_loading("pic.png");
    // Emptied again because the local goes out of scope at the end of the test, while the context
    // is still there for the fixture's teardown.
    m_context.m_host_word[1] = nullptr;
    EXPECT_EQ(s_driver_seen, &driver);
    character* now = clip(r.get_ptr());
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->is(flashrt::AS_GENERIC_CHARACTER));
    flashrt::rect bound;
    now->get_bound(&bound);
    // The 2 × 3 pixels from engine_textures appear as 40 × 60 twips.
    EXPECT_EQ(bound.m_x_max, 2 * 20);
    EXPECT_EQ(bound.m_y_max, 3 * 20);
}

// No texture callback is registered here, so the image cannot be loaded. The failed request must
// leave the original clip in its place.
TEST_F(LoadIntoClipTest, WithoutATextureTheClipStays)
{
    smart_ptr<root> r = movie_loading("pic.png");
    EXPECT_EQ(clip(r.get_ptr()), m_old.get_ptr());
}

// Sprite instances no longer needed go into a pool and are handed out again, newest first. The
// test keeps raw pointers so it can see which object comes back.
TEST_F(PlayerMoviesTest, PoolsAreLastInFirstOutAndPutInstancesBackOnTheHeap)
{
    SwfWriter w;
    testsupport::writeShowFrame(w);
    memory_files::files()["p.swf"] = movie_bytes(w);
    movie_def_impl* def = get_player()->create_movie("p.swf");
    smart_ptr<root> r = def->create_instance();
    player* p = get_player();

    flashrt::sprite_instance* first = p->create_sprite_instance(def, r.get_ptr(), nullptr, 1);
    flashrt::sprite_instance* second = p->create_sprite_instance(def, r.get_ptr(), nullptr, 2);
    // Returning an instance to the pool must cut outside links to it, although the object itself
    // is not destroyed.
    weak_ptr<flashrt::sprite_instance> first_link = first;
    smart_ptr<as_object> member_value = make_object();
    first->set_member(rt_stringi("m"), as_value(member_value.get_ptr()));
    p->notify_unused_instance(first);
    p->notify_unused_instance(second);
    EXPECT_EQ(p->get_sprite_pool_size(), 2);
    // Weak links to a pooled instance read dead; it keeps no members.
    EXPECT_EQ(first_link.get_ptr(), nullptr);
    // A member left behind would show up on the next user of the instance.
    EXPECT_EQ(first->get_members(), nullptr);

    // "second" was returned last and is therefore reused first, which leaves "first" alone in the
    // pool.
    EXPECT_EQ(p->create_sprite_instance(def, r.get_ptr(), nullptr, 3), second);
    EXPECT_EQ(p->get_sprite_pool_size(), 1);

    // A collection takes the unreachable pooled clip off the heap; reuse puts it back, stamped.
    collect();
    EXPECT_FALSE(first->is_in_heap());
    // The last instance comes back with the new id 4. The mark of the current pass is checked
    // because a reused object has to look freshly made to the collector.
    flashrt::sprite_instance* again = p->create_sprite_instance(def, r.get_ptr(), nullptr, 4);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->is_in_heap());
    EXPECT_EQ(again->get_gc_mark(), p->get_gc_pass());
    EXPECT_EQ(again->get_id(), 4);
}

// Collection: unreachable cycles go; what the global object, the root clip and the root's frame
// listeners reach (including what they keep outside their members) stays.
TEST_F(PlayerMoviesTest, CollectionAtTheRootsAdvance)
{
    SwfWriter w;
    testsupport::writeShowFrame(w);
    // The header declares two frames for this movie, while the tag list contains a single
    // ShowFrame.
    memory_files::files()["gc.swf"] = movie_bytes(w, 2);
    smart_ptr<root> r = get_player()->load_file("gc.swf");
    player* p = get_player();
    // Builds two objects that refer to each other and points "watch" at one of them. When the
    // local pointers go, each half is still referenced by the other, so reference counting alone
    // can never free the pair.
    auto cycle = [p](weak_ptr<as_object>* watch)
    {
        smart_ptr<as_object> a = new (swf::MEMHINT_DEFAULT) counted(p);
        smart_ptr<as_object> b = new (swf::MEMHINT_DEFAULT) counted(p);
        a->set_member(rt_stringi("b"), as_value(b.get_ptr()));
        b->set_member(rt_stringi("a"), as_value(a.get_ptr()));
        *watch = a.get_ptr();
        return a;
    };
    weak_ptr<as_object> lost, from_global, from_clip, from_listener, from_kept;
    // The returned pointer is dropped at once, which leaves this pair with no link from outside.
    cycle(&lost);
    p->get_global()->set_member(rt_stringi("g"), as_value(cycle(&from_global).get_ptr()));
    r->get_root_movie()->set_member(rt_stringi("k"), as_value(cycle(&from_clip).get_ptr()));
    smart_ptr<as_object> listening = cycle(&from_listener);
    r->get_advance_listeners().add(listening.get_ptr());
    smart_ptr<keeper> timer_like = new (swf::MEMHINT_DEFAULT) keeper(p);
    // This pair hangs on the keeper's private value only. It survives just if the collector asks
    // the keeper through collect_alive_refs.
    timer_like->m_kept = as_value(cycle(&from_kept).get_ptr());
    r->get_advance_listeners().add(timer_like.get_ptr());

    r->advance(1.0f / 30.0f, false); // a new root collects on its first frame
    EXPECT_EQ(lost.get_ptr(), nullptr);
    // Both halves of the lost pair are gone, and nothing else of this type was destroyed.
    EXPECT_EQ(counted::destroyed(), 2);
    for (weak_ptr<as_object>* kept : {&from_global, &from_clip, &from_listener, &from_kept})
    {
        ASSERT_NE(kept->get_ptr(), nullptr);
        // The cycle is whole: the partner still points back.
        as_object* partner = member(kept->get_ptr(), "b").to_object();
        // A pair that was cut apart by mistake would still have a living first object, so the link
        // there and back is followed as well.
        ASSERT_NE(partner, nullptr);
        EXPECT_EQ(member(partner, "a").to_object(), kept->get_ptr());
    }
    EXPECT_EQ(counted::destroyed(), 2);
}

// Runs a collection and clears the library on a player that never loaded a movie, so there are no
// roots and no definitions.
TEST_F(PlayerMoviesTest, EmptyPlayerCollectsAndDiesQuietly)
{
    smart_ptr<player> other = new (swf::MEMHINT_DEFAULT) player(&m_context);
    other->set_as_garbage();
    other->clear_garbage();
    other->clear_library();
    // The destructor reports definitions still in use on standard output. With an empty library it
    // must print nothing there, and nothing may reach the log either.
    testing::internal::CaptureStdout();
    other = nullptr;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(log().empty());
}

} // namespace
