// The saved-sounds block of a level checkpoint: what is written, how it is read back and restarted
// paused, and how damaged blocks end.

#include "engine/io/CMemoryStream.h"
#include "game/objects/ISoundServices.h"
#include "game/sound/SoundStateManager.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/game/sound/LevelSoundsFixture.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace
{

using level_sounds_test::UidOf;
using vitrel::core::vector3d;
using Bytes = std::vector<std::uint8_t>;

// Helpers to take a saved block from the manager as plain bytes, to load one that a test may have
// damaged, and to ask the engine where a restarted sound sits. The base fixture has stopped the
// engine's thread, so stopped sounds leave and restarted ones advance only when a test calls Pass.
class SavedSoundsTest : public level_sounds_test::LevelSoundsFixture
{
protected:
    Bytes Saved()
    {
        // The bytes are copied into the result because the stream and its buffer do not outlast
        // this function.
        CMemoryStream stream(64);
        manager->Save(stream);
        return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    }

    /// Loads `block` followed by the int 0x01020304; false when the load refused the block. With
    /// `marker`, tells whether the stream was left right after the block.
    bool Load(const Bytes& block, bool* marker = nullptr)
    {
        // Works on a copy, so that the marker can be added without changing the caller's block.
        Bytes bytes = block;
        if (marker != nullptr)
            bytes.insert(bytes.end(), {0x01, 0x02, 0x03, 0x04});
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        const bool loaded = manager->Load(stream);
        // The ints are stored with the highest byte first, so the four added bytes read back as
        // 0x01020304 only if the load consumed exactly the block. One byte too many or too few
        // gives another value or a read error.
        if (marker != nullptr)
            *marker = stream.ReadInt() == 0x01020304 && !stream.HasError();
        return loaded;
    }

    vector3d<float> PositionOf(CustomEmitterHandle& emitter)
    {
        vector3d<float> at;
        engine->Get3DEmitterPosition(emitter, at.X, at.Y, at.Z);
        return at;
    }
};

// A record: uid 4 ("sfx_shot") at (1, 2, 3), play position 0, no state.
const Bytes kShotRecord = {0x00, 0x00, 0x00, 0x04, 0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00,
                           0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// The int -1 where the next uid would stand, which ends the list.
const Bytes kEnd = {0xFF, 0xFF, 0xFF, 0xFF};

// Joins the parts in order and repeats only the first one: a record and the end marker with a
// count of 129 give 129 records and a single marker.
Bytes Join(std::initializer_list<Bytes> parts, int repeatFirst = 1)
{
    Bytes out;
    bool first = true;
    for (const Bytes& part : parts)
    {
        for (int i = 0; i < (first ? repeatFirst : 1); ++i)
            out.insert(out.end(), part.begin(), part.end());
        first = false;
    }
    return out;
}

// A record is the uid, three floats for the position, the play position and the state as text
// closed by a 0 byte. With an empty state that makes 4 + 12 + 4 + 1 = 21 bytes, and with "fight"
// it makes 26. The expected bytes are written out in full, so a change in field order or byte
// order shows here.
TEST_F(SavedSoundsTest, TheBlockHoldsOneRecordPerSavedLabelAndEndsWithMinusOne)
{
    struct Case
    {
        const char* name;
        std::function<void(QoroSoundManager&)> play;
        Bytes expected;
    };
    const Case cases[] = {
        {"nothing plays", [](QoroSoundManager&) {}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"native music saves its state",
         [](QoroSoundManager& m)
         {
             m.Play("m_native", vector3d<float>(1, 2, 3), 0, false);
             m.SetInteractiveMusicState("m_native", "fight");
         },
         {0x00, 0x00, 0x00, 0x01, 0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x40, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 'f',  'i',  'g',  'h',  't',  0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"WAV music saves an empty state",
         [](QoroSoundManager& m)
         {
             m.Play("m_theme", vector3d<float>(0.5f, 0, -2), 0, false);
             m.SetInteractiveMusicState("m_theme", "fight");
         },
         {0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"two emitters of one music label write one record, the older",
         [](QoroSoundManager& m)
         {
             m.Play("m_theme", vector3d<float>(1, 0, 0), 0, false);
             m.Play("m_theme", vector3d<float>(2, 0, 0), 0, false);
         },
         {0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"the listed exceptions: music left out, a sound effect kept",
         [](QoroSoundManager& m)
         {
             m.Play("m_cutscene_dda_intro", vector3d<float>(), 0, false);
             m.Play("sfx_shot", vector3d<float>(), 0, false);
             m.Play("vfx_line", vector3d<float>(), 0, false);
             m.Play("sfx_park_qte_win_part_1", vector3d<float>(7, 7, 7), 0, false);
         },
         // Its group does not position it, so it sits at the origin.
         {0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The pass after the stop lets the engine drop the old emitters; otherwise sounds of the
        // previous case could end up in this case's block.
        manager->StopAllSounds(0);
        Pass(0.1f);
        c.play(*manager);
        EXPECT_EQ(Saved(), c.expected);
    }

    // A stopped sound is not saved.
    manager->StopAllSounds(0);
    Pass(0.1f);
    manager->Play("m_theme", vector3d<float>(), 0, false);
    manager->Stop("m_theme", 0);
    Pass(0.1f);
    EXPECT_EQ(Saved(), kEnd);
}

TEST_F(SavedSoundsTest, LoadRestartsTheSavedSoundsPausedWithTheirPositionAndState)
{
    manager->Play("m_native", vector3d<float>(1, 2, 3), 0, false);
    manager->SetInteractiveMusicState("m_native", "fight");
    manager->Play("sfx_park_qte_win_part_1", vector3d<float>(), 0, false);
    const Bytes block = Saved();

    manager->StopAllSounds(0);
    Pass(0.1f);
    // A state and a sound that the block does not hold, set after saving. The load must remove
    // both, which the checks on m_club and sfx_shot confirm.
    manager->SetInteractiveMusicState("m_club", "outside");
    manager->Play("sfx_shot", vector3d<float>(), 0, false);
    // Sets the flag to true beforehand, so that finding it false after the load proves the load
    // cleared it.
    manager->ResumeAllSounds();
    ASSERT_TRUE(manager->soundsResumed);

    bool marker = false;
    EXPECT_TRUE(Load(block, &marker));
    EXPECT_TRUE(marker) << "the stream is left right after the block";
    EXPECT_FALSE(manager->soundsResumed);
    // The states are those of the checkpoint only.
    EXPECT_EQ(SoundStateManager::GetInstance()->GetInteractiveMusicState("m_native"), "fight");
    EXPECT_EQ(SoundStateManager::GetInstance()->GetInteractiveMusicState("m_club"), "");

    // Time passes before the status is read, so the sounds are shown to stay paused while the
    // engine runs, and not just at the moment they were started.
    Pass(0.2f);
    std::vector<CustomEmitterHandle> music = EmittersOf("m_native");
    std::vector<CustomEmitterHandle> win = EmittersOf("sfx_park_qte_win_part_1");
    ASSERT_EQ(music.size(), 1u);
    ASSERT_EQ(win.size(), 1u);
    EXPECT_EQ(engine->GetStatus(music[0]), 2) << "paused";
    EXPECT_EQ(engine->GetStatus(win[0]), 2) << "paused";
    EXPECT_EQ(PositionOf(music[0]), vector3d<float>(1, 2, 3));
    EXPECT_TRUE(EmittersOf("sfx_shot").empty()) << "what played before the load is stopped";

    // The load leaves the sounds waiting; this call is what sets them going.
    manager->ResumeAllSounds();
    Pass(0.2f);
    EXPECT_EQ(PlayingCount("m_native"), 1);
    EXPECT_EQ(PlayingCount("sfx_park_qte_win_part_1"), 1);
}

// Both records name uid 0 and differ only in x, where 0x3F800000 is 1 and 0x40000000 is 2. The
// single emitter at x = 1 shows that the first record won and the second neither added a sound nor
// moved the existing one.
TEST_F(SavedSoundsTest, ARecordWhoseSoundAlreadyPlaysIsSkipped)
{
    const Bytes first = {0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes second = {0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(Load(Join({first, second, kEnd})));
    std::vector<CustomEmitterHandle> theme = EmittersOf("m_theme");
    ASSERT_EQ(theme.size(), 1u);
    EXPECT_EQ(PositionOf(theme[0]), vector3d<float>(1, 0, 0));
}

// Damaged blocks end without a hang: at the end of the data, at a read error or after 128 records;
// the records read before the damage are restarted, and the result tells the level of the damage.
TEST_F(SavedSoundsTest, DamagedBlocksEndAndUnknownUidsAreSkipped)
{
    // 0x4D is uid 77, while the pack's uids run from 0 to 12. The record is otherwise complete, so
    // it can be read past.
    const Bytes unknown = {0x00, 0x00, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The uid is -5. Only -1 ends the list, so a reader that stopped at any negative uid would
    // leave the stream in the middle of the block.
    const Bytes negative = {0xFF, 0xFF, 0xFF, 0xFB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes stateWithoutEnd = {0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'a',  'b'};
    struct Case
    {
        const char* name;
        Bytes block;
        // The expected result of the load: whether the block was read up to its end marker.
        bool whole;
        // How many emitters of sfx_shot the load leaves. Even 128 records give one, since a record
        // whose sound already plays is skipped.
        std::size_t shots;
        bool logged;
    };
    const Case cases[] = {
        {"no data", {}, false, 0, true},
        {"cut inside a uid", {0x00, 0x00}, false, 0, true},
        {"cut inside a record", {0x00, 0x00, 0x00, 0x04, 0x3F, 0x80, 0x00, 0x00}, false, 0, true},
        {"a state without its 0 byte", stateWithoutEnd, false, 0, true},
        {"no end marker", kShotRecord, false, 1, true},
        {"129 records", Join({kShotRecord, kEnd}, 129), false, 1, true},
        {"128 records and the end marker", Join({kShotRecord, kEnd}, 128), true, 1, false},
        {"a uid the pack lacks", Join({unknown, kEnd}), true, 0, true},
        {"a negative uid other than the marker", Join({negative, kEnd}), true, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager->StopAllSounds(0);
        Pass(0.1f);
        // Created after the stop and the pass, so it holds only what the load itself logs.
        vitrel::test::LogCapture log;
        bool marker = false;
        // The marker bytes follow a damaged block too and are then read as its data. After a
        // record without an end marker they form the uid 0x01020304, and the data ends inside that
        // second record. They contain no 0 byte, so they cannot close the unfinished state either.
        EXPECT_EQ(Load(c.block, &marker), c.whole);
        EXPECT_EQ(!log.entries.empty(), c.logged) << "damage and unknown sounds are logged";
        // The place where a refused load leaves the stream is not fixed, so the marker counts only
        // for whole blocks.
        if (c.whole)
        {
            EXPECT_TRUE(marker) << "the stream is left right after the block";
        }
        // Sounds restarted before the damage stay: the block without an end marker is refused and
        // still leaves its one shot.
        EXPECT_EQ(EmittersOf("sfx_shot").size(), c.shots);
        EXPECT_FALSE(manager->soundsResumed);

        // Without a manager the block is read past in the same way.
        CMemoryStream stream(c.block.data(), static_cast<unsigned>(c.block.size()), false);
        // This stream holds the bare block without the marker, so for a whole block the reader
        // must stop exactly at the end of the data.
        EXPECT_EQ(QoroSoundManager::SkipSavedSounds(stream), c.whole);
        if (c.whole)
        {
            EXPECT_EQ(stream.GetPos(), stream.GetSize());
        }
    }
}

} // namespace
