#include "game/mp/MpManager.h"
#include "game/mp/TrackingLog.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace
{

TEST(TrackingLogTest, DetailsAreMappedToTheServerIds)
{
    std::unique_ptr<TrackingLog> log(new TrackingLog());
    EXPECT_EQ(TrackingLog::Singleton, log.get());
    const int before = static_cast<int>(std::time(nullptr));
    log->AddEntry(1949, 2, 1, 2, 7, 3, 1, 24, 5, 31, 68, -20, 9);
    log->AddEntry(1952, -1, 3, 3, -1, 0, -1, 0, 37, 30, 0, -1, -1);
    log->AddEntry(1955, -5, 4, 4, 0, -1, 0, 69, 38, 69, 69, 0, 0); // beyond the tables: kept as given
    const int after = static_cast<int>(std::time(nullptr));
    ASSERT_EQ(log->GetCount(), 3);
    const int expected[3][14] = {
        {1949, 0, 1963, 1973, 1977, 7, 2018, 2089, 2101, 1983, 0, 2143, -20, 9},
        {1952, 0, -1, 1974, 2150, -1, 2015, -1, 2109, 2015, 2107, 2109, -1, -1},
        {1955, 0, -5, 4, 4, 0, -1, 2088, 69, 38, 69, 69, 0, 0},
    };
    for (int e = 0; e < 3; ++e)
    {
        const int* entry = log->GetEntry(e);
        EXPECT_GE(entry[1], before);
        EXPECT_LE(entry[1], after);
        for (int i = 0; i < 14; ++i)
        {
            if (i != 1)
            {
                EXPECT_EQ(entry[i], expected[e][i]) << "entry " << e << " index " << i;
            }
        }
    }
    for (int i = 0; i < TrackingLog::ENTRY_INTS; ++i)
        EXPECT_EQ(log->GetEntry(3)[i], 0);
    log.reset();
    EXPECT_EQ(TrackingLog::Singleton, nullptr);
}

TEST(TrackingLogTest, AFullLogDropsNewEvents)
{
    std::unique_ptr<TrackingLog> log(new TrackingLog());
    for (int i = 0; i < TrackingLog::MAX_ENTRIES; ++i)
        log->AddEntry(2678, i, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    log->AddEntry(2679, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(log->GetCount(), TrackingLog::MAX_ENTRIES);
    EXPECT_EQ(log->GetEntry(TrackingLog::MAX_ENTRIES - 1)[0], 2678);
    EXPECT_EQ(log->GetEntry(TrackingLog::MAX_ENTRIES - 1)[2], 1961 + 1999);
    log->Init();
    EXPECT_EQ(log->GetCount(), 0);
    EXPECT_EQ(log->GetEntry(0)[0], 0);
}

TEST(MpManagerTest, PlayerLevelsFollowTheThresholds)
{
    const struct
    {
        int experience, level;
    } cases[] = {{-5, 1},      {0, 1},       {79, 1},         {80, 2},    {199, 2},
                 {200, 3},     {4000, 15},   {5599, 15},      {5600, 16}, {558000, 71},
                 {655199, 71}, {655200, 72}, {2000000000, 72}};
    for (const auto& c : cases)
        EXPECT_EQ(MpManager::MP_GetPlayerLevel(c.experience), c.level) << c.experience;
}

} // namespace
