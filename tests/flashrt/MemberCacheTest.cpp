// Member reads, stores and method calls that scripts repeat are answered from remembered places;
// each case changes where the member lives between two runs of the same script and checks that
// the second run sees the change.

#include "MovieTestSupport.h"

#include "flashrt/flashrt_environment.h"
#include "flashrt/sprite_instance.h"

#include <functional>
#include <string>
#include <vector>

using flashrt::as_object;
using flashrt::as_value;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using flashrt::sprite_instance;
using testsupport::ActionAssembler;
using testsupport::PushItem;
using testsupport::SwfWriter;

namespace
{

PushItem s(const std::string& text)
{
    return PushItem::str(text);
}

PushItem n(double value)
{
    return PushItem::f64(value);
}

/// A getter that names the object it is bound to by its "tag" member ("unbound" without one).
void tag_getter(const flashrt::fn_call& fn)
{
    *fn.m_result = fn.m_this_ptr != nullptr ? script_test::member(fn.m_this_ptr, "tag") : as_value("unbound");
}

/// A watch callback that stores "watched" whatever value the script stores.
void watcher(const flashrt::fn_call& fn)
{
    *fn.m_result = as_value("watched");
}

void own_depth(const flashrt::fn_call& fn)
{
    *fn.m_result = as_value("own method");
}

class MemberCacheTest : public movie_test::movie_fixture
{
protected:
    MemberCacheTest() : m_env(get_player())
    {
        SwfWriter tags;
        testsupport::writeShowFrame(tags);
        m_def = load(tags);
        m_root = m_def->create_instance();
        m_clip = static_cast<sprite_instance*>(m_root->get_root_movie());
        m_env.set_target(m_clip);
        share("c", as_value(m_clip));
    }
    ~MemberCacheTest() override
    {
        m_env.set_stack_size(0);
        get_player()->get_global()->set_member(rt_stringi("c"), as_value());
    }

    /// Makes `value` reachable from scripts as the global `name`.
    void share(const char* name, const as_value& value)
    {
        get_player()->get_global()->set_member(rt_stringi(name), value);
    }

    /// Runs `program` from its translated instructions, or on the byte loop with `m_on_bytes`
    /// (a run entered with a scope stays on the bytes; the scope ends at once).
    void run(const ActionAssembler& program)
    {
        std::vector<std::uint8_t> code = program.bytes();
        code.push_back(0);
        flashrt::action_buffer buffer;
        buffer.get_buffer().append(code.data(), static_cast<int>(code.size()));
        if (!m_on_bytes)
        {
            buffer.execute(&m_env);
            return;
        }
        flashrt::array<flashrt::with_stack_entry> scopes;
        scopes.push_back(flashrt::with_stack_entry(nullptr, 0));
        buffer.execute(&m_env, 0, buffer.get_length(), nullptr, scopes, false);
    }

    /// `object.name` read by a script.
    as_value read(const char* object, const char* name)
    {
        m_env.set_stack_size(0);
        run(ActionAssembler().push({s(object)}).op(0x1C).push({s(name)}).op(0x4E));
        return m_env.stack_size() == 1 ? m_env.pop() : as_value("stack left wrong");
    }
    std::string read_text(const char* object, const char* name)
    {
        return script_test::text_of(read(object, name));
    }

    /// `object.name = value` stored by a script.
    void store(const char* object, const char* name, const PushItem& value)
    {
        m_env.set_stack_size(0);
        run(ActionAssembler().push({s(object)}).op(0x1C).push({s(name), value}).op(0x4F));
    }

    /// `object.name()` called by a script, as text.
    std::string call(const char* object, const char* name)
    {
        m_env.set_stack_size(0);
        run(ActionAssembler().push({n(0), s(object)}).op(0x1C).push({s(name)}).op(0x52));
        return m_env.stack_size() == 1 ? script_test::text_of(m_env.pop()) : "stack left wrong";
    }

