// Sound packs written by the sound-pack writer and read back: sections, defaults, keywords,
// derived names, lookups by uid and by name, event selection, and hostile documents.
#include "QoroFileFixtures.h"

#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroSoundPackXML.h"
#include "tools/soundpack/CSoundPackWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace
{

using qoro::QoroSoundPackXML;

// Each test gets its own directory and pack. The members are destroyed in reverse order, so the
// pack goes before the directory its file came from. TearDown runs before either and drops the
// shared FileSystemInterface instance, so no test inherits it from the one before.
class SoundPackTest : public testing::Test
{
protected:
    void TearDown() override { qoro::FileSystemInterface::DestroyInstance(); }

    /// Writes the document and loads it; returns LoadXML's result.
    int Load(const CSoundPackWriter& writer, bool byteOrderMark = false)
    {
        const std::string path = dir.File("pack.xml");
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function returning int.
        EXPECT_TRUE(writer.Save(path, byteOrderMark));
        // The file name is the same for every call, so a second load in one test overwrites the
        // file and reads it into the same pack object.
        return pack.LoadXML(path.c_str());
    }
    int LoadText(const std::string& text) { return pack.LoadXML(dir.Write("pack.xml", text).c_str()); }

    qoro_test::TempDir dir;
    QoroSoundPackXML pack;
};

// The pack most tests start from. Its gaps matter as much as its entries: sounds 0 and 5, group 0
// and several attributes are left out on purpose of the checks on defaults, so adding them here
// changes what those checks expect.
CSoundPackWriter Sample()
{
    CSoundPackWriter w;
    // Sound 1 sets no 3D type of its own; it belongs to group 2, whose "relative" is what its
    // emitter information reports. Its parameter text has three pieces against a count of 2.
    w.AddSound({{"uid", "1"},
                {"label", "gun_01"},
                {"format", "ogg"},
                {"loop", "yes"},
                {"bank", "200"},
                {"group", "2"},
                {"priority", "7"},
                {"loadingflags", "load to ram"},
                {"maxgainmod", "1.2"},
                {"customparam", "a;b;c"},
                {"customparamqty", "2"}});
    // Near misses: "Y" is expected to read as not looping, and gain limits that are both 1.0 count
    // as no gain change although they are written out. The minimum pitch of 0.9 does count as a
    // change.
    w.AddSound({{"uid", "2"},
                {"label", "theme"},
                {"format", "qrn"},
                {"loop", "Y"},
                {"mingainmod", "1.0"},
                {"maxgainmod", "1.0"},
                {"minpitchmod", "0.9"},
                {"refdistance", "12.5"}});
    // With no file name and a format that reads back as -1, this sound ends up with a null file
    // name instead of one derived from its label.
    w.AddSound({{"uid", "3"}, {"label", "Step"}, {"format", "wav"}, {"loop", "no"}});
    w.AddSound({{"uid", "4"}, {"label", "STEP"}, {"filename", "sfx/step.wav"}, {"format", "adpcm"}});
    w.AddSound({{"uid", "6"}, {"label", "far"}});
    // A size of 7 covers uid 6 although only five sounds are defined, which leaves 0 and 5 as
    // holes inside the section.
    w.SetSectionSize(CSoundPackWriter::SOUNDS, "7");
    w.AddGroup({{"uid", "1"}, {"pos3d", "yes"}, {"bus", "AUX1"}, {"name", "Weapons"}});
    w.AddGroup({{"uid", "2"}, {"pos3d", "relative"}, {"name", "Voices"}});
    w.AddGroup({{"uid", "3"}, {"pos3d", "no"}});
    w.AddGroupMask("MUSIC", 2);
    w.AddGroupMask("SFX", 12);
    w.AddGroupMask("music", 6); // the later, in any case, replaces it
    w.AddGroupMask("VFX", 0);   // ok
    // An entry with a label but no mask value; looking it up is expected to fail and give 0.
    w.Add(CSoundPackWriter::GROUPMASKS, {{"label", "NOMASK"}});
    w.AddBank({{"uid", "1"},
               {"name", "Weapons"},
               {"behaviour", "steal lowest priority"},
               {"maxplaybacks", "4"},
               {"threshold", "-5"}});
    w.AddBank({{"uid", "2"}, {"name", "Ambience"}});
    // The value list mixes a comma with a space and a bare comma, and must still read as 3, 5 and
    // 9. The params give a window of 1 and a probability of 80.
    w.AddEvent(
        {{"uid", "0"}, {"label", "Shots"}, {"type", "random"}, {"value", "3, 5,9"}, {"params", "1;80"}});
    return w;
}

TEST_F(SoundPackTest, SoundsReadBackWithDefaultsKeywordsAndDerivedNames)
{
    ASSERT_EQ(Load(Sample()), 1);
    struct Case
    {
        int uid;
        const char* fileName;
        int format;
        bool loop;
    } cases[] = {{1, "gun_01.ogg", 2, true},
                 {2, "theme.qrn", 4, false},
                 {3, nullptr, -1, false},
                 {4, "sfx/step.wav", 1, false},
                 {6, nullptr, -1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uid);
        qoro::DataSourceInfoXML d{};
        ASSERT_EQ(pack.GetDataSourceInfo(c.uid, d), 1);
        if (c.fileName)
        {
            EXPECT_STREQ(d.fileName, c.fileName);
        }
        else
        {
            EXPECT_EQ(d.fileName, nullptr);
        }
        EXPECT_EQ(d.format, c.format);
        int priority = -1, group = -1;
        // Starts as the opposite of the expected value, so a call that leaves the output untouched
        // fails the check below.
        bool loop = !c.loop;
        qoro::Qoro3DSoundType type3d;
        const char* bus = nullptr;
        ASSERT_EQ(pack.GetEmitterInfo(c.uid, priority, group, loop, type3d, bus), 1);
        EXPECT_EQ(loop, c.loop);
    }
    qoro::DataSourceInfoXML gun{};
    // The label was written as "gun_01"; sound labels are found whatever their case.
    ASSERT_EQ(pack.GetDataSourceInfo("GUN_01", gun), 1);
    EXPECT_EQ(gun.uid, 1);
    EXPECT_EQ(gun.bank, -56); // 200 in a signed byte
    EXPECT_EQ(gun.group, 2);
    EXPECT_EQ(gun.loadingFlags, qoro::QORO_SOURCE_LOAD_TO_RAM);
    qoro::EmitterInfoXML e{};
    ASSERT_EQ(pack.GetEmitterInfo("gun_01", e), 1);
    EXPECT_EQ(e.priority, 7);
    // Taken from group 2, which sound 1 names.
    EXPECT_EQ(e.type3d, qoro::QORO_3D_LISTENER_RELATIVE);
    EXPECT_TRUE(e.gainModified);
    EXPECT_FALSE(e.pitchModified);
    EXPECT_FLOAT_EQ(e.maxGainMod, 1.2f);
    // Sound 1 sets neither distance, so 100 and 5000 are the defaults. Sound 2 below overrides the
    // first with 12.5.
    EXPECT_FLOAT_EQ(e.refDistance, 100.0f);
    EXPECT_FLOAT_EQ(e.maxDistance, 5000.0f);
    ASSERT_EQ(pack.GetEmitterInfo(2, e), 1);
    EXPECT_FALSE(e.gainModified);
    EXPECT_TRUE(e.pitchModified);
    EXPECT_FLOAT_EQ(e.refDistance, 12.5f);
    // Custom parameters: a;b;c with a count of 2.
    const char* param = "x";
    EXPECT_EQ(pack.GetSoundCustomParam(1, 0, param), 1);
    EXPECT_STREQ(param, "a");
    EXPECT_EQ(pack.GetSoundCustomParam("gun_01", 1, param), 1);
    // The count limits the number of pieces, so the last one keeps the rest of the text with its
    // separator: "a;b;c" in two pieces is "a" and "b;c".
    EXPECT_STREQ(param, "b;c");
    EXPECT_EQ(pack.GetSoundCustomParam(1, 2, param), 0);
    EXPECT_EQ(param, nullptr);
    // Made non-null again, so that the null check after the next call shows that the call itself
    // cleared it.
    param = "x";
    EXPECT_EQ(pack.GetSoundCustomParam(1, -1, param), 0);
    EXPECT_EQ(param, nullptr);
    // Labels differing only in case: the later sound.
    EXPECT_EQ(pack.GetSoundUid("step"), 4);
    EXPECT_EQ(pack.GetSoundUid("Step"), 4);
    EXPECT_EQ(pack.GetSoundUid("nothing"), -1);
    // Sound 0 was never defined but its default uid matches its index; 5 fails.
    EXPECT_EQ(pack.GetDataSourceInfo(0, gun), 1);
    // Uid 5 is inside the section, but its untouched entry still carries the default uid 0, which
    // does not match 5.
    EXPECT_EQ(pack.GetDataSourceInfo(5, gun), 0);
    EXPECT_EQ(pack.GetDataSourceInfo(7, gun), 0);
    EXPECT_EQ(pack.GetDataSourceInfo(-1, gun), 0);
}

TEST_F(SoundPackTest, GroupsMasksAndBanks)
{
    ASSERT_EQ(Load(Sample()), 1);
    qoro::GroupInfoXML g{};
    for (int uid = 0; uid <= 3; ++uid)
        EXPECT_EQ(pack.GetGroupInfo(uid, g), 1) << uid; // size 3: uids 0..3
    EXPECT_EQ(pack.GetGroupInfo(4, g), 0);
    ASSERT_EQ(pack.GetGroupInfo(0, g), 1);
    // Missing texts of a group read as empty strings, unlike a sound's missing file name, which is
    // null.
    EXPECT_STREQ(g.bus, "");
    EXPECT_STREQ(g.name, "");
    EXPECT_EQ(g.type3d, qoro::QORO_3D_NONE);
    ASSERT_EQ(pack.GetGroupInfo("Weapons", g), 1);
    EXPECT_EQ(g.uid, 1);
    EXPECT_STREQ(g.bus, "AUX1");
    EXPECT_EQ(g.type3d, qoro::QORO_3D_WORLD);
    // Group names must match in case, and so must bank names further down. Sound labels and mask
    // labels need not.
    EXPECT_EQ(pack.GetGroupUid("weapons"), -1);
    int mask = -1;
    EXPECT_EQ(pack.GetGroupMask("Music", mask), 1);
    // "MUSIC" was set to 2 and then "music" to 6; both spellings share one entry, which a third
    // spelling finds here.
    EXPECT_EQ(mask, 6);
    EXPECT_EQ(pack.GetGroupMask("sfx", mask), 1);
    EXPECT_EQ(mask, 12);
    EXPECT_EQ(pack.GetGroupMask("NOMASK", mask), 0);
    // The failed lookup overwrites the 12 left by the call before it.
    EXPECT_EQ(mask, 0);

    qoro::BankInfoXML b{};
    ASSERT_EQ(pack.GetBankInfo("Weapons", b), 1);
    EXPECT_EQ(b.behaviour, qoro::PRIORITY_BANK_STEAL_LOWEST);
    EXPECT_EQ(b.maxPlaybacks, 4);
    EXPECT_EQ(b.threshold, -5);
    EXPECT_EQ(pack.GetBankUid("weapons"), -1);
    int threshold = 0, playbacks = 0;
    qoro::PriorityBankBehavior behaviour;
    ASSERT_EQ(pack.GetBankInfo(2, threshold, playbacks, behaviour), 1);
    EXPECT_EQ(behaviour, qoro::PRIORITY_BANK_REFUSE);
    // Bank 2 sets neither limit, so these are defaults: the largest int for playbacks, and for the
    // threshold its negative, which is one above the lowest int.
    EXPECT_EQ(playbacks, 2147483647);
    EXPECT_EQ(threshold, -2147483647);
}

TEST_F(SoundPackTest, MasksOfAnEarlierLoadStayUnlessSetAgain)
{
    ASSERT_EQ(Load(Sample()), 1);
    // The second document holds a single mask and no sounds, so whatever else is found afterwards
    // must come from the first load.
    CSoundPackWriter other;
    other.AddGroupMask("SFX", 1);
    ASSERT_EQ(Load(other), 1);
    int mask = 0;
    EXPECT_EQ(pack.GetGroupMask("MUSIC", mask), 1);
    EXPECT_EQ(mask, 6);
    EXPECT_EQ(pack.GetGroupMask("SFX", mask), 1);
    EXPECT_EQ(mask, 1);
    EXPECT_EQ(pack.GetSoundUid("gun_01"), -1); // definitions are replaced
}

TEST_F(SoundPackTest, EventsReadWindowProbabilityAndCursor)
{
    CSoundPackWriter w = Sample();
    // Here the params are separated by a space instead of a semicolon, and give window 0 and
    // probability 0.
    w.AddEvent({{"uid", "1"},
                {"label", "Never"},
                {"type", "playlist"},
                {"value", "1"},
                {"params", "0 0"},
                {"customparam", "x"},
                {"customparamqty", "3"}});
    // Both params are out of range: with no sounds the window of 4 comes down to 0, and the
    // probability of 120 is held at 100.
    w.AddEvent({{"uid", "2"}, {"label", "Empty"}, {"type", "pl_random"}, {"params", "4;120"}});
    testing::internal::CaptureStdout();
    ASSERT_EQ(Load(w), 1);
    // The whole output is compared, so this also shows that the corrected values of "Empty" are
    // not reported.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[QORO W3] Playback probability of Never is 0\n");
    qoro::EventInfoXML info{};
    ASSERT_EQ(pack.GetEventInfo("shots", info), 1);
    EXPECT_EQ(*info.sounds, (qoro::PackVector<int32_t>{3, 5, 9}));
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.window, 1);
    EXPECT_EQ(info.probability, 80);
    ASSERT_EQ(pack.GetEventInfo(2, info), 1);
    EXPECT_EQ(info.window, 0); // at most the sounds read so far
    EXPECT_EQ(info.probability, 100);
    // A "pl_random" event without sounds neither divides by zero nor chooses.
    int sound = 42;
    // The refused selection leaves its output alone, so the 42 is still there below. The custom
    // parameter lookups differ: they set theirs to null on failure.
    EXPECT_EQ(pack.GetEventSoundUid("Empty", sound), 0);
    EXPECT_EQ(pack.ResetEvent("Empty"), 1);
    EXPECT_EQ(sound, 42);
    // A count of 3 over a text without ";": the missing pieces read null.
    const char* param = nullptr;
    EXPECT_EQ(pack.GetEventCustomParam(1, 0, param), 1);
    EXPECT_STREQ(param, "x");
    EXPECT_EQ(pack.GetEventCustomParam("never", 2, param), 0);
    EXPECT_EQ(param, nullptr);
    EXPECT_EQ(pack.GetEventCustomParam(1, -3, param), 0);
    EXPECT_EQ(pack.GetEventCustomParam(9, 0, param), 0);
    // With probability 0 the call still succeeds, as the event exists. The result 1 says the event
    // was found, and a sound of -1 says that nothing plays this time.
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(pack.GetEventSoundUid(1, sound), 1);
        EXPECT_EQ(sound, -1);
    }
    EXPECT_EQ(pack.GetEventUid("SHOTS"), 0);
    // This is the label of a sound; sounds and events are looked up separately.
    EXPECT_EQ(pack.GetEventUid("gun_01"), -1);
    EXPECT_EQ(pack.GetEventSize("nothing"), -1);
}

