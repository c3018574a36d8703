/*
 * Checks that the two kinds of remove tag, once parsed from a movie built in memory, act on a clip
 * forwards and backwards. The tags are read into the playlist of frame 0 and then run by hand
 * against a clip that logs each request instead of changing a display list. Undoing a removal asks
 * the clip for the earlier tag that placed the object and runs that tag again.
 */
#include "ScriptTestSupport.h"

#include "flashrt/movie_def_impl.h"
#include "flashrt/remove_object_2.h"
#include "flashrt/tag_loaders.h"
#include "tests/support/swf/OwnedMemoryFile.h"
#include "tools/swf/SwfWriter.h"

#include <string>
#include <vector>

using flashrt::execute_tag;
using flashrt::movie_def_impl;
using flashrt::remove_object_2;
using flashrt::smart_ptr;
using testsupport::SwfWriter;

namespace
{

/// A frame tag that notes when it runs.
class noting_tag : public execute_tag
{
public:
    explicit noting_tag(std::vector<std::string>* log) : m_log(log) {}
    void execute_state(flashrt::character*) override { m_log->push_back("placed again"); }
    // Points into the clip's own log, so lookups and replays appear in one sequence.
    std::vector<std::string>* m_log;
};

/// A clip that records the display-list requests of remove tags.
class recording_clip : public flashrt::character
{
public:
    explicit recording_clip(flashrt::player* owner)
        : character(owner, nullptr, -1, KIND_SPRITE), m_placer(&m_log)
    {
    }
    using character::remove_display_object;
    void remove_display_object(int depth, int id) override
    {
        m_log.push_back("remove " + std::to_string(depth) + " " + std::to_string(id));
    }
    execute_tag* find_previous_replace_or_add_tag(int frame, int depth, int id) override
    {
        m_log.push_back("find " + std::to_string(frame) + " " + std::to_string(depth) + " " +
                        std::to_string(id));
        // The tag stays a member of the clip, so callers must not delete it. Clearing m_found
        // plays the case where no earlier placement exists.
        return m_found ? &m_placer : nullptr;
    }
    std::vector<std::string> m_log;
    noting_tag m_placer;
    bool m_found = true;
};

class RemoveObjectTest : public script_test::player_test
{
protected:
    // The loaders must be registered before a movie is read, and the destructor clears them again
    // so that they do not carry over into other tests.
    RemoveObjectTest() { flashrt::ensure_loaders_registered(); }
    ~RemoveObjectTest() override { flashrt::clears_tag_loaders(); }
    script_test::log_capture log;
};

} // namespace

TEST_F(RemoveObjectTest, BothTagsRemoveAndUndoThroughTheClip)
{
    SwfWriter tags;
    tags.writeTag(5, {7, 0, 3, 0}); // character 7 at depth 3
    tags.writeTag(28, {9, 0});      // depth 9
    tags.writeTag(0, {});
    smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
    def->read(testsupport::makeOwnedMemoryFile(
        SwfWriter::makeMovie(testsupport::SwfHeader(), tags.bytes(), false)));
    // Three tags were written, but the closing tag 0 adds no playlist entry.
    ASSERT_EQ(def->get_playlist(0).size(), 2);

    smart_ptr<recording_clip> clip = new (swf::MEMHINT_DEFAULT) recording_clip(get_player());
    for (int i = 0; i < 2; ++i)
    {
        execute_tag* tag = def->get_playlist(0)[i];
        EXPECT_TRUE(tag->is_remove_tag());
        EXPECT_FALSE(tag->is_place_tag());
        // The depth query gives -1 even for the tag that removes at depth 3; the real depth is
        // seen only in the clip's log.
        EXPECT_EQ(tag->get_depth(), -1);
        EXPECT_EQ(tag->get_depth_id_of_replace_or_add_tag(), 0xFFFFFFFFu);
        // Running the tag and running its state both remove the object, which gives two equal
        // lines per tag. The reverse call then looks from frame 4 and replays the tag it finds.
        // The second tag carries no character id, so its lines show -1.
        tag->execute(clip.get_ptr());
        tag->execute_state(clip.get_ptr());
        tag->execute_state_reverse(clip.get_ptr(), 4);
    }
    EXPECT_EQ(clip->m_log,
              (std::vector<std::string>{"remove 3 7", "remove 3 7", "find 4 3 7", "placed again",
                                        "remove 9 -1", "remove 9 -1", "find 4 9 -1", "placed again"}));
    EXPECT_TRUE(log.lines().empty());

    clip->m_found = false;
    clip->m_log.clear();
    // With nothing found, the lookup is logged but no replay follows, and an error line names
    // frame 2 and depth 9.
    def->get_playlist(0)[1]->execute_state_reverse(clip.get_ptr(), 2);
    EXPECT_EQ(clip->m_log, std::vector<std::string>{"find 2 9 -1"});
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"reverse REMOVE can't find previous replace or add tag(2, 9)\n"});
}
