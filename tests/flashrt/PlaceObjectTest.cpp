/*
 * Checks how the SWF place tags are read and what they ask of a clip. Each test writes tags into a
 * byte buffer, has the fixture wrap them into a one-frame movie and load it, then executes or
 * reverses the resulting tag objects against a clip that only logs its display-list calls.
 * Expectations are mostly whole log strings, so a changed argument shows up as text. The tags
 * belong to the movie definition the fixture holds, and another load replaces that definition, so
 * a tag list must not be used after the next load.
 */
#include "ScriptTestSupport.h"

#include "flashrt/cxform.h"
#include "flashrt/effect.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/matrix.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/place_object_2.h"
#include "flashrt/tag_loaders.h"
#include "tools/swf/ActionAssembler.h"
#include "tests/support/swf/OwnedMemoryFile.h"
#include "tools/swf/SwfFilterWriter.h"
#include "tools/swf/SwfPlaceWriter.h"
#include "tools/swf/SwfWriter.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using flashrt::cxform;
using flashrt::execute_tag;
using flashrt::matrix;
using flashrt::movie_def_impl;
using flashrt::place_object_2;
using flashrt::smart_ptr;
using testsupport::SwfPlaceRecord;
using testsupport::SwfWriter;

namespace
{

// Tells three cases apart: "-" for no matrix, "I" for the shared identity object, and numbers for
// the rest. Identity is recognised by address, so a matrix read from a tag with identity contents
// still prints its numbers. The three numbers are the x scale and the two translations, so
// translate(40, 60) reads "1,40,60".
std::string describe(const matrix* m)
{
    if (m == nullptr)
    {
        return "-";
    }
    if (m == &matrix::identity)
    {
        return "I";
    }
    std::ostringstream out;
    out << m->m_[0][0] << "," << m->m_[0][2] << "," << m->m_[1][2];
    return out.str();
}

// Uses the same "-" and "I" convention as the matrix overload. The numbers are the first channel's
// multiplier and addend, then the fourth channel's multiplier: an addend of 10 on channel 0 prints
// "1,10,1". A change to another coefficient does not show in the text.
std::string describe(const cxform* c)
{
    if (c == nullptr)
    {
        return "-";
    }
    if (c == &cxform::identity)
    {
        return "I";
    }
    std::ostringstream out;
    out << c->m_[0][0] << "," << c->m_[0][1] << "," << c->m_[3][0];
    return out.str();
}

/// A clip that writes the display-list requests of place tags into a log.
class recording_clip : public flashrt::character
{
public:
    // The using-declarations that follow keep the base class's other overloads of these two names
    // visible; the overrides in this class would otherwise hide them.
    explicit recording_clip(flashrt::player* owner) : character(owner, nullptr, -1, KIND_SPRITE) {}
    using character::remove_display_object;
    using character::replace_display_object;

    // Writes every argument into one line and returns null, so no character is ever created and
    // tests observe the request alone. The transforms are turned into text at once, so the log
    // does not depend on how long the pointers live.
    character* add_display_object(std::uint16_t id, const flashrt::rt_string& name,
                                  const flashrt::array<flashrt::swf_event*>& events, int depth, bool replace,
                                  const cxform* cx, const matrix* mat, const flashrt::effect* eff,
                                  float ratio, std::uint16_t clip_depth) override
    {
        std::ostringstream out;
        out << "add " << id << " '" << name.c_str() << "' events " << events.size() << " depth " << depth
            << (replace ? " replace" : " keep") << " cx " << describe(cx) << " m " << describe(mat)
            << " effect " << (eff != nullptr ? "yes" : "no") << " ratio " << ratio << " clip " << clip_depth;
        m_log.push_back(out.str());
        return nullptr;
    }
    void move_display_object(int depth, const cxform* cx, const matrix* mat, const flashrt::effect* eff,
                             float ratio, std::uint16_t clip_depth) override
    {
        std::ostringstream out;
        out << "move depth " << depth << " cx " << describe(cx) << " m " << describe(mat) << " effect "
            << (eff != nullptr ? "yes" : "no") << " ratio " << ratio << " clip " << clip_depth;
        m_log.push_back(out.str());
    }
    // The effect and the clip depth are left unnamed and out of the line, so a test cannot tell
    // from this log whether a replace request carried them.
    void replace_display_object(std::uint16_t id, const char* name, int depth, const cxform* cx,
                                const matrix* mat, const flashrt::effect*, float ratio,
                                std::uint16_t) override
    {
        std::ostringstream out;
        out << "replace " << id << " '" << name << "' depth " << depth << " cx " << describe(cx) << " m "
            << describe(mat) << " ratio " << ratio;
        m_log.push_back(out.str());
    }
    // The depth comes first and the id second, so "remove 3 7" means depth 3, id 7. The log uses
    // the same order as the parameters.
    void remove_display_object(int depth, int id) override
    {
        m_log.push_back("remove " + std::to_string(depth) + " " + std::to_string(id));
    }
    // Logs the query, then answers with whatever the test put in m_previous, regardless of the
    // arguments. With the default null the caller sees a failed search.
    execute_tag* find_previous_replace_or_add_tag(int frame, int depth, int id) override
    {
        m_log.push_back("find " + std::to_string(frame) + " " + std::to_string(depth) + " " +
                        std::to_string(id));
        return m_previous;
    }

