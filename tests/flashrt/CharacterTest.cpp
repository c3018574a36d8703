/*
 * Checks characters and their definitions: transforms, names, standard script properties, target
 * paths, dragging, drawing, hit tests and registered classes. test_def supplies a fixed bound, hot
 * point and class; test_node builds trees that pass transform updates down to the children and
 * mouse and drag queries up to the top node. Tests set state on nodes directly or through script
 * members, then read matrices, which are in twips, while script positions and the mouse are in
 * pixels of 20 twips. Nodes link to children and definitions by raw pointer, so the tests hold
 * these in smart pointers.
 */
#include "RecordingRenderHandler.h"
#include "ScriptTestSupport.h"

#include "flashrt/character.h"
#include "flashrt/character_def.h"
#include "flashrt/generic_character.h"
#include "flashrt/point.h"
#include "flashrt/rect.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using flashrt::as_value;
using flashrt::character;
using flashrt::character_def;
using flashrt::cxform;
using flashrt::effect;
using flashrt::matrix;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using script_test::member;
using script_test::text_of;

namespace
{

/// A definition with a fixed bound that accepts local points within one twip of `m_hot`.
class test_def : public character_def
{
public:
    explicit test_def(flashrt::player* owner, std::vector<std::string>* log = nullptr)
        : character_def(owner), m_log(log)
    {
    }
    void get_bound(flashrt::rect* bound) override { *bound = m_bound; }
    bool point_test_local(float x, float y) override
    {
        return std::fabs(x - m_hot.m_x) < 1.0f && std::fabs(y - m_hot.m_y) < 1.0f;
    }
    void display(character*) override
    {
        if (m_log != nullptr)
        {
            m_log->push_back("def display");
        }
    }
    // Answers null until a test sets m_class, which is the case of a definition with no class of
    // its own.
    flashrt::as_function* instanciate_class(character*) const override { return m_class.get_ptr(); }

    flashrt::rect m_bound;
    flashrt::point m_hot;
    std::vector<std::string>* m_log;
    smart_ptr<flashrt::as_function> m_class;
};

/// A display node that keeps its children up to date like a movie clip and, at the top of a tree,
/// answers the mouse and drag state the way the root does.
class test_node : public character
{
public:
    // A null parent makes a top node and a null name leaves the character unnamed. The parent
    // stores the new node as a raw pointer, so a child must be kept alive for as long as updates
    // may walk its parent's list.
    test_node(flashrt::player* owner, test_node* parent, const char* name, character_def* def = nullptr)
        : character(owner, parent, 1, KIND_SPRITE), m_def(def)
    {
        if (name != nullptr)
        {
            set_name(rt_string(name));
        }
        if (parent != nullptr)
        {
            parent->m_children.push_back(this);
        }
    }

    // The node's own matrix is done first, since a child's world matrix is built on its parent's.
    // The calls then go down the whole subtree, so one call on an ancestor brings the nodes below
    // it up to date.
    void update_world_matrix() override
    {
        character::update_world_matrix();
        for (test_node* child : m_children)
        {
            child->update_world_matrix();
        }
    }
    void update_world_cxform() override
    {
        character::update_world_cxform();
        for (test_node* child : m_children)
        {
            child->update_world_cxform();
        }
    }
    character_def* get_character_def() override { return m_def; }
    character* get_root_movie() override
    {
        return get_parent() != nullptr ? character::get_root_movie() : this;
    }
    // Only the top node's mouse fields count; the position is in pixels, and the top node reports
    // no button as down.
    void get_mouse_state(int* x, int* y, int* buttons) override
    {
        if (get_parent() != nullptr)
        {
            character::get_mouse_state(x, y, buttons);
            return;
        }
        *x = m_mouse_x;
        *y = m_mouse_y;
        *buttons = 0;
    }
    void get_drag_state(drag_state* state) override
    {
        if (get_parent() != nullptr)
        {
            character::get_drag_state(state);
            return;
        }
        *state = m_drag;
    }
    // Hands the state up to the top node, so what a drag step stores, such as the grab offset,
    // lands in the same m_drag that get_drag_state reads.
    void set_drag_state(const drag_state& state) override
    {
        if (get_parent() != nullptr)
        {
            get_parent()->set_drag_state(state);
            return;
        }
        m_drag = state;
    }