/// An event of the three sounds 3, 5 and 9.
std::vector<int> Select(QoroSoundPackXML& pack, int count)
{
    std::vector<int> chosen;
    for (int i = 0; i < count; ++i)
    {
        // -2 marks an output that was not written, since -1 is a valid answer. Every call moves
        // the event on, so a second Select continues where the first one ended.
        int sound = -2;
        EXPECT_EQ(pack.GetEventSoundUid(0, sound), 1);
        chosen.push_back(sound);
    }
    return chosen;
}

TEST_F(SoundPackTest, SelectionFollowsTheEventsKindAndWindow)
{
    struct Case
    {
        const char* type;
        const char* params;
    };
    auto load = [this](const Case& c)
    {
        CSoundPackWriter w;
        w.AddEvent(
            {{"uid", "0"}, {"label", "e"}, {"type", c.type}, {"value", "3 5 9"}, {"params", c.params}});
        // The ASSERT leaves the lambda and not the test, so the selections after a failed load
        // would still run.
        ASSERT_EQ(Load(w), 1);
    };
    // A fixed seed, so choices drawn from std::rand repeat from run to run.
    std::srand(7);
    {
        // A window of 1 holds back the sound chosen last. It cannot come twice in a row, and 3 - 1
        // = 2 sounds are left to choose from.
        load({"random", "1"});
        const std::vector<int> s = Select(pack, 60);
        for (std::size_t i = 1; i < s.size(); ++i)
            EXPECT_NE(s[i], s[i - 1]) << i;
        EXPECT_EQ(pack.GetEventSize(0), 2);
    }
    {
        // Without a window nothing is held back and the pool stays at 3. If the three are equally
        // likely, the chance that 60 draws miss one of them is about 3 * (2/3)^60, well under one
        // in a billion.
        load({"random", "0"});
        const std::vector<int> s = Select(pack, 60);
        EXPECT_EQ(pack.GetEventSize(0), 3);
        EXPECT_EQ(std::set<int>(s.begin(), s.end()), (std::set<int>{3, 5, 9}));
    }
    {
        // The window is as large as the list, so the first three picks all differ. After that the
        // sound held back longest is the one to return, which repeats the first order with a
        // period of three.
        load({"random", "3"});
        const std::vector<int> s = Select(pack, 9);
        EXPECT_EQ(std::set<int>(s.begin(), s.begin() + 3), (std::set<int>{3, 5, 9}));
        for (std::size_t i = 3; i < s.size(); ++i)
            EXPECT_EQ(s[i], s[i - 3]) << i;
    }
    {
        // The list wraps after 9. Five picks end on 5, so without the reset the next one would be
        // 9 and not 3.
        load({"playlist", "0"});
        EXPECT_EQ(Select(pack, 5), (std::vector<int>{3, 5, 9, 3, 5}));
        ASSERT_EQ(pack.ResetEvent(0), 1);
        EXPECT_EQ(Select(pack, 2), (std::vector<int>{3, 5}));
    }
    {
        load({"pl_random", "0"});
        const std::vector<int> s = Select(pack, 6);
        const std::vector<int> cycle = {3, 5, 9};
        // The starting point is random but the order is not, so the expected row is worked out
        // from the first pick: 5 is at index 1, which makes the row 5, 9, 3, 5, 9, 3.
        const int start = static_cast<int>(std::find(cycle.begin(), cycle.end(), s[0]) - cycle.begin());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(s[static_cast<std::size_t>(i)], cycle[static_cast<std::size_t>((start + i) % 3)]);
    }
    {
        // Probability 50: about half yield −1, which changes neither pool nor cursor.
        load({"playlist", "0;50"});
        int none = 0;
        std::vector<int> played;
        for (int i = 0; i < 400; ++i)
        {
            int sound = -2;
            ASSERT_EQ(pack.GetEventSoundUid(0, sound), 1);
            if (sound == -1)
                ++none;
            else
                played.push_back(sound);
        }
        // For 400 even draws the mean is 200 and the standard deviation 10, so these bounds are
        // six deviations away on either side.
        EXPECT_GT(none, 140);
        EXPECT_LT(none, 260);
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_EQ(played[i], (std::vector<int>{3, 5, 9})[i % 3]);
    }
    {
        // Editing resets first: both chosen sounds are back in the pool.
        load({"random", "3"});
        // Two of the three sounds are now held back, which leaves a pool of 1.
        Select(pack, 2);
        EXPECT_EQ(pack.GetEventSize(0), 1);
        qoro::EventXmlEditable editable{};
        ASSERT_EQ(pack.GetEventEditableParam("E", editable), 1);
        EXPECT_EQ(editable.sounds->size(), 3u);
        // The reset set the cursor to the pool's size before the two came back (1).
        *editable.kind = 1;
        // The fields point into the pack's own event, so these writes take effect at the next
        // selection without a reload. With kind 1 the list plays in order: the cursor at 1 gives
        // 12, then it wraps to 11.
        editable.sounds->assign({11, 12});
        EXPECT_EQ(Select(pack, 3), (std::vector<int>{12, 11, 12}));
    }
}