    // Oldest request first. It grows until a test or run() clears it.
    std::vector<std::string> m_log;
    // Borrowed pointer into a loaded playlist. Set it after load(), because the tags do not exist
    // before, and do not use it after another load().
    execute_tag* m_previous = nullptr;
};

// The values pass through reading unchanged: translate(20, -20) is expected back as "1,20,-20".
// The scale stays at the record's default, which reads as 1.
testsupport::SwfMatrixRecord translate(std::int32_t x, std::int32_t y)
{
    testsupport::SwfMatrixRecord m;
    m.translateX = x;
    m.translateY = y;
    return m;
}

class PlaceObjectTest : public script_test::player_test
{
protected:
    // The tag loaders are registered before any test body calls load(), since reading a movie
    // depends on them. The recording clip is made for the fixture's own player.
    PlaceObjectTest()
    {
        flashrt::ensure_loaders_registered();
        m_clip = new (swf::MEMHINT_DEFAULT) recording_clip(get_player());
    }
    // The loader registry is shared beyond this object, so it is emptied here and the next
    // fixture's constructor registers the loaders again.
    ~PlaceObjectTest() override { flashrt::clears_tag_loaders(); }

    /// Loads one frame of `tags` and answers its tags.
    const flashrt::array<execute_tag*>& load(const SwfWriter& tags, int version = 10)
    {
        // Copies the caller's tags and appends an End tag (code 0), so tests write only the tags
        // they care about and their writer stays unchanged. The version goes into the header
        // because the width of clip-event flags depends on it.
        SwfWriter body;
        body.writeBytes(tags.bytes().data(), tags.size());
        body.writeTag(0, {});
        testsupport::SwfHeader h;
        h.version = static_cast<std::uint8_t>(version);
        // Assigning m_def lets go of the previous definition, and with it the playlist an earlier
        // call returned.
        m_def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
        m_def->read(testsupport::makeOwnedMemoryFile(SwfWriter::makeMovie(h, body.bytes(), false)));
        // Tests write no ShowFrame tag, yet their tags are found under frame 0.
        return m_def->get_playlist(0);
    }

    // An unchecked downcast: the caller must know that the tag came from a place record.
    static place_object_2* place(execute_tag* tag) { return static_cast<place_object_2*>(tag); }

    // Clears the clip's log first, so the answer comes from this tag alone. Only the last request
    // is returned, and "" stands for a tag that requested nothing.
    std::string run(execute_tag* tag)
    {
        m_clip->m_log.clear();
        tag->execute(m_clip.get_ptr());
        return m_clip->m_log.empty() ? "" : m_clip->m_log.back();
    }

    // Keeps the loaded definition, and so the tags handed out by load(), alive for the test.
    smart_ptr<movie_def_impl> m_def;
    smart_ptr<recording_clip> m_clip;
    script_test::log_capture log;
};

} // namespace

