#include "game/mp/MpPlayer.h"

#include "game/mp/MpManager.h"

MpPlayer::MpPlayer(int index, int) : m_index(index) {}

int MpPlayer::GetPlayerLevel() const
{
    return MpManager::MP_GetPlayerLevel(m_experience);
}

void MpPlayer::AddRenderedPosition(const PlayerPosition& position)
{
    m_renderedPositions.push_back(position);
    if (m_renderedPositions.size() > kRenderedPositionsKept)
        m_renderedPositions.erase(m_renderedPositions.begin(),
                                  m_renderedPositions.end() -
                                      static_cast<std::ptrdiff_t>(kRenderedPositionsKept));
}

vitrel::core::vector3d<float> MpPlayer::GetPositionInTime(const std::vector<PlayerPosition>& history,
                                                          int time)
{
    using vector3df = vitrel::core::vector3d<float>;
    if (history.empty())
        return vector3df(0.0f, 0.0f, 0.0f);
    const PlayerPosition& first = history.front();
    if (time <= first.time)
        return vector3df(first.x, first.y, first.z);
    for (std::size_t i = 1; i < history.size(); ++i)
    {
        const PlayerPosition& before = history[i - 1];
        const PlayerPosition& after = history[i];
        if (time > after.time)
            continue;
        const double span = static_cast<double>(after.time) - before.time;
        const float f =
            span > 0.0 ? static_cast<float>((static_cast<double>(time) - before.time) / span) : 1.0f;
        return vector3df(before.x + (after.x - before.x) * f, before.y + (after.y - before.y) * f,
                         before.z + (after.z - before.z) * f);
    }
    const PlayerPosition& last = history.back();
    return vector3df(last.x, last.y, last.z);
}

int MpPlayer::GetIndexOfPositionInTime(const std::vector<PlayerPosition>& history, int time)
{
    for (int i = static_cast<int>(history.size()) - 1; i >= 0; --i)
    {
        if (history[i].time <= time)
            return i;
    }
    return -1;
}