    std::vector<test_node*> m_children;
    character_def* m_def;
    int m_mouse_x = 0;
    int m_mouse_y = 0;
    drag_state m_drag;
};

class CharacterTest : public script_test::player_test
{
protected:
    smart_ptr<test_node> node(test_node* parent, const char* name, character_def* def = nullptr)
    {
        return new (swf::MEMHINT_DEFAULT) test_node(get_player(), parent, name, def);
    }
    void set(character* ch, const char* name, const as_value& v) { ch->set_member(rt_stringi(name), v); }
    double number(character* ch, const char* name) { return member(ch, name).to_number(); }
};

// Column 2 holds the offset, x in row 0 and y in row 1, in twips; the default matrix supplies a
// scale of 1.
matrix translation(float x, float y)
{
    matrix m;
    m.m_[0][2] = x;
    m.m_[1][2] = y;
    return m;
}

} // namespace

// A new character points at the shared identity objects and has no block of its own. The first
// change allocates the block and moves only the pointer of the transform that changed.
TEST_F(CharacterTest, TransformsShareTheIdentitiesUntilChanged)
{
    smart_ptr<test_node> ch = node(nullptr, nullptr);
    EXPECT_EQ(ch->get_matrix_pointer(), &matrix::identity);
    EXPECT_EQ(ch->get_cxform_pointer(), &cxform::identity);
    EXPECT_EQ(ch->get_effect_pointer(), &effect::identity);
    EXPECT_EQ(ch->get_custom(), nullptr);

    ch->set_matrix(translation(5, 6));
    ASSERT_NE(ch->get_custom(), nullptr);
    EXPECT_EQ(ch->get_matrix_pointer(), &ch->get_custom()->m_matrix);
    EXPECT_EQ(ch->get_cxform_pointer(), &cxform::identity);
    EXPECT_EQ(ch->get_effect_pointer(), &effect::identity);
    EXPECT_EQ(matrix::identity.m_[0][2], 0.0f);

    // A shared value pointed at stays shared; writing a value of its own goes to the block.
    static const matrix shared = translation(7, 8);
    // Only the address is stored, so the value must live for as long as the character points at
    // it, hence a static.
    ch->point_at_matrix(&shared);
    EXPECT_EQ(ch->get_matrix_pointer(), &shared);
    set(ch.get_ptr(), "_x", 1.0);
    EXPECT_EQ(shared.m_[0][2], 7.0f);
    // Writing _x copies the shared matrix into the block before the change: x becomes 1 pixel = 20
    // twips, and y keeps the shared 8.
    EXPECT_EQ(ch->get_matrix().m_[0][2], 20.0f);
    EXPECT_EQ(ch->get_matrix().m_[1][2], 8.0f);

    const character::custom* block = ch->get_custom();
    ch->set_visible(false);
    ch->set_name(rt_string("named"));
    // Recycling clears what the earlier use left behind: transforms, name and visibility go back
    // to their defaults and the character needs an advance and a new world matrix, but the
    // allocated block is kept for reuse.
    ch->recycle(nullptr, 42);
    EXPECT_EQ(ch->get_matrix_pointer(), &matrix::identity);
    EXPECT_EQ(ch->get_cxform_pointer(), &cxform::identity);
    EXPECT_EQ(ch->get_effect_pointer(), &effect::identity);
    EXPECT_EQ(&ch->get_name(), &character::empty_name());
    EXPECT_EQ(ch->get_custom(), block);
    EXPECT_EQ(ch->get_id(), 42);
    EXPECT_TRUE(ch->get_visible());
    EXPECT_TRUE(ch->get_needs_advance());
    EXPECT_TRUE(ch->is_world_matrix_dirty());
}