namespace
{

/// Sets the variable `name` to `value` on the target.
std::vector<std::uint8_t> setVariableCode(const std::string& name, double value)
{
    using testsupport::PushItem;
    // The name is pushed before the value because SetVariable (0x1D) takes the value from the top
    // of the stack and the name from beneath it. The closing End action is part of the bytes, so
    // it counts in the sizes the tests compare with handler lengths.
    return testsupport::ActionAssembler()
        .push({PushItem::str(name), PushItem::f64(value)})
        .op(0x1D)
        .end()
        .bytes();
}

// Joins the events as "id/key code" with single spaces and keeps their order, so two events may
// read "10/0 12/0". An empty list gives an empty string.
std::string describeEvents(const flashrt::array<flashrt::swf_event*>& events)
{
    std::string out;
    for (int i = 0; i < events.size(); ++i)
    {
        out += (i == 0 ? "" : " ") + std::to_string(events[i]->m_event.m_id) + "/" +
               std::to_string(events[i]->m_event.m_key_code);
    }
    return out;
}

// The event stores its handler as a script value. Callers assert that the cast gave a function
// before they look into it.
flashrt::as_s_function* handlerOf(const flashrt::swf_event* ev)
{
    return flashrt::cast_to<flashrt::as_s_function>(ev->m_method.to_object());
}

} // namespace

// Covers the older PlaceObject tag, which names its character directly and has no flags. The first
// tag is written without a colour transform and the second with one, so both record lengths are
// read.
TEST_F(PlaceObjectTest, PlaceObjectCarriesMatrixAndColourTransform)
{
    SwfWriter tags;
    testsupport::writePlaceObject(tags, 7, 3, translate(40, 60), nullptr);
    testsupport::SwfCxformRecord red;
    red.hasAddends = true;
    red.addends[0] = 10;
    testsupport::writePlaceObject(tags, 8, 4, translate(0, 0), &red);
    const flashrt::array<execute_tag*>& list = load(tags);
    ASSERT_EQ(list.size(), 2);

    place_object_2* short_tag = place(list[0]);
    EXPECT_EQ(short_tag->get_place_type(), place_object_2::PLACE);
    // Even though the writer got no colour transform, the tag answers one with neutral values. It
    // prints as "1,0,1" and not "I" because it is the tag's own object, not the shared identity.
    ASSERT_NE(short_tag->get_cxform(), nullptr);
    EXPECT_EQ(describe(short_tag->get_cxform()), "1,0,1");
    // The key packs the depth into the upper 16 bits and the character id into the lower 16: depth
    // 3 and id 7 give 0x00030007.
    EXPECT_EQ(short_tag->get_depth_id_of_replace_or_add_tag(), 0x00030007u);
    EXPECT_EQ(short_tag->get_depth(), 3);
    EXPECT_TRUE(short_tag->is_place_tag());
    // "keep" shows that this tag passes replace = false, while the PlaceObject2 cases below expect
    // "replace".
    EXPECT_EQ(run(short_tag), "add 7 '' events 0 depth 3 keep cx 1,0,1 m 1,40,60 effect no ratio 0 clip 0");
    EXPECT_EQ(describe(place(list[1])->get_cxform()), "1,10,1");

    // execute() has already logged an add. Clearing lets the whole log be compared, which proves
    // that reversing makes exactly one request.
    m_clip->m_log.clear();
    short_tag->execute_state_reverse(m_clip.get_ptr(), 1);
    EXPECT_EQ(m_clip->m_log, std::vector<std::string>{"remove 3 7"});
}

