// One tick of the server's position replication: the 12 players' newest drawn samples packed into
// the positions datagram through the match manager, beside packing the same fields straight into a
// byte buffer by hand.

#include "bench/BaselineRatio.h"
#include "game/mp/GenericDataPacket.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

constexpr int kPlayers = 12;

/// A server-side match of 12 players, each with a drawn history of 63 samples.
struct Match
{
    Match()
    {
        mp.MP_ResetGameDetails();
        mp.m_localPlayerIndex = 0;
        for (int i = 0; i < kPlayers; ++i)
        {
            MpPlayer* player = new MpPlayer(i, 0);
            for (int t = 0; t < 63; ++t)
                player->m_renderedPositions.push_back(
                    {100.0f + i * 10.0f + t, 200.0f - t, 30.0f + i, 1000 + t * 33});
            player->m_actionBits = i;
            player->m_aimPitch = static_cast<float>(i * 3 - 15);
            mp.m_players.push_back(player);
            mp.m_playerDetails[i].state = 1;
            mp.m_playerDetails[i].playerId = static_cast<std::int8_t>(i);
            mp.m_playerDetails[i].device = static_cast<std::int8_t>(i);
        }
    }
    ~Match()
    {
        for (MpPlayer* player : mp.m_players)
            delete player;
        mp.m_players.clear();
    }

    void Tick()
    {
        mp.MP_InitPositionsMessage();
        for (int i = 0; i < kPlayers; ++i)
            mp.MP_AddToPositionsMessage(i);
        benchmark::DoNotOptimize(mp.m_positionsBuffer[13 + 15 * kPlayers - 1]);
    }

    MpManager mp;
};

void put16(unsigned char*& out, unsigned value)
{
    *out++ = static_cast<unsigned char>(value >> 8);
    *out++ = static_cast<unsigned char>(value);
}

/// The same 12 messages written field by field into a plain buffer.
void PackDirectly(const Match& match, unsigned char* buffer)
{
    unsigned char* out = buffer + 13;
    for (const MpPlayer* player : match.mp.m_players)
    {
        const MpPlayer::PlayerPosition& p = player->m_renderedPositions.back();
        *out++ = 21;
        const unsigned time = static_cast<unsigned>(p.time);
        put16(out, time >> 16);
        put16(out, time & 0xFFFF);
        *out++ = static_cast<unsigned char>(player->m_index & 0x0F);
        *out++ = static_cast<unsigned char>(player->m_actionBits);
        put16(out, GenericDataPacket::FloatToHalf(p.x));
        put16(out, GenericDataPacket::FloatToHalf(p.y));
        put16(out, GenericDataPacket::FloatToHalf(p.z));
        *out++ = 0;
        *out++ = static_cast<unsigned char>((static_cast<int>(player->m_aimPitch * 0.5f) + 45) & 0x7F);
    }
    benchmark::DoNotOptimize(buffer[13 + 15 * kPlayers - 1]);
}

void BM_PositionsTick(benchmark::State& state)
{
    Match match;
    unsigned char buffer[2048] = {};
    for (auto _ : state)
        match.Tick();
    bench::setBaselineRatio(
        state, "vs_direct", [&] { match.Tick(); }, [&] { PackDirectly(match, buffer); });
}
BENCHMARK(BM_PositionsTick);

} // namespace