TEST_F(CharacterTest, NamesArePermanentByPointerOrCopiedWithTheirHash)
{
    smart_ptr<test_node> ch = node(nullptr, nullptr);
    static const flashrt::permanent_string permanent("kept");
    // A permanent string is held by address and needs no block, so it must outlive its use as the
    // name. An ordinary rt_string, below, is copied, and changing the source afterwards must not
    // reach the name.
    ch->set_name(permanent);
    EXPECT_EQ(&ch->get_name(), &permanent);
    EXPECT_EQ(ch->get_custom(), nullptr);

    rt_string source("button_1");
    ch->set_name(source);
    source = "changed";
    EXPECT_STREQ(ch->get_name().c_str(), "button_1");
    EXPECT_EQ(ch->get_name().get_hashi(), rt_stringi("BUTTON_1").get_hashi());

    set(ch.get_ptr(), "_name", as_value("scripted"));
    EXPECT_EQ(text_of(member(ch.get_ptr(), "_NAME")), "scripted");
}

// Goes through the properties on one character, so later steps start from the matrix the earlier
// ones left. Pixels become twips on writing, e.g. -2.5 x 20 = -50, and _alpha is a percentage
// stored as a factor, 50 as 0.5.
TEST_F(CharacterTest, StandardPropertiesReadAndWriteTheTransforms)
{
    smart_ptr<test_def> def = new (swf::MEMHINT_DEFAULT) test_def(get_player());
    def->m_bound = flashrt::rect(0, 200, 0, 100); // 10 by 5 pixels
    smart_ptr<test_node> ch = node(nullptr, "c", def.get_ptr());
    const double nan = std::numeric_limits<double>::quiet_NaN();

    set(ch.get_ptr(), "_x", 10.0);
    EXPECT_EQ(ch->get_matrix().m_[0][2], 200.0f);
    EXPECT_EQ(number(ch.get_ptr(), "_x"), 10.0);
    set(ch.get_ptr(), "_y", -2.5);
    EXPECT_EQ(ch->get_matrix().m_[1][2], -50.0f);
    set(ch.get_ptr(), "_x", nan);
    // A value with no finite float form is stored as 0: NaN here, and next 1e300, which is far
    // beyond the range of a float.
    EXPECT_EQ(ch->get_matrix().m_[0][2], 0.0f);
    set(ch.get_ptr(), "_y", 1e300);
    EXPECT_EQ(ch->get_matrix().m_[1][2], 0.0f);

    set(ch.get_ptr(), "_alpha", 50.0);
    EXPECT_FLOAT_EQ(ch->get_cxform().m_[3][0], 0.5f);
    EXPECT_FLOAT_EQ(number(ch.get_ptr(), "_alpha"), 50.0);
    EXPECT_TRUE(ch->is_world_cxform_dirty());
    set(ch.get_ptr(), "_alpha", nan);
    EXPECT_EQ(ch->get_cxform().m_[3][0], 0.0f);

    EXPECT_EQ(number(ch.get_ptr(), "_width"), 10.0);
    EXPECT_EQ(number(ch.get_ptr(), "_height"), 5.0);
    for (double ignored : {0.0, -5.0})
    {
        const matrix before = ch->get_matrix();
        // The property is handled, so set_member answers true, but a width of zero or less leaves
        // the scale as it was.
        EXPECT_TRUE(ch->set_member(rt_stringi("_width"), ignored));
        EXPECT_EQ(ch->get_matrix().m_[0][0], before.m_[0][0]);
    }
    set(ch.get_ptr(), "_width", 30.0);
    // The scale is the wanted width over the unscaled one: 30 pixels are 600 twips, and 600 / 200
    // = 3.
    EXPECT_FLOAT_EQ(ch->get_matrix().m_[0][0], 3.0f);
    EXPECT_EQ(number(ch.get_ptr(), "_width"), 30.0);
    set(ch.get_ptr(), "_height", 10.0);
    EXPECT_FLOAT_EQ(ch->get_matrix().m_[1][1], 2.0f);

    set(ch.get_ptr(), "_xscale", 100.0);
    set(ch.get_ptr(), "_yscale", 100.0);
    set(ch.get_ptr(), "_rotation", 90.0);
    // Both scales were set back to 100 first, so the entries are the plain sine and cosine of 90
    // degrees, 1 and 0.
    EXPECT_NEAR(ch->get_matrix().m_[1][0], 1.0f, 1e-6);
    EXPECT_NEAR(ch->get_matrix().m_[0][0], 0.0f, 1e-6);
    EXPECT_NEAR(number(ch.get_ptr(), "_rotation"), 90.0, 1e-4);

    // A mirrored character reads a negative x scale; the y scale is never negative.
    matrix mirrored;
    mirrored.m_[0][0] = -2.0f;
    mirrored.m_[1][1] = 3.0f;
    ch->set_matrix(mirrored);
    EXPECT_FLOAT_EQ(number(ch.get_ptr(), "_xscale"), -200.0);
    EXPECT_FLOAT_EQ(number(ch.get_ptr(), "_yscale"), 300.0);

    set(ch.get_ptr(), "_visible", 0.0);
    EXPECT_FALSE(ch->get_visible());
    EXPECT_FALSE(member(ch.get_ptr(), "_visible").to_bool());
    set(ch.get_ptr(), "_highquality", false);
    EXPECT_TRUE(member(ch.get_ptr(), "_highquality").to_bool());
    EXPECT_FALSE(member(ch.get_ptr(), "_focusrect").to_bool());
    EXPECT_EQ(text_of(member(ch.get_ptr(), "_url")), "flashrt");
    EXPECT_EQ(text_of(member(ch.get_ptr(), "_droptarget")), "/_root");

    // The transform properties never become ordinary members.
    const flashrt::as_object::member_table* members = ch->get_members();
    EXPECT_TRUE(members == nullptr || members->size() == 0);
    // Other standard names are ordinary members.
    set(ch.get_ptr(), "_currentframe", 7.0);
    EXPECT_EQ(number(ch.get_ptr(), "_currentframe"), 7.0);
    as_value missing;
    EXPECT_FALSE(ch->get_member(rt_stringi("_totalframes"), &missing));

    // Without a bound the scale needed for a width is not finite and is stored as 0.
    smart_ptr<test_node> empty = node(nullptr, "e");
    EXPECT_EQ(number(empty.get_ptr(), "_width"), 0.0);
    set(empty.get_ptr(), "_width", 30.0);
    EXPECT_EQ(empty->get_matrix().m_[0][0], 0.0f);
}