// The move flag and the character flag together choose between placing, moving and replacing. Each
// table row gives one combination with its type, its lookup key, the request when run forward and
// the first request when reversed.
TEST_F(PlaceObjectTest, PlaceObject2FlagsChooseTheOperation)
{
    struct flag_case
    {
        const char* name;
        SwfPlaceRecord record;
        place_object_2::place_type type;
        // These tags leave the id out of the key: the lower half is 0xFFFF, which is -1 cut to 16
        // bits, and the reversed requests carry -1 too. A pure move has no key of its own and
        // answers all ones.
        unsigned int key;
        const char* executed;
        const char* reversed;
    };
    // The records are built by copying, so the order of the edits matters: "replaced" takes over
    // the name, matrix and ratio of "placed", then adds the move flag and drops the clip depth.
    SwfPlaceRecord none;
    none.depth = 3;
    SwfPlaceRecord placed = none;
    placed.hasCharacter = true;
    placed.characterId = 12;
    placed.hasMatrix = true;
    placed.matrix = translate(20, -20);
    placed.hasRatio = true;
    // The stored 16-bit ratio is scaled to the range 0 to 1, so the largest value, 65535, is
    // expected as "ratio 1".
    placed.ratio = 65535;
    placed.hasName = true;
    placed.name = "hud";
    placed.hasClipDepth = true;
    placed.clipDepth = 9;
    SwfPlaceRecord moved = none;
    moved.move = true;
    moved.hasCxform = true;
    moved.cxform.hasMultipliers = true;
    // Multipliers are fixed point with 256 as one, so 128 is expected as 0.5 in the last number of
    // "1,0,0.5".
    moved.cxform.multipliers[3] = 128;
    SwfPlaceRecord replaced = placed;
    replaced.move = true;
    replaced.hasClipDepth = false;
    const flag_case cases[] = {
        {"neither flag places character 0", none, place_object_2::PLACE, 0x0003FFFFu,
         "add 0 '' events 0 depth 3 replace cx - m - effect no ratio 0 clip 0", "remove 3 -1"},
        {"character places", placed, place_object_2::PLACE, 0x0003FFFFu,
         "add 12 'hud' events 0 depth 3 replace cx - m 1,20,-20 effect no ratio 1 clip 9", "remove 3 -1"},
        {"move without character moves", moved, place_object_2::MOVE, 0xFFFFFFFFu,
         "move depth 3 cx 1,0,0.5 m - effect no ratio 0 clip 0",
         "move depth 3 cx I m I effect no ratio 0 clip 0"},
        {"move with character replaces", replaced, place_object_2::REPLACE, 0x0003FFFFu,
         "replace 12 'hud' depth 3 cx - m 1,20,-20 ratio 1", "find 5 3 -1"},
    };
    for (const flag_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SwfWriter tags;
        testsupport::writePlaceObject2(tags, c.record);
        const flashrt::array<execute_tag*>& list = load(tags);
        ASSERT_EQ(list.size(), 1);
        place_object_2* tag = place(list[0]);
        EXPECT_EQ(tag->get_place_type(), c.type);
        EXPECT_EQ(tag->get_depth_id_of_replace_or_add_tag(), c.key);
        EXPECT_EQ(run(tag), c.executed);
        // Executing the tag for its state alone must make the same request as a normal execute().
        tag->execute_state(m_clip.get_ptr());
        EXPECT_EQ(m_clip->m_log.back(), c.executed);
        m_clip->m_log.clear();
        tag->execute_state_reverse(m_clip.get_ptr(), 5);
        // Stops the case before the next line would index an empty log.
        ASSERT_FALSE(m_clip->m_log.empty());
        // Only the first request is compared. For the replacing row this is the search for an
        // earlier tag, which finds nothing because m_previous is null here.
        EXPECT_EQ(m_clip->m_log[0], c.reversed);
    }
    // The capture spans all four rows, so exactly one line proves that only the replacing row
    // complains. A reversed move without earlier transforms falls back to identity silently.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"reverse REPLACE can't find previous replace or add tag(5, 3)\n"});
}

// Undoing a replace means finding the tag that put the former character there and executing it
// again.
TEST_F(PlaceObjectTest, ReverseReplaceRunsThePlacingTagAgain)
{
    SwfPlaceRecord first;
    first.depth = 2;
    first.hasCharacter = true;
    first.characterId = 4;
    SwfPlaceRecord second = first;
    // The copy keeps depth 2. With the move flag and a character id both set, this tag is a
    // replace.
    second.characterId = 5;
    second.move = true;
    SwfWriter tags;
    testsupport::writePlaceObject2(tags, first);
    testsupport::writePlaceObject2(tags, second);
    const flashrt::array<execute_tag*>& list = load(tags);
    // The clip now answers the search with the first tag, so the log should hold the query
    // followed by that tag's own add request for character 4.
    m_clip->m_previous = list[0];
    m_clip->m_log.clear();
    list[1]->execute_state_reverse(m_clip.get_ptr(), 1);
    EXPECT_EQ(m_clip->m_log,
              (std::vector<std::string>{
                  "find 1 2 -1", "add 4 '' events 0 depth 2 replace cx - m - effect no ratio 0 clip 0"}));
}

