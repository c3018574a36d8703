/*
 * Builds one valid movie, damages its tag stream at random, then loads and plays each damaged copy
 * while jumping between frames, moving the mouse, drawing and hit testing. No results are
 * compared: the test passes when the calls return. One generator with a fixed seed drives both
 * damage and playback, so a run can be repeated, but an iteration depends on all the draws made
 * before it.
 */
#include "MovieTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using flashrt::movie_def_impl;
using flashrt::root;
using flashrt::smart_ptr;
using flashrt::sprite_instance;
using testsupport::SwfWriter;

namespace
{

/// A movie using every tag family of the playback code: bitmaps, a sprite with labels and
/// actions, a button, exports, sounds and a timeline that places, moves and removes.
std::vector<std::uint8_t> sample_tags()
{
    SwfWriter w;
    movie_test::write_bitmap(w, 1, 3, 2);
    testsupport::writeDefineBitsLossless(w, 20, 2, 3, 3, 2, 2, {1, 2, 3, 4, 5, 6, 0, 1, 0, 0, 1, 1, 0, 0});
    testsupport::writeNativeImage(w, 3, 2, 2, true, std::vector<std::uint8_t>(16, 9));
    // A sprite carries its own tag stream with its own End, so it is written separately and then
    // embedded whole. The frame count of 2 given to writeDefineSprite matches its two ShowFrame
    // tags.
    SwfWriter sprite;
    movie_test::place(sprite, 1, 1, "pic", 20, 20);
    testsupport::writeShowFrame(sprite);
    testsupport::writeFrameLabel(sprite, "two");
    testsupport::ActionAssembler a;
    a.gotoFrame(0).op(0x06).end();
    testsupport::writeDoAction(sprite, a.bytes());
    testsupport::writeRemoveObject(sprite, 28, 1);
    testsupport::writeShowFrame(sprite);
    testsupport::writeEnd(sprite);
    testsupport::writeDefineSprite(w, 5, 2, sprite.bytes());
    testsupport::SwfButtonRecord record;
    record.hitTest = true;
    record.characterId = 1;
    testsupport::writeDefineButton2(
        w, 6, false, {record},
        {{0x08, movie_test::note_actions("a")}, {0x04, movie_test::note_actions("b")}});
    testsupport::writeExportAssets(w, {{5, "sym"}, {1, "pic"}});
    testsupport::writeDefineSound(w, 7, 3, 1, true, false, 10, {1, 2, 3});
    testsupport::writeStartSound(w, 7);
    movie_test::place(w, 5, 1, "clip");
    movie_test::place(w, 6, 2, "button", 100, 100);
    movie_test::place(w, 2, 3);
    testsupport::writeDoAction(w, movie_test::note_actions("frame 0"));
    testsupport::writeShowFrame(w);
    movie_test::place(w, 0, 1, "", 300, 0, true);
    testsupport::writeRemoveObject(w, 28, 3);
    movie_test::place(w, 3, 4);
    testsupport::writeShowFrame(w);
    testsupport::writeEnd(w);
    return w.bytes();
}

class MovieFuzzTest : public movie_test::movie_fixture
{
};

TEST_F(MovieFuzzTest, MutatedMoviesPlayAndDrawWithoutFaults)
{
    const std::vector<std::uint8_t> tags = sample_tags();
    testsupport::SwfHeader header;
    header.frameCount = 2;
    std::mt19937 rng(20261214);
    for (int iteration = 0; iteration < 100; ++iteration)
    {
        std::vector<std::uint8_t> body = tags;
        const int mutations = 1 + static_cast<int>(rng() % 6);
        for (int m = 0; m < mutations; ++m)
        {
            const std::size_t at = rng() % body.size();
            // Damage takes three forms: a replaced byte, one flipped bit, or a cut. Later
            // mutations in the same iteration work on the result of earlier ones.
            switch (rng() % 3)
            {
            case 0:
                body[at] = static_cast<std::uint8_t>(rng());
                break;
            case 1:
                body[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            default:
                // Keeps the chosen byte as the last one, so the body never becomes empty and the
                // next rng() % body.size() never divides by zero.
                body.resize(at + 1);
                break;
            }
        }
        const bool compressed = (iteration & 1) != 0;
        smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
        // The header and the compression are applied after the damage, so they stay intact and the
        // mutations reach the tag parsing in both forms.
        def->read(testsupport::makeOwnedMemoryFile(SwfWriter::makeMovie(header, body, compressed)));
        smart_ptr<root> r = def->create_instance();
        sprite_instance* movie = static_cast<sprite_instance*>(r->get_root_movie());
        // Eight steps are more than the two frames in the header, so playback is also carried past
        // the last frame.
        for (int frame = 0; frame < 8; ++frame)
        {
            if (rng() % 3 == 0)
            {
                // The target ranges from -1 to 2, while the header's two frames are 0 and 1, so
                // jumps outside the movie are tried too.
                movie->goto_frame(static_cast<int>(rng() % 4) - 1);
                movie->set_play_state(flashrt::character::PLAY);
            }
            r->notify_mouse_state(static_cast<int>(rng() % 40), static_cast<int>(rng() % 40), 0);
            r->advance(1.0f / 30.0f, false);
            r->display();
            movie->get_topmost_mouse_entity(static_cast<float>(rng() % 800), static_cast<float>(rng() % 800));
        }
    }
    SUCCEED();
}

} // namespace