// The top node adds no part to a path and is "/" alone; a node without a name appears as "noname".
TEST_F(CharacterTest, TargetPathsJoinNamesBelowTheRoot)
{
    smart_ptr<test_node> top = node(nullptr, "top");
    smart_ptr<test_node> a = node(top.get_ptr(), "a");
    smart_ptr<test_node> b = node(top.get_ptr(), "b");
    smart_ptr<test_node> unnamed = node(b.get_ptr(), nullptr);
    smart_ptr<test_node> deep = node(a.get_ptr(), "deep");
    struct target_case
    {
        character* ch;
        const char* target;
    };
    const target_case cases[] = {{top.get_ptr(), "/"},
                                 {a.get_ptr(), "/a"},
                                 {unnamed.get_ptr(), "/b/noname"},
                                 {deep.get_ptr(), "/a/deep"}};
    for (const target_case& c : cases)
    {
        EXPECT_EQ(text_of(member(c.ch, "_target")), c.target);
    }
}

TEST_F(CharacterTest, ADeadParentReadsAsNoParent)
{
    smart_ptr<test_node> parent = node(nullptr, "p");
    parent->set_matrix(translation(100, 100));
    smart_ptr<test_node> child = new (swf::MEMHINT_DEFAULT) test_node(get_player(), nullptr, "c");
    child->set_parent(parent.get_ptr());
    child->set_matrix(translation(10, 0));
    parent->detach_weak_proxy(); // the parent is gone as far as weak links can tell
    EXPECT_EQ(child->get_parent(), nullptr);
    EXPECT_TRUE(member(child.get_ptr(), "_parent").is_null());
    EXPECT_EQ(text_of(member(child.get_ptr(), "_target")), "/");
    // With the parent dead its offset of 100 is left out, so the world x is the child's own 10 and
    // not 110.
    EXPECT_EQ(child->get_world_matrix().m_[0][2], 10.0f);
    EXPECT_EQ(child->get_world_matrix().m_[1][2], 0.0f);
}