TEST_F(SoundPackTest, EmitterInformationThroughASoundOrAnEvent)
{
    CSoundPackWriter w = Sample();
    // Asking through an event makes a real selection and advances the playlist. That is why the
    // same call below answers with sound 1 first and sound 2 next.
    w.AddEvent({{"uid", "1"}, {"label", "Guns"}, {"type", "playlist"}, {"value", "1,2"}});
    ASSERT_EQ(Load(w), 1);
    qoro::EmitterInfoXML info{};
    ASSERT_EQ(pack.GetEmitterInfoFromSoundOrEvent("theme", info), 1);
    EXPECT_EQ(info.uid, 2);
    ASSERT_EQ(pack.GetEmitterInfoFromSoundOrEvent("guns", info), 1);
    EXPECT_EQ(info.uid, 1);
    ASSERT_EQ(pack.GetEmitterInfoFromSoundOrEvent("guns", info), 1);
    EXPECT_EQ(info.uid, 2);
    EXPECT_EQ(pack.GetEmitterInfoFromSoundOrEvent("nothing", info), 0);
}

TEST_F(SoundPackTest, AByteOrderMarkIsRead)
{
    ASSERT_EQ(Load(Sample(), true), 1);
    // The lookup is the real check, since LoadXML also returns 1 for text that does not parse.
    EXPECT_EQ(pack.GetSoundUid("theme"), 2);
}