// While loading, each tag notes the transforms that were in force at its depth, which a reversed
// move needs to restore them. The four tags cover a first placement, a move that changes nothing,
// a move with a matrix and a move at another depth.
TEST_F(PlaceObjectTest, TagsRecordTheTransformsLastPlacedAtTheirDepth)
{
    SwfPlaceRecord first;
    first.depth = 6;
    first.hasCharacter = true;
    first.characterId = 1;
    first.hasMatrix = true;
    first.matrix = translate(100, 200);
    first.hasCxform = true;
    first.cxform.hasAddends = true;
    first.cxform.addends[0] = 30;
    // Carries neither matrix nor colour transform, so it must not disturb what is remembered for
    // depth 6.
    SwfPlaceRecord bare_move;
    bare_move.depth = 6;
    bare_move.move = true;
    SwfPlaceRecord second_move = bare_move;
    second_move.hasMatrix = true;
    second_move.matrix = translate(1, 2);
    SwfPlaceRecord other_depth = bare_move;
    other_depth.depth = 7;
    SwfWriter tags;
    testsupport::writePlaceObject2(tags, first);
    testsupport::writePlaceObject2(tags, bare_move);
    testsupport::writePlaceObject2(tags, second_move);
    testsupport::writePlaceObject2(tags, other_depth);
    const flashrt::array<execute_tag*>& list = load(tags);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(place(list[0])->get_previous_matrix(), nullptr);
    // Pointer equality shows that the tag refers to the transform inside the earlier tag and not
    // to a copy.
    EXPECT_EQ(place(list[1])->get_previous_matrix(), place(list[0])->get_matrix());
    EXPECT_EQ(place(list[1])->get_previous_cxform(), place(list[0])->get_cxform());
    // The bare move in between brought no matrix, so the remembered one is still the first tag's
    // (100, 200).
    EXPECT_EQ(place(list[2])->get_previous_matrix(), place(list[0])->get_matrix());
    EXPECT_EQ(place(list[2])->get_previous_cxform(), place(list[0])->get_cxform());
    // History is kept per depth: nothing was placed at depth 7 before this tag.
    EXPECT_EQ(place(list[3])->get_previous_matrix(), nullptr);

    m_clip->m_log.clear();
    // Reversing the second move restores the values of the first tag and does not use its own
    // matrix (1, 2). The tag at depth 7 has nothing remembered and asks for identity on both
    // transforms.
    list[2]->execute_state_reverse(m_clip.get_ptr(), 2);
    list[3]->execute_state_reverse(m_clip.get_ptr(), 2);
    EXPECT_EQ(m_clip->m_log,
              (std::vector<std::string>{"move depth 6 cx 1,30,1 m 1,100,200 effect no ratio 0 clip 0",
                                        "move depth 7 cx I m I effect no ratio 0 clip 0"}));
}