TEST_F(CharacterTest, WorldTransformsFollowTheHighestDirtyAncestor)
{
    smart_ptr<test_node> grand = node(nullptr, "g");
    smart_ptr<test_node> parent = node(grand.get_ptr(), "p");
    smart_ptr<test_node> child = node(parent.get_ptr(), "c");
    parent->set_matrix(translation(10, 20));
    child->set_matrix(translation(1, 2));
    EXPECT_EQ(child->get_world_matrix().m_[0][2], 11.0f);
    EXPECT_FALSE(grand->is_world_matrix_dirty());

    matrix scaled;
    scaled.m_[0][0] = 2.0f;
    scaled.m_[1][1] = 2.0f;
    scaled.m_[0][2] = 100.0f;
    grand->set_matrix(scaled);
    EXPECT_FALSE(child->is_world_matrix_dirty()); // only the moved clip is marked
    // The child itself is not marked, so the read has to look up the tree, find grand dirty and
    // update from there down. The local sum 11 is scaled and then moved: 100 + 2 x 11 = 122, and y
    // is 2 x 22 = 44.
    const matrix& world = child->get_world_matrix();
    EXPECT_EQ(world.m_[0][2], 100.0f + 2.0f * 11.0f);
    EXPECT_EQ(world.m_[1][2], 2.0f * 22.0f);
    EXPECT_EQ(world.m_[0][0], 2.0f);

    cxform half;
    half.m_[3][0] = 0.5f;
    grand->set_cxform(half);
    cxform red;
    // Column 0 is the factor and column 1 the amount added, with red in row 0 and alpha in row 3.
    // The factor 0.5 and the added 10 touch different channels, so each reaches the world
    // transform unchanged.
    red.m_[0][1] = 10.0f;
    child->set_cxform(red);
    const cxform& cw = child->get_world_cxform();
    EXPECT_FLOAT_EQ(cw.m_[3][0], 0.5f);
    EXPECT_FLOAT_EQ(cw.m_[0][1], 10.0f);
}

TEST_F(CharacterTest, DragStepsMoveOnlyTheDraggedCharacter)
{
    smart_ptr<test_node> top = node(nullptr, "top");
    matrix parent_m;
    parent_m.m_[0][0] = 2.0f;
    parent_m.m_[1][1] = 2.0f;
    parent_m.m_[0][2] = 100.0f;
    smart_ptr<test_node> parent = node(top.get_ptr(), "p");
    parent->set_matrix(parent_m);
    smart_ptr<test_node> dragged = node(parent.get_ptr(), "d");
    smart_ptr<test_node> other = node(parent.get_ptr(), "o");
    dragged->set_matrix(translation(2000, 1200)); // origin at (100, 60) pixels

    top->m_drag.m_character = dragged.get_ptr();
    top->m_mouse_x = 105; // grabbed 5 and 3 pixels right of and below the origin
    top->m_mouse_y = 63;
    other->set_needs_advance(false);
    other->do_mouse_drag();
    EXPECT_FALSE(other->get_needs_advance());
    EXPECT_EQ(other->get_matrix_pointer(), &matrix::identity);

    dragged->set_needs_advance(false);
    dragged->do_mouse_drag();
    EXPECT_TRUE(dragged->get_needs_advance());
    EXPECT_TRUE(top->m_drag.m_origin_set);
    // The first step records the grab offset in twips: 105 x 20 - 2000 = 100 and 63 x 20 - 1200 =
    // 60. It is taken against the local matrix, without the parent's scale.
    EXPECT_EQ(top->m_drag.m_origin_offset_x, 100.0f);
    EXPECT_EQ(top->m_drag.m_origin_offset_y, 60.0f);
    top->m_mouse_x = 200;
    top->m_mouse_y = 100;
    dragged->do_mouse_drag();
    // Later steps subtract that offset from the mouse: 200 x 20 - 100 = 3900 and 100 x 20 - 60 =
    // 1940.
    EXPECT_EQ(dragged->get_matrix().m_[0][2], 3900.0f);
    EXPECT_EQ(dragged->get_matrix().m_[1][2], 1940.0f);

    // Lock centre: the mouse mapped into the parent's space.
    top->m_drag.m_lock_center = true;
    top->m_mouse_x = 50;
    top->m_mouse_y = 10;
    dragged->do_mouse_drag();
    // Here the parent's matrix is undone: (50 x 20 - 100) / 2 = 450, and 10 x 20 / 2 = 100.
    EXPECT_EQ(dragged->get_matrix().m_[0][2], 450.0f);
    EXPECT_EQ(dragged->get_matrix().m_[1][2], 100.0f);

    // Bounds in pixels clamp the origin.
    top->m_drag.m_bound = true;
    top->m_drag.m_bound_x0 = 0;
    top->m_drag.m_bound_y0 = 0;
    top->m_drag.m_bound_x1 = 100;
    top->m_drag.m_bound_y1 = 50;
    // The first two positions lie outside on both axes and must be clamped. The third lies inside
    // and has to stay last, since the check after the loop expects the matrix it leaves, with x =
    // 550.
    const int mice[][2] = {{2000, -300}, {-300, 900}, {60, 20}};
    for (const auto& mouse : mice)
    {
        top->m_mouse_x = mouse[0];
        top->m_mouse_y = mouse[1];
        dragged->do_mouse_drag();
        const matrix& m = dragged->get_matrix();
        EXPECT_GE(m.m_[0][2], 0.0f);
        EXPECT_LE(m.m_[0][2], 2000.0f);
        EXPECT_GE(m.m_[1][2], 0.0f);
        EXPECT_LE(m.m_[1][2], 1000.0f);
    }
    EXPECT_EQ(dragged->get_matrix().m_[0][2], (60 * 20 - 100) / 2.0f);
}

