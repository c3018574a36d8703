/*
 * Checks that calls made on the ISoundServices object arrive at the QoroSoundManager that exists
 * at that moment, and that the same calls are still accepted when none exists. A test fetches the
 * services pointer first, then builds a manager in an inner scope, which sets
 * QoroSoundManager::Singleton, and compares what the services did with the state of the manager or
 * its engine. When the scope ends the singleton is null again and the services are called once
 * more. The engine is shared state that the tests destroy themselves, after the manager is gone,
 * so that the next test begins without it.
 */
#include "engine/io/CMemoryStream.h"
#include "extern/qoro/src/QoroEngine.h"
#include "game/objects/ISoundServices.h"
#include "game/sound/QoroSoundManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(SoundManagerTest, TheListenerIsPlacedThroughTheServicesOnTheEngine)
{
    ISoundServices* services = ISoundServices::Get();
    ASSERT_NE(services, nullptr);
    {
        QoroSoundManager manager;
        EXPECT_EQ(QoroSoundManager::Singleton, &manager);
        ASSERT_NE(manager.GetEngine(), nullptr);
        services->SetListenerPos(vitrel::core::vector3d<float>(1, 2, 3),
                                 vitrel::core::vector3d<float>(0, 1, 0),
                                 vitrel::core::vector3d<float>(0, 0, 1));
        float x = 0, y = 0, z = 0;
        manager.GetEngine()->Get3DListenerPosition(x, y, z);
        EXPECT_EQ(x, 1.0f);
        EXPECT_EQ(y, 2.0f);
        EXPECT_EQ(z, 3.0f);
        float at[3], up[3];
        manager.GetEngine()->Get3DListenerOrientation(at[0], at[1], at[2], up[0], up[1], up[2]);
        // One component per vector is enough to tell them apart: if direction and up were swapped,
        // at[1] and up[2] would both read 0.
        EXPECT_EQ(at[1], 1.0f);
        EXPECT_EQ(up[2], 1.0f);
    }
    EXPECT_EQ(QoroSoundManager::Singleton, nullptr);
    // Without a manager the listener calls do nothing.
    services->SetListenerPos(vitrel::core::vector3d<float>(), vitrel::core::vector3d<float>(),
                             vitrel::core::vector3d<float>());
    qoro::QoroEngine::DestroyQoroEngine();
}

TEST(SoundManagerTest, TheLevelsCinematicsReachTheManagerThroughTheServices)
{
    ISoundServices* services = ISoundServices::Get();
    ASSERT_NE(services, nullptr);
    {
        QoroSoundManager manager;
        EXPECT_FALSE(manager.IsInCinematic());
        services->OnStartCinematic();
        EXPECT_TRUE(manager.IsInCinematic());
        services->OnSkipCinematic();
        EXPECT_FALSE(manager.IsInCinematic()) << "sounds after a skip are not the cinematic's";
        services->OnStartCinematic();
        services->OnStopCinematic();
        EXPECT_FALSE(manager.IsInCinematic());
    }
    // Without a manager the calls do nothing.
    services->OnStartCinematic();
    services->OnStopCinematic();
    qoro::QoroEngine::DestroyQoroEngine();
}

TEST(SoundManagerTest, SavedSoundsBlocksAreReadToTheirEndAndLeaveTheSoundsPaused)
{
    ISoundServices* services = ISoundServices::Get();
    ASSERT_NE(services, nullptr);
    // One record: uid 5, position (1, 2, 3), play position 0.5 s, music state "action".
    const std::vector<unsigned char> record{0, 0, 0,   5,    0x3F, 0x80, 0,   0,    0x40,
                                            0, 0, 0,   0x40, 0x40, 0,    0,   0x3F, 0,
                                            0, 0, 'a', 'c',  't',  'i',  'o', 'n',  0};
    // Four 0xFF bytes stand where the next record's uid would begin and end the block.
    const std::vector<unsigned char> end{0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<unsigned char> one = record;
    one.insert(one.end(), end.begin(), end.end());
    std::vector<unsigned char> tooMany;
    // 129 records is one more than the 128 a block may hold, so the block must be refused although
    // its end marker is present.
    for (int i = 0; i < 129; ++i)
        tooMany.insert(tooMany.end(), record.begin(), record.end());
    tooMany.insert(tooMany.end(), end.begin(), end.end());
    // Dropping the last three of the 27 bytes leaves the text as "acti", with neither its
    // terminating zero nor an end marker after it.
    std::vector<unsigned char> cut(record.begin(), record.end() - 3);

    struct Case
    {
        const char* name;
        // A reference, so the vectors above must outlive the table.
        const std::vector<unsigned char>& bytes;
        bool loaded;
    };
    const Case cases[] = {
        {"empty", end, true},
        {"one record", one, true},
        {"state text cut", cut, false},
        {"more than 128 records", tooMany, false},
    };
    {
        QoroSoundManager manager;
        // Nothing plays by label in this manager: its block is the end marker alone.
        CMemoryStream saved(16);
        services->Save(saved);
        EXPECT_EQ(std::vector<unsigned char>(saved.GetBuffer(), saved.GetBuffer() + saved.GetSize()), end);

        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Sets the flag to true before each load, so the false checked afterwards is the work
            // of this Load, also when it fails.
            services->ResumeAllSounds();
            EXPECT_TRUE(manager.soundsResumed);
            CMemoryStream stream(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()), false);
            EXPECT_EQ(services->Load(stream), c.loaded);
            if (c.loaded)
            {
                // Stopping exactly at the end matters because data saved after this block would be
                // read from there.
                EXPECT_EQ(stream.GetPos(), stream.GetSize());
            }
            EXPECT_FALSE(manager.soundsResumed);
        }
    }
    // Without a manager the block is still written and read past.
    CMemoryStream none(16);
    services->Save(none);
    // Four bytes are the end marker alone.
    EXPECT_EQ(none.GetSize(), 4);
    CMemoryStream stream(one.data(), static_cast<unsigned int>(one.size()), false);
    EXPECT_TRUE(services->Load(stream));
    EXPECT_EQ(stream.GetPos(), stream.GetSize());
    qoro::QoroEngine::DestroyQoroEngine();
}

} // namespace