TEST_F(SoundPackTest, HostileDocumentsLeaveSafeTables)
{
    // 1 << 30 is 1073741824 entries. The load must give no sounds at all instead of a table of
    // that size.
    const std::string big = std::to_string(1 << 30);
    struct Case
    {
        const char* what;
        std::string text;
        int sounds; // sound uids 0..n-1 expected to answer GetDataSourceInfo
        int gunUid;
    } cases[] = {
        {"not XML", "<soundpack><sounds size=\"2\">", 0, -1},
        {"no root", "<other/>", 0, -1},
        {"no sections", "<soundpack/>", 0, -1},
        {"uid outside its section",
         "<soundpack><sounds size=\"1\"><sound uid=\"5\" label=\"gun\"/><sound uid=\"-1\" label=\"gun\"/>"
         "<sound label=\"gun\"/></sounds></soundpack>",
         1, -1},
        // A size larger than the file is fine: a 4001-sound pack that defines only sound 4000 (sound
        // 0 answers with its defaults, as its default uid is its index).
        {"size beyond the file",
         "<soundpack><sounds size=\"4001\"><sound uid=\"4000\" label=\"gun\"/></sounds></soundpack>", 1,
         4000},
        {"size beyond any pack",
         "<soundpack><sounds size=\"" + big + "\"><sound uid=\"0\" label=\"gun\"/></sounds></soundpack>", 0,
         -1},
        {"negative size",
         "<soundpack><sounds size=\"-3\"><sound uid=\"0\" label=\"gun\"/></sounds>"
         "<groups size=\"-1\"/><banks size=\"-7\"/><events size=\"-2\"/></soundpack>",
         0, -1},
        {"numbers that do not parse",
         "<soundpack><sounds size=\"x\"/><groups size=\"1\"><group uid=\"z\"/></groups></soundpack>", 0, -1},
        {"fine",
         "<soundpack><sounds size=\"1\"><sound uid=\"0\" label=\"gun\" customparam=\"a\" "
         "customparamqty=\"100000\"/></sounds></soundpack>",
         1, 0},
    };
    // All cases load into the same pack, so each one also shows that nothing of the previous
    // document is left: "gun" is at 4000 in one case and must be gone in the next. LoadXML returns
    // 1 for every text here, so the tables are what is judged.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        EXPECT_EQ(LoadText(c.text), 1);
        testing::internal::GetCapturedStdout();
        qoro::DataSourceInfoXML d{};
        // In the pack of 4001 sounds, uids 1 and 2 are inside the section but still carry the
        // default uid 0, so they fail just as they do when they are out of range.
        for (int uid = 0; uid < 3; ++uid)
            EXPECT_EQ(pack.GetDataSourceInfo(uid, d), uid < c.sounds ? 1 : 0) << uid;
        EXPECT_EQ(pack.GetSoundUid("gun"), c.gunUid);
        const char* param = nullptr;
        // In the last case this index is below the claimed count of 100000, but the text has a
        // single piece, so the result must still be null.
        pack.GetSoundCustomParam(0, 99999, param);
        EXPECT_EQ(param, nullptr);
        int sound = 0;
        // No case defines an event, so uid 0 must be refused, also after a section size of -2.
        EXPECT_EQ(pack.GetEventSoundUid(0, sound), 0);
    }
}

TEST_F(SoundPackTest, FilesThatCannotBeReadLoadNothing)
{
    // A result of 0 means that no text could be read, in contrast to malformed text, which gives
    // 1.
    EXPECT_EQ(pack.LoadXML(dir.File("absent.xml").c_str()), 0);
    EXPECT_EQ(pack.LoadXML(nullptr), 0);
    EXPECT_EQ(LoadText(""), 0); // nothing to read
    // The constructor that takes a path loads the file at once, with no call to LoadXML.
    QoroSoundPackXML direct(
        dir.Write("p.xml",
                  "<soundpack><sounds size=\"1\"><sound uid=\"0\" label=\"a\"/></sounds></soundpack>")
            .c_str());
    EXPECT_EQ(direct.GetSoundUid("A"), 0);
}

} // namespace