TEST_F(PlaceObjectTest, PlaceObject3EffectsAndDroppedFields)
{
    // The first four flags choose which optional fields are written; the remaining members say
    // which effect should come out.
    struct effect_case
    {
        const char* name;
        bool filters;
        bool blend;
        bool class_name;
        bool cache;
        bool has_effect;
        int blend_mode;
        int filter_count;
    };
    // An effect object exists as soon as filters or a blend mode are present. A missing part reads
    // as 0: the filters-only row expects blend mode 0, and the blend-only row expects no filters.
    const effect_case cases[] = {
        {"neither", false, false, false, false, false, 0, 0},
        {"filters only", true, false, false, false, true, 0, 1},
        {"blend only", false, true, false, false, true, 5, 0},
        {"both with class name and cache byte", true, true, true, true, true, 5, 1},
    };
    for (const effect_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SwfPlaceRecord r;
        // Tag code 70 is PlaceObject3, the form that can carry filters, a blend mode, a class name
        // and a cache byte.
        r.tagType = 70;
        r.depth = 4;
        r.hasCharacter = true;
        r.characterId = 33;
        r.hasName = true;
        r.name = "glow";
        if (c.filters)
        {
            // A filter list starts with its count byte, here 1, followed by the filter records.
            SwfWriter list;
            list.writeU8(1);
            testsupport::swf_filters::writeBlur(list, 0x20000, 0x20000, 0x08);
            r.filterList = list.bytes();
        }
        // The values are assigned in every row, but the has-flags decide whether they count. That
        // is why the rows without blending expect 0 although blendMode is 5.
        r.hasBlendMode = c.blend;
        r.blendMode = 5;
        r.hasClassName = c.class_name;
        r.className = "flash.display.MovieClip";
        r.hasCacheAsBitmap = c.cache;
        r.cacheAsBitmap = 1;
        SwfWriter tags;
        testsupport::writePlaceObject2(tags, r);
        testsupport::writePlaceObject(tags, 2, 8, translate(0, 0), nullptr); // still read correctly after
        const flashrt::array<execute_tag*>& list = load(tags);
        ASSERT_EQ(list.size(), 2);
        place_object_2* tag = place(list[0]);
        EXPECT_EQ(tag->get_character_id(), 33);
        EXPECT_STREQ(tag->get_name()->c_str(), "glow");
        ASSERT_EQ(tag->get_effect() != nullptr, c.has_effect);
        if (c.has_effect)
        {
            EXPECT_EQ(tag->get_effect()->m_blend_mode, c.blend_mode);
            EXPECT_EQ(tag->get_effect()->m_filters.size(), c.filter_count);
        }
        EXPECT_EQ(place(list[1])->get_character_id(), 2);
        EXPECT_TRUE(log.lines().empty());
    }
}

// Two tags that differ only in depth share one name object. The second half checks where a tag's
// optional parts lie in memory.
TEST_F(PlaceObjectTest, NamesAreInternedAndPartsStayAligned)
{
    SwfPlaceRecord r;
    r.tagType = 70;
    r.hasCharacter = true;
    r.characterId = 1;
    r.hasMatrix = true;
    r.hasCxform = true;
    r.hasName = true;
    r.name = "same";
    r.hasBlendMode = true;
    r.blendMode = 2;
    SwfWriter tags;
    testsupport::writePlaceObject2(tags, r);
    r.depth = 2;
    testsupport::writePlaceObject2(tags, r);
    const flashrt::array<execute_tag*>& list = load(tags);
    ASSERT_EQ(list.size(), 2);
    // Compares the addresses of the string objects, not their text.
    EXPECT_EQ(place(list[0])->get_name(), place(list[1])->get_name());
    EXPECT_TRUE(place(list[0])->get_name()->is_permanent());
    const std::uintptr_t align = alignof(void*);
    const place_object_2* tag = place(list[0]);
    for (std::uintptr_t address : {reinterpret_cast<std::uintptr_t>(tag->get_matrix()),
                                   reinterpret_cast<std::uintptr_t>(tag->get_cxform()),
                                   reinterpret_cast<std::uintptr_t>(tag->get_effect())})
    {
        // Tested separately because a null address would pass the alignment check: 0 % align is 0.
        EXPECT_NE(address, 0u);
        EXPECT_EQ(address % align, 0u);
        // All parts must lie within 256 bytes after the tag's start. The subtraction is unsigned,
        // so a part placed before the tag would wrap to a huge number and fail as well.
        EXPECT_LT(address - reinterpret_cast<std::uintptr_t>(tag), 256u);
    }
}