// The mouse goes to twips, through the inverse of the world matrix and back to pixels: y is 40 x
// 20 / 4 = 200 twips, or 10 pixels.
TEST_F(CharacterTest, MousePropertiesAreLocalPixels)
{
    smart_ptr<test_node> top = node(nullptr, "top");
    smart_ptr<test_node> child = node(top.get_ptr(), "c");
    matrix m;
    m.m_[0][0] = 2.0f;
    m.m_[1][1] = 4.0f;
    m.m_[0][2] = 200.0f;
    child->set_matrix(m);
    top->m_mouse_x = 30;
    top->m_mouse_y = 40;
    EXPECT_FLOAT_EQ(number(child.get_ptr(), "_xmouse"), (600.0 - 200.0) / 2.0 * 0.05);
    EXPECT_FLOAT_EQ(number(child.get_ptr(), "_ymouse"), 10.0);
}

namespace
{

// Lets the plain callback function reach the running test's log. It must be set before a display
// that runs the callback, and cleared before the log goes out of scope.
std::vector<std::string>* s_callback_log = nullptr;

void record_callback(flashrt::render_state& state, void* user)
{
    s_callback_log->push_back(std::string("callback ") + static_cast<const char*>(user) + " " +
                              std::to_string(static_cast<int>(state.m_world_matrix.m_[0][2])) + " " +
                              state.m_character->get_name().c_str());
}

} // namespace

TEST_F(CharacterTest, GenericCharacterDrawsItsDefinitionThenTheCallback)
{
    render_test::installed_handler installed;
    // The definition, the handler and the callback all write to this one list, so comparing it
    // checks their order as well as the calls.
    std::vector<std::string>& log = installed.handler.calls;
    s_callback_log = &log;
    smart_ptr<test_def> def = new (swf::MEMHINT_DEFAULT) test_def(get_player(), &log);
    smart_ptr<character> ch = def->create_character_instance(nullptr, 9);
    EXPECT_TRUE(ch->is(flashrt::AS_GENERIC_CHARACTER));
    EXPECT_FALSE(ch->get_needs_advance());
    EXPECT_EQ(ch->get_character_def(), def.get_ptr());
    EXPECT_EQ(ch->get_id(), 9);
    ch->set_name(rt_string("gen"));
    ch->set_matrix(translation(60, 0));
    ch->display();
    EXPECT_EQ(log, (std::vector<std::string>{"def display"}));

    static char tag[] = "user";
    ch->set_display_callback(&record_callback, tag);
    log.clear();
    ch->display();
    EXPECT_EQ(log, (std::vector<std::string>{"def display", "begin_display_callback", "callback user 60 gen",
                                             "end_display_callback"}));
    s_callback_log = nullptr;
}