    flashrt::as_environment m_env;
    smart_ptr<flashrt::movie_def_impl> m_def;
    smart_ptr<flashrt::root> m_root;
    sprite_instance* m_clip = nullptr;
    bool m_on_bytes = false;
};

TEST_F(MemberCacheTest, APlainObjectsMembersAreFoundWhereTheyLiveNow)
{
    struct layout_case
    {
        const char* what;
        /// Builds `o` (shared as "o") and whatever else the case needs.
        std::function<void(as_object* o)> build;
        const char* first;
        /// Changes where, or how, o.v is found.
        std::function<void(as_object* o)> change;
        const char* second;
    };
    smart_ptr<as_object> proto = make_object();
    proto->set_member(rt_stringi("v"), as_value("inherited"));
    smart_ptr<as_object> other_proto = make_object();
    other_proto->set_member(rt_stringi("v"), as_value("other prototype"));
    smart_ptr<flashrt::as_c_function> getter = make_native(&tag_getter);
    smart_ptr<flashrt::as_c_function> callback = make_native(&watcher);
    const std::vector<layout_case> cases = {
        {"a value stored by a script is read back",
         [](as_object* o) { o->set_member(rt_stringi("v"), as_value("one")); }, "one",
         [this](as_object*) { store("o", "v", s("two")); }, "two"},
        {"an own member added in front of an inherited one",
         [&](as_object* o) { o->set_proto(proto.get_ptr()); }, "inherited",
         [this](as_object*) { store("o", "v", s("own")); }, "own"},
        {"another prototype", [&](as_object* o) { o->set_proto(proto.get_ptr()); }, "inherited",
         [&](as_object* o) { o->set_proto(other_proto.get_ptr()); }, "other prototype"},
        {"the table rebuilt with more room",
         [](as_object* o)
         {
             o->set_member(rt_stringi("a"), as_value("member a"));
             o->set_member(rt_stringi("v"), as_value("kept"));
         },
         "kept", [](as_object* o) { o->reserve_members(500); }, "kept"},
        {"the member replaced by a getter, bound to the object read",
         [](as_object* o)
         {
             o->set_member(rt_stringi("tag"), as_value("the object"));
             o->set_member(rt_stringi("v"), as_value("plain"));
         },
         "plain",
         [&](as_object* o)
         {
             const smart_ptr<flashrt::as_property> property =
                 new (swf::MEMHINT_DEFAULT) flashrt::as_property(as_value(getter.get_ptr()), as_value());
             o->set_member(rt_stringi("v"), as_value(property.get_ptr(), nullptr));
         },
         "the object"},
        {"a watch set after the member was read",
         [](as_object* o) { o->set_member(rt_stringi("v"), as_value("one")); }, "one",
         [&](as_object* o)
         {
             o->watch(rt_stringi("v"), callback.get_ptr(), as_value());
             store("o", "v", s("two"));
         },
         "watched"},
        {"a read-only member keeps its value",
         [](as_object* o)
         {
             as_value fixed("fixed");
             fixed.set_flags(as_value::READ_ONLY);
             o->set_member(rt_stringi("v"), fixed);
         },
         "fixed", [this](as_object*) { store("o", "v", s("changed")); }, "fixed"},
    };
    for (const layout_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const smart_ptr<as_object> o = make_object();
        share("o", as_value(o.get_ptr()));
        c.build(o.get_ptr());
        // Twice: the first read may fill what the second answers from.
        EXPECT_EQ(read_text("o", "v"), c.first);
        EXPECT_EQ(read_text("o", "v"), c.first);
        c.change(o.get_ptr());
        EXPECT_EQ(read_text("o", "v"), c.second);
        EXPECT_EQ(script_test::text_of(script_test::member(o.get_ptr(), "v")), c.second);
        share("o", as_value());
    }
}

TEST_F(MemberCacheTest, AClipsMembersPropertiesAndMethodsFollowItsChildrenAndTable)
{
    // A member of the clip, then a child of the same name, which comes first.
    store("c", "kid", n(5));
    EXPECT_EQ(read_text("c", "kid"), "5");
    EXPECT_EQ(read_text("c", "kid"), "5");
    m_env.set_stack_size(0);
    run(ActionAssembler()
            .push({n(1), s("kid"), n(2), s("c")})
            .op(0x1C)
            .push({s("createEmptyMovieClip")})
            .op(0x52));
    m_env.set_stack_size(0);
    flashrt::character* kid = m_clip->get_display_list().get_character_by_name(flashrt::rt_string("kid"));
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(read("c", "kid").to_object(), kid);

    // A standard property follows the clip's matrix (20 twips to the pixel).
    store("c", "_x", n(12.5));
    EXPECT_EQ(read_text("c", "_x"), "12.5");
    flashrt::matrix moved = m_clip->get_matrix();
    moved.m_[0][2] = 60.0f;
    m_clip->set_matrix(moved);
    EXPECT_EQ(read_text("c", "_x"), "3");
    store("c", "_x", n(7));
    EXPECT_EQ(read_text("c", "_x"), "7");
    store("c", "_x", s("8.25"));
    EXPECT_EQ(read_text("c", "_x"), "8.25");

    // A built-in method, then a member of the same name, which comes first.
    EXPECT_EQ(call("c", "getDepth"), "-16384");
    EXPECT_EQ(call("c", "getDepth"), "-16384");
    m_clip->set_member(rt_stringi("getDepth"), as_value(make_native(&own_depth).get_ptr()));
    EXPECT_EQ(call("c", "getDepth"), "own method");
}

TEST_F(MemberCacheTest, ANewObjectAtAFreedObjectsAddressFindsOnlyItsOwnMembers)
{
    // Object A inherits v = "inherited" from its prototype; A is destroyed and object B, without
    // prototype or members, is made in the same memory. B.v is undefined.
    smart_ptr<as_object> proto = make_object();
    proto->set_member(rt_stringi("v"), as_value("inherited"));
    alignas(as_object) unsigned char memory[sizeof(as_object)];
    for (const bool on_bytes : {false, true})
    {
        SCOPED_TRACE(on_bytes ? "on the bytes" : "translated");
        m_on_bytes = on_bytes;
        // The test holds one reference of its own, so that nothing frees the memory it owns; the
        // objects stay out of the player's heap, which would hold them too.
        as_object* a = new (memory) as_object(nullptr);
        a->add_ref();
        a->set_proto(proto.get_ptr());
        share("o", as_value(a));
        EXPECT_EQ(read_text("o", "v"), "inherited");
        EXPECT_EQ(read_text("o", "v"), "inherited");
        share("o", as_value());
        ASSERT_EQ(a->get_ref_count(), 1);
        a->~as_object();

        as_object* b = new (memory) as_object(nullptr);
        ASSERT_EQ(static_cast<void*>(b), static_cast<void*>(a));
        b->add_ref();
        share("o", as_value(b));
        EXPECT_EQ(read_text("o", "v"), "undefined");
        share("o", as_value());
        ASSERT_EQ(b->get_ref_count(), 1);
        b->~as_object();
    }
}

TEST_F(MemberCacheTest, AChildRenamedToAMembersNameComesFirst)
{
    // The clip holds the member n = "member" and two children named "twin"; the second one is in
    // no name index (the first holds the name). Renamed "n", it is what c.n reads.
    for (const bool on_bytes : {false, true})
    {
        SCOPED_TRACE(on_bytes ? "on the bytes" : "translated");
        m_on_bytes = on_bytes;
        const int first = on_bytes ? 3 : 1;
        store("c", "n", s("member"));
        for (int depth : {first, first + 1})
        {
            m_env.set_stack_size(0);
            run(ActionAssembler()
                    .push({n(depth), s("twin"), n(2), s("c")})
                    .op(0x1C)
                    .push({s("createEmptyMovieClip")})
                    .op(0x52));
        }
        m_env.set_stack_size(0);
        // Script depths count from -16384.
        flashrt::character* second = m_clip->get_display_list().get_character_at_depth(first + 1 + 16384);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(read_text("c", "n"), "member");
        EXPECT_EQ(read_text("c", "n"), "member");
        second->set_name(flashrt::rt_string("n"));
        EXPECT_EQ(read("c", "n").to_object(), second);
        // Away again for the next loop: the member is found once more.
        second->set_name(flashrt::rt_string("gone"));
        EXPECT_EQ(read_text("c", "n"), "member");
    }
}

} // namespace