// Cuts one rich tag stream at every possible byte and loads each piece. There are no expectations
// on the result; the test passes when every load returns.
TEST_F(PlaceObjectTest, CorruptPlaceTagsLoadWithoutFault)
{
    SwfPlaceRecord r;
    r.tagType = 70;
    r.hasCharacter = true;
    r.characterId = 1;
    r.hasMatrix = true;
    r.matrix = translate(1000, -1000);
    r.hasCxform = true;
    r.hasName = true;
    r.name = "clip";
    SwfWriter list;
    // The count promises two filters, but the second has a kind the reader does not know, so even
    // the uncut stream contains a damaged list.
    list.writeU8(2);
    testsupport::swf_filters::writeBlur(list, 0x10000, 0x10000, 0x08);
    list.writeU8(99); // unknown kind
    r.filterList = list.bytes();
    r.hasBlendMode = true;
    r.clipActions = testsupport::makeClipActions(10, {{0x20001, 5, setVariableCode("x", 1)}});
    SwfWriter tags;
    testsupport::writePlaceObject2(tags, r);
    tags.writeTag(28, {1, 0});
    const std::vector<std::uint8_t> full = tags.bytes();
    // Runs from the empty stream up to and including the full one. load() appends its End tag
    // after each cut, so a truncated tag is followed by that tag's bytes and then by the end of
    // the file.
    for (std::size_t cut = 0; cut <= full.size(); ++cut)
    {
        SwfWriter prefix;
        prefix.writeBytes(full.data(), cut);
        load(prefix);
    }
}

// Follows clip actions from the file through to execution. Each set flag bit becomes an event with
// its own handler function, while the handlers of one record share that record's action buffer.
TEST_F(PlaceObjectTest, ClipActionsBecomeHandlersSharingTheirRecordsBuffer)
{
    struct Case
    {
        int version;
        std::uint32_t secondFlags;
        std::string events;
    };
    // Load (10) and EnterFrame (12) from the first record; the second record's bits map through the
    // clip-event table: KeyPress (8) carries its key code, Construct is 19, Press 1, Release 2.
    const Case cases[] = {
        {5, 0x0C00, "10/0 12/0 1/0 2/0"},
        {6, 0x60000, "10/0 12/0 8/13 19/0"},
        {10, 0x00C0, "10/0 12/0 16/0 17/0"},
    };
    // Version 5 stores the event flags in 16 bits and later versions in 32. In the first row
    // 0x0C00 sets bits 10 and 11, which give events 1 and 2; in the second, 0x60000 sets bits 17
    // and 18, which give 8 and 19.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        const std::vector<std::uint8_t> first = setVariableCode("x", 7);
        const std::vector<std::uint8_t> second = setVariableCode("y", 8);
        SwfPlaceRecord r;
        r.hasCharacter = true;
        r.characterId = 4;
        r.depth = 2;
        // The second record is always given key code 13, yet only the KeyPress event in the
        // version 6 row shows it. The other events must report 0.
        r.clipActions =
            testsupport::makeClipActions(c.version, {{0x3, 0, first}, {c.secondFlags, 13, second}});
        SwfWriter tags;
        testsupport::writePlaceObject2(tags, r);
        const flashrt::array<execute_tag*>& list = load(tags, c.version);
        ASSERT_EQ(list.size(), 1);
        const flashrt::array<flashrt::swf_event*>* events = place(list[0])->get_events();
        ASSERT_NE(events, nullptr);
        EXPECT_EQ(describeEvents(*events), c.events);
        // Each of the two records sets two bits, hence four events. The indexing below relies on
        // this.
        ASSERT_EQ(events->size(), 4);
        EXPECT_EQ(run(list[0]), "add 4 '' events 4 depth 2 replace cx - m - effect no ratio 0 clip 0");

        flashrt::as_s_function* load_handler = handlerOf((*events)[0]);
        flashrt::as_s_function* frame_handler = handlerOf((*events)[1]);
        flashrt::as_s_function* other_handler = handlerOf((*events)[2]);
        ASSERT_NE(load_handler, nullptr);
        ASSERT_NE(frame_handler, nullptr);
        ASSERT_NE(other_handler, nullptr);
        // Two events from one record are distinct function objects, although they run the same
        // bytes.
        EXPECT_NE(load_handler, frame_handler);
        EXPECT_TRUE(load_handler->m_action_buffer.shares_block_with(frame_handler->m_action_buffer));
        EXPECT_FALSE(load_handler->m_action_buffer.shares_block_with(other_handler->m_action_buffer));
        EXPECT_EQ(load_handler->m_start_pc, 0);
        EXPECT_EQ(load_handler->m_length, static_cast<int>(first.size()));
        EXPECT_EQ(other_handler->m_length, static_cast<int>(second.size()));
        // Each buffer starts where its record's flags start: the second record follows the first's
        // flags, length word, and actions.
        const int flag_bytes = c.version <= 5 ? 2 : 4;
        // For a first record with n bytes of code the distance is 6 + n in version 5 and 8 + n in
        // versions 6 and 10.
        EXPECT_EQ(other_handler->m_action_buffer.get_start_offset() -
                      load_handler->m_action_buffer.get_start_offset(),
                  flag_bytes + 4 + static_cast<int>(first.size()));

        // The handlers run their record's code against the clip they are called for.
        flashrt::as_environment env(get_player());
        // SetVariable writes to the environment's target, so this is what makes x and y end up as
        // members of the clip.
        env.set_target(m_clip.get_ptr());
        // Takes the second handler of the first record and, below, the last handler of the second,
        // so that the code of both records runs.
        flashrt::call_method((*events)[1]->m_method, &env, flashrt::as_value(m_clip.get_ptr()), 0,
                             env.get_top_index(), "onEnterFrame");
        flashrt::call_method((*events)[3]->m_method, &env, flashrt::as_value(m_clip.get_ptr()), 0,
                             env.get_top_index(), "onOther");
        flashrt::as_value x;
        flashrt::as_value y;
        EXPECT_TRUE(m_clip->get_member(flashrt::rt_stringi("x"), &x));
        EXPECT_TRUE(m_clip->get_member(flashrt::rt_stringi("y"), &y));
        EXPECT_EQ(script_test::text_of(x), "7");
        EXPECT_EQ(script_test::text_of(y), "8");
    }
}

