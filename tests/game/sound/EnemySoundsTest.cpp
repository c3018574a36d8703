// The voice groups' weapon remarks: a line chosen with the game's generator plays through the sound
// manager at the position given; groups without remarks, and ids outside the table, play nothing.

#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "game/objects/GameRandom.h"
#include "game/objects/ISoundServices.h"
#include "game/sound/EnemySoundsManager.h"
#include "game/sound/QoroSoundManager.h"
#include "tools/TempFolder.h"
#include "tools/wav/WavWriter.h"
#include "tools/soundpack/CSoundPackWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using vitrel::core::vector3d;

/// A sound pack holding every weapon remark of groups 10 and 11 over one short WAV.
class EnemySoundsTest : public ::testing::Test
{
protected:
    // Writes one short WAV and a pack in which every sound points at it, so the sounds differ only
    // by uid and label and a test can tell which line was chosen from its label alone. The labels
    // are read from the voice table itself, not typed again here.
    void SetUp() override
    {
        // mkdtemp writes the folder's final name into its argument, so m_folder is a usable path
        // only after this call, and the paths below are built from it.
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_wav = std::string(m_folder) + "/line.wav";
        const std::vector<std::uint8_t> bytes =
            testsupport::WavWriter().Pcm(1, 22050, 16).Data(testsupport::WavWriter::Ramp16(0, 2205)).Bytes();
        FILE* file = std::fopen(m_wav.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        CSoundPackWriter pack;
        int uid = 0;
        std::vector<std::string> labels;
        for (int group : {10, 11})
            for (const std::string& label : EnemySoundsManager::GetInstance()->GetGroup(group).weaponSounds)
                labels.push_back(label);
        const EnemySoundsManager::EnemySoundGroup& vazeri = EnemySoundsManager::GetInstance()->GetGroup(10);
        // The second test plays talk and support lines of group 10, so these have to be in the
        // pack beside the weapon remarks.
        labels.insert(labels.end(), vazeri.talkSounds.begin(), vazeri.talkSounds.end());
        labels.insert(labels.end(), vazeri.supportSounds.begin(), vazeri.supportSounds.end());
        // The uid counts up per entry, so a label listed twice would still get a uid of its own.
        for (const std::string& label : labels)
            pack.AddSound({{"uid", std::to_string(uid++)},
                           {"label", label},
                           {"filename", m_wav},
                           {"format", "pcm"},
                           {"group", "0"}});
        pack.AddGroup({{"uid", "0"}, {"pos3d", "no"}});
        m_pack = std::string(m_folder) + "/pack.xml";
        ASSERT_TRUE(pack.Save(m_pack));
    }
    void TearDown() override
    {
        // The engine and the file system instance are taken down before the files they may have
        // open are removed. Both are global, so leaving them would carry one test's state into the
        // next.
        qoro::QoroEngine::DestroyQoroEngine();
        qoro::FileSystemInterface::DestroyInstance();
        std::remove(m_wav.c_str());
        std::remove(m_pack.c_str());
        // rmdir removes only an empty folder, so the WAV and the pack have to be deleted first.
        rmdir(m_folder);
    }

    testsupport::TempPattern m_folder{"voice-test-"};
    std::string m_wav;
    std::string m_pack;
};

TEST_F(EnemySoundsTest, AWeaponRemarkOfTheGroupPlaysChosenByTheGamesGenerator)
{
    // From seed 0 the second draw is 18256: 18256 mod 6 = 4 and 18256 mod 3 = 1.
    const struct
    {
        int group;
        std::vector<std::string> played;
    } cases[] = {
        {10, {"vfx_misc_vazeri_322"}}, {11, {"vfx_misc_zavizuv_325"}}, {0, {}}, {18, {}}, {19, {}}, {-1, {}},
    };
    // The requests go through ISoundServices::Get() but the result is read from this manager, so
    // it has to exist before the first request.
    QoroSoundManager manager;
    ASSERT_EQ(manager.GetSoundPack().LoadXML(m_pack.c_str()), 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.group);
        // The played labels are recorded while a cinematic runs; starting one empties the record.
        manager.OnStartCinematic();
        // The seed is set again for each case, so a case's line does not depend on the draws of
        // the cases before it.
        g_nRandomSeed = 0;
        ISoundServices::Get()->PlayWeaponVoice(c.group, vector3d<float>(1, 2, 3));
        // Groups 0 and 18 are in the table but have no remarks, while 19 and -1 lie just outside
        // it. All four must leave the record empty.
        EXPECT_EQ(manager.GetCinematicLabels(), c.played);
    }
}

TEST_F(EnemySoundsTest, ARemotePlayersTalkAndSupportLinesReachTheSoundManager)
{
    QoroSoundManager manager;
    ASSERT_EQ(manager.GetSoundPack().LoadXML(m_pack.c_str()), 1);
    manager.OnStartCinematic();
    // The voices are a shared instance that accepts a talk line only after a full interval counted
    // by Update, so this call opens the interval whatever ran earlier.
    EnemySoundsManager::GetInstance()->Update(EnemySoundsManager::kTalkIntervalMs);
    g_nRandomSeed = 0;
    // 18256 mod 4 = 0; the support line must wait for the talk interval.
    ISoundServices::Get()->PlayTalkSound(10, vector3d<float>(1, 2, 3), 2);
    // No time has passed since the talk line, so this request is refused. It shows in the expected
    // list only by its absence: two labels for three requests.
    ISoundServices::Get()->PlaySupportSound(10, vector3d<float>(1, 2, 3));
    EnemySoundsManager::GetInstance()->Update(EnemySoundsManager::kTalkIntervalMs);
    g_nRandomSeed = 0;
    // 18256 mod 3 = 1.
    ISoundServices::Get()->PlaySupportSound(10, vector3d<float>(1, 2, 3));
    EXPECT_EQ(manager.GetCinematicLabels(),
              (std::vector<std::string>{"vfx_misc_vazeri_261", "vfx_misc_vazeri_196"}));
    g_nRandomSeed = 0;
    // Group 10 has three help lines, so the drawn index is 18256 mod 3 = 1. Group 9 has none and
    // answers -1.
    EXPECT_EQ(ISoundServices::Get()->GetRandomHelpSoundIndex(10), 1);
    EXPECT_EQ(ISoundServices::Get()->GetRandomHelpSoundIndex(9), -1);
}

TEST(EnemySoundsTableTest, OnlyThreeGroupsHaveWeaponRemarks)
{
    EnemySoundsManager* voices = EnemySoundsManager::GetInstance();
    EXPECT_EQ(voices->GetGroup(12).weaponSounds,
              (std::vector<std::string>{"vfx_misc_rirodad_327", "vfx_misc_rirodad_328",
                                        "vfx_misc_rirodad_329", "vfx_misc_rirodad_330"}));
    // Covers groups 0 to 9 and 13 to 18. A group that gains remarks in the table fails here until
    // the bounds are changed.
    for (int group = 0; group < EnemySoundsManager::kGroupCount; ++group)
        if (group < 10 || group > 12)
        {
            EXPECT_TRUE(voices->GetGroup(group).weaponSounds.empty()) << group;
        }
}

} // namespace