TEST_F(CharacterTest, GenericCharacterHitTestsThroughItsInverseMatrix)
{
    smart_ptr<test_def> def = new (swf::MEMHINT_DEFAULT) test_def(get_player());
    def->m_hot = flashrt::point(10, 0);
    smart_ptr<character> ch = def->create_character_instance(nullptr, 1);
    matrix scale;
    scale.m_[0][0] = 2.0f;
    scale.m_[1][1] = 2.0f;
    ch->set_matrix(scale);
    // World x 20 becomes 20 / 2 = 10, right on the hot point; world x 10 becomes 5, which is 5
    // twips away and misses.
    EXPECT_TRUE(ch->hit_test(20, 0));
    EXPECT_EQ(ch->get_topmost_mouse_entity(20, 0), ch.get_ptr());
    EXPECT_FALSE(ch->hit_test(10, 0));
}

TEST_F(CharacterTest, DefinitionOutlivesItsPlayer)
{
    smart_ptr<test_def> def;
    {
        flashrt::player_context context;
        smart_ptr<flashrt::player> p = new (swf::MEMHINT_DEFAULT) flashrt::player(&context);
        def = new (swf::MEMHINT_DEFAULT) test_def(p.get_ptr());
        EXPECT_EQ(def->get_player(), p.get_ptr());
    }
    // The definition does not keep its player alive: the player goes with the block above, after
    // which the definition reads null and can still make instances, which have no player either.
    EXPECT_EQ(def->get_player(), nullptr);
    smart_ptr<character> ch = def->create_character_instance(nullptr, 3);
    EXPECT_EQ(ch->get_player(), nullptr);
}

namespace
{

// Leaves a mark on the object being constructed, so a test can tell that the constructor ran on
// it.
void set_constructed(const flashrt::fn_call& fn)
{
    fn.m_this_ptr->set_member(rt_stringi("constructed"), as_value(true));
}

} // namespace

TEST_F(CharacterTest, RegisteredClassesRunTheirConstructor)
{
    smart_ptr<test_def> def = new (swf::MEMHINT_DEFAULT) test_def(get_player());
    smart_ptr<flashrt::as_c_function> ctor = make_native(&set_constructed);

    smart_ptr<test_node> plain = node(nullptr, "plain");
    def->instanciate_registered_class(plain.get_ptr()); // nothing registered, no class
    EXPECT_TRUE(member(plain.get_ptr(), "constructed").is_undefined());

    def->set_registered_class_constructor(as_value(ctor.get_ptr()));
    smart_ptr<test_node> registered = node(nullptr, "r");
    def->instanciate_registered_class(registered.get_ptr());
    EXPECT_TRUE(member(registered.get_ptr(), "constructed").to_bool());
    EXPECT_EQ(registered->get_this_link(), registered.get_ptr());
    EXPECT_NE(registered->get_proto(), nullptr);

    // A value that is not a function clears the registration; the class fallback then answers.
    def->set_registered_class_constructor(as_value(3.0));
    smart_ptr<test_node> cleared = node(nullptr, "c");
    def->instanciate_registered_class(cleared.get_ptr());
    EXPECT_TRUE(member(cleared.get_ptr(), "constructed").is_undefined());
    // Nothing is registered any more, so the class from instanciate_class is used and its
    // constructor runs on the node.
    def->m_class = ctor.get_ptr();
    smart_ptr<test_node> from_class = node(nullptr, "f");
    def->instanciate_registered_class(from_class.get_ptr());
    EXPECT_TRUE(member(from_class.get_ptr(), "constructed").to_bool());
}
