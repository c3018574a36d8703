/*
 * Builds small SWF movies in memory and checks that their action tags are parsed, queued and run
 * correctly. A movie's bytes go through the loader into a definition, whose playlist and init
 * actions yield tag objects. Executing a tag only hands its action buffer to a clip that records
 * it; the test then runs that buffer against the same clip and reads the variable it set. Tag
 * loaders must be registered before any movie is loaded, which the fixture does for each test.
 */
#include "ScriptTestSupport.h"

#include "flashrt/do_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/tag_loaders.h"
#include "tools/swf/ActionAssembler.h"
#include "tests/support/swf/OwnedMemoryFile.h"
#include "tools/swf/SwfWriter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using flashrt::do_action;
using flashrt::execute_tag;
using flashrt::movie_def_impl;
using flashrt::smart_ptr;
using testsupport::PushItem;
using testsupport::SwfHeader;
using testsupport::SwfWriter;

namespace
{

/// A clip that keeps the action buffers handed to it.
class queue_clip : public script_test::test_clip
{
public:
    explicit queue_clip(flashrt::player* owner) : test_clip(owner, nullptr, "clip") {}
    void add_action_buffer(flashrt::action_buffer* buffer) override { queued.push_back(buffer); }
    // Raw pointers into the tags that queued them, not owned here, so the movie definition must
    // outlive their use.
    std::vector<flashrt::action_buffer*> queued;
};

// Pushes the name, then the value, since SetVariable (0x1D) takes the value from the top of the
// stack and the name beneath it. The closing end code is the last byte.
std::vector<std::uint8_t> setVariableCode(const std::string& name, double value)
{
    return testsupport::ActionAssembler()
        .push({PushItem::str(name), PushItem::f64(value)})
        .op(0x1D)
        .end()
        .bytes();
}

// Gives the position of the first match, or the file's size when the part does not occur.
int offsetOf(const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& part)
{
    return static_cast<int>(std::search(file.begin(), file.end(), part.begin(), part.end()) - file.begin());
}

class DoActionTest : public script_test::player_test
{
protected:
    DoActionTest()
    {
        flashrt::ensure_loaders_registered();
        m_clip = new (swf::MEMHINT_DEFAULT) queue_clip(get_player());
    }
    ~DoActionTest() override { flashrt::clears_tag_loaders(); }

    /// A one-frame movie: a DoAction setting x to 7, a DoInitAction of sprite 5 setting y to 8.
    SwfWriter tags() const
    {
        SwfWriter w;
        w.writeTag(12, m_frame_code);
        // The sprite id as a little-endian 16-bit number, 5 + 0 × 256 = 5, which precedes the
        // action records in a DoInitAction body.
        std::vector<std::uint8_t> init = {5, 0};
        init.insert(init.end(), m_init_code.begin(), m_init_code.end());
        w.writeTag(59, init);
        w.writeTag(1, {});
        w.writeTag(0, {});
        return w;
    }

    smart_ptr<movie_def_impl> load(const std::vector<std::uint8_t>& file)
    {
        smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
        def->read(testsupport::makeOwnedMemoryFile(file));
        return def;
    }

    std::string run(flashrt::action_buffer* buffer, const char* name)
    {
        flashrt::as_environment env(get_player());
        // With the clip as target, the variable the actions set becomes a member of the clip,
        // where the lookup below finds it.
        env.set_target(m_clip.get_ptr());
        buffer->execute(&env);
        flashrt::as_value value;
        m_clip->get_member(flashrt::rt_stringi(name), &value);
        return script_test::text_of(value);
    }

    const std::vector<std::uint8_t> m_frame_code = setVariableCode("x", 7);
    const std::vector<std::uint8_t> m_init_code = setVariableCode("y", 8);
    smart_ptr<queue_clip> m_clip;
    script_test::log_capture log;
};

} // namespace

TEST_F(DoActionTest, FrameAndInitActionsAreQueuedOnTheClipThatPlaysThem)
{
    // Kept as the reference for both rounds, because the action bytes cannot be searched for in a
    // compressed file.
    const std::vector<std::uint8_t> plain = SwfWriter::makeMovie(SwfHeader(), tags().bytes(), false);
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        smart_ptr<movie_def_impl> def =
            load(compressed ? SwfWriter::makeMovie(SwfHeader(), tags().bytes(), true) : plain);
        const flashrt::array<execute_tag*>& frame = def->get_playlist(0);
        ASSERT_EQ(frame.size(), 1);
        EXPECT_TRUE(frame[0]->is_action_tag());
        EXPECT_FALSE(frame[0]->is_place_tag());
        // The offset is the position of the records in the uncompressed movie, either way.
        EXPECT_EQ(frame[0]->get_action_offset(), offsetOf(plain, m_frame_code));

        const flashrt::array<execute_tag*>* init = def->get_init_actions(0);
        ASSERT_NE(init, nullptr);
        ASSERT_EQ(init->size(), 1);
        EXPECT_TRUE((*init)[0]->is_action_tag());
        // The expected position lies past the two id bytes, at the first action record.
        EXPECT_EQ((*init)[0]->get_action_offset(), offsetOf(plain, m_init_code));

        // The clip is shared by both rounds, so entries from the previous definition must go
        // before the size check.
        m_clip->queued.clear();
        frame[0]->execute(m_clip.get_ptr());
        (*init)[0]->execute(m_clip.get_ptr());
        ASSERT_EQ(m_clip->queued.size(), 2u);
        EXPECT_EQ(m_clip->queued[0], &static_cast<do_action*>(frame[0])->get_buffer());
        EXPECT_EQ(run(m_clip->queued[0], "x"), "7");
        EXPECT_EQ(run(m_clip->queued[1], "y"), "8");
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DoActionTest, RecordsWithoutAnEndCodeGetOne)
{
    SwfWriter w;
    // Drops only the final end code; the length check below expects the loader to restore that one
    // byte.
    std::vector<std::uint8_t> open_code(m_frame_code.begin(), m_frame_code.end() - 1);
    w.writeTag(12, open_code);
    w.writeTag(59, {9}); // too short for its sprite id
    w.writeTag(1, {});
    w.writeTag(0, {});
    smart_ptr<movie_def_impl> def = load(SwfWriter::makeMovie(SwfHeader(), w.bytes(), false));
    const flashrt::array<execute_tag*>& frame = def->get_playlist(0);
    ASSERT_EQ(frame.size(), 1);
    const flashrt::action_buffer& buffer = static_cast<do_action*>(frame[0])->get_buffer();
    EXPECT_EQ(buffer.get_length(), static_cast<int>(m_frame_code.size()));
    m_clip->queued.clear();
    frame[0]->execute(m_clip.get_ptr());
    ASSERT_EQ(m_clip->queued.size(), 1u);
    EXPECT_EQ(run(m_clip->queued[0], "x"), "7");
    const std::vector<std::string>& lines = log.lines();
    // Searches for the message among all lines, so anything else logged, for instance about the
    // short tag 59, does not matter.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "error: action records end without an end code\n"),
              lines.end());
}

TEST_F(DoActionTest, EveryPrefixOfTheMovieLoadsWithoutFault)
{
    const std::vector<std::uint8_t> movie = SwfWriter::makeMovie(SwfHeader(), tags().bytes(), false);
    // Runs from the empty file up to and including the whole movie. Nothing is asserted: the test
    // passes if each load returns normally.
    for (std::size_t cut = 0; cut <= movie.size(); ++cut)
    {
        load(std::vector<std::uint8_t>(movie.begin(), movie.begin() + static_cast<long>(cut)));
    }
}
