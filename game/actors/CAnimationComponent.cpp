#include "game/actors/CAnimationComponent.h"

#include <algorithm>
#include <cmath>

void CAnimationComponent::HandleEvents(const char* name)
{
    if (name == nullptr)
        return;
    m_eventListeners.SendEvent(kEventAnimationEvent, &name);
}

int CAnimationComponent::AddClip(const std::string& name, int lengthMs)
{
    m_clips.push_back(SClip{name, lengthMs});
    return static_cast<int>(m_clips.size()) - 1;
}

int CAnimationComponent::GetAnimnationIdFromName(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_clips.size(); ++i)
        if (m_clips[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void CAnimationComponent::PlayAnimation(int id, int)
{
    if (id < 0 || id >= static_cast<int>(m_clips.size()))
        return;
    m_current = SCurrentAnimation();
    m_current.id = id;
    m_current.length = m_clips[id].length;
}

void CAnimationComponent::SetCurrentLoop(bool loop)
{
    if (HasCurrentAnimation())
        m_current.loop = loop;
}

void CAnimationComponent::SetCurrentSpeed(float speed)
{
    if (!HasCurrentAnimation())
        return;
    if ((speed < 0.0f) != (m_current.speed < 0.0f))
        m_current.position = static_cast<float>(m_current.length - 1) - m_current.position;
    m_current.speed = speed;
}

void CAnimationComponent::SetCurrentPosition(float position)
{
    if (!HasCurrentAnimation())
        return;
    const float last = static_cast<float>(std::max(m_current.length - 1, 0));
    m_current.position = std::min(std::max(position, 0.0f), last);
    m_current.ended = false;
}

void CAnimationComponent::Update(int elapsedMs)
{
    if (!m_enabled || !HasCurrentAnimation() || elapsedMs == 0 || m_current.ended)
        return;
    const float last = static_cast<float>(std::max(m_current.length - 1, 0));
    float position = m_current.position + static_cast<float>(elapsedMs) * m_current.speed;
    if (m_current.loop && m_current.length > 0)
    {
        const float length = static_cast<float>(m_current.length);
        position = std::fmod(position, length);
        if (position < 0.0f)
            position += length;
    }
    else if (m_current.speed >= 0.0f && position >= last)
    {
        position = last;
        m_current.ended = true;
    }
    else if (m_current.speed < 0.0f && position <= 0.0f)
    {
        // Playing backwards stops at the start.
        position = 0.0f;
        m_current.ended = true;
    }
    m_current.position = position;
}
