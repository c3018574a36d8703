#include "app/GS_EndMultiplayer.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "engine/core/IDevice.h"
#include "engine/video/IVideoDriver.h"
#include "game/mp/MpManager.h"
#include "game/shop/CGameSettings.h"

#include <algorithm>

namespace
{

constexpr int kFadeMs = 3000;
constexpr int kInputLockMs = 350;

// One channel `f` of the way from `from` to `to`, clamped to a byte.
std::uint32_t Blend(std::uint32_t from, std::uint32_t to, float f)
{
    const float value = static_cast<float>(from) + f * (static_cast<float>(to) - static_cast<float>(from));
    return static_cast<std::uint32_t>(std::min(255.0f, std::max(0.0f, value)));
}

} // namespace

int GS_EndMultiplayer::Create()
{
    const bool online = MpManager::Singleton && MpManager::Singleton->IsOnline();
    m_timer = online ? 10000 : kFadeMs;
    if (CGameSettings::Singleton)
        CGameSettings::Singleton->m_bEndOfMatchShown = true;
    m_inputLockMs = kInputLockMs;
    return 1;
}

void GS_EndMultiplayer::Release()
{
    if (CGameSettings::Singleton)
        CGameSettings::Singleton->m_bEndOfMatchShown = false;
    m_inputLockMs = kInputLockMs;
}

void GS_EndMultiplayer::Update()
{
    const int step = Application::GetInstance()->m_frameMs;
    if (m_inputLockMs >= 0)
        m_inputLockMs -= step;
    if (m_timer > 0)
        m_timer -= step;
}

void GS_EndMultiplayer::Render()
{
    if (gxGameState* below = GetParent(0))
        below->Render();
    vitrel::IDevice* device = Application::GetInstance()->GetDevice();
    vitrel::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver)
        return;
    const float t = std::min(1.0f, std::max(0.0f, static_cast<float>(m_timer) / kFadeMs));
    const float f = 1.0f - t;
    const vitrel::video::SColor colour(Blend(m_overlayFrom.getRed(), m_overlayTo.getRed(), f),
                                       Blend(m_overlayFrom.getGreen(), m_overlayTo.getGreen(), f),
                                       Blend(m_overlayFrom.getBlue(), m_overlayTo.getBlue(), f),
                                       Blend(m_overlayFrom.getAlpha(), m_overlayTo.getAlpha(), f));
    driver->beginScene2D();
    Application::DrawRectangle(colour, vitrel::core::rect<int>(0, 0, g_ScreenW, g_ScreenH));
    driver->endScene2D();
}