// Feeds malformed or unusual clip-action records and checks both which handlers survive and the
// exact log lines.
TEST_F(PlaceObjectTest, BadClipActionRecordsAreLogged)
{
    const std::vector<std::uint8_t> code = setVariableCode("x", 1);
    const int length = static_cast<int>(code.size());
    struct Case
    {
        const char* what;
        int version;
        std::vector<testsupport::SwfClipActionRecord> records;
        std::string events;
        std::vector<std::string> log;
    };
    // In the first row the middle record claims 3 bytes more than its code has. The reader reports
    // it and never reaches the 0x2 record, so only event 10 remains. In the second row 0x100001 is
    // logged but its bit 0 still yields event 10, while 0x80000 alone yields neither an event nor
    // a line.
    const Case cases[] = {
        {"a length that disagrees stops the list, keeping the handlers read",
         6,
         {{0x1, 0, code}, {0x4, 0, code, 3}, {0x2, 0, code}},
         "10/0",
         {"swf_event::read(), event_length = " + std::to_string(length + 3) + ", but read " +
          std::to_string(length) + "\n"}},
        {"flags above the known events are logged and their known bits kept",
         6,
         {{0x100001, 0, code}, {0x80000, 0, code}},
         "10/0",
         {"swf_event::read() -- unknown event type received, flags = 0x100001\n"}},
        {"version 5 reads 16-bit flags up to DragOver", 5, {{0x8000, 0, code}}, "6/0", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SwfPlaceRecord r;
        r.hasCharacter = true;
        r.characterId = 1;
        r.clipActions = testsupport::makeClipActions(c.version, c.records);
        SwfWriter tags;
        testsupport::writePlaceObject2(tags, r);
        // Reading the tags is what writes these lines, so the capture must be emptied before the
        // load.
        log.lines().clear();
        const flashrt::array<execute_tag*>& list = load(tags, c.version);
        ASSERT_EQ(list.size(), 1);
        // Even the row whose list was cut short must have an event list.
        ASSERT_NE(place(list[0])->get_events(), nullptr);
        EXPECT_EQ(describeEvents(*place(list[0])->get_events()), c.events);
        EXPECT_EQ(log.lines(), c.log);
    }
}
