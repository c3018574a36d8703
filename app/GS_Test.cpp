#include "app/GS_Test.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "engine/core/IDevice.h"
#include "engine/video/IVideoDriver.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CLevel.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/menus/FlashManager.h"

GS_Test::~GS_Test()
{
    delete m_level;
}

bool GS_Test::isKindOf(int kind) const
{
    return kind == Application::KIND_GAMEPLAY;
}

int GS_Test::Create()
{
    if (QoroSoundManager::Singleton)
        QoroSoundManager::Singleton->ResumeAllSounds();
    return 0;
}

void GS_Test::Release()
{
    delete m_level;
    m_level = nullptr;
    FlashManager::GetInstance()->SetInternalState(2);
    if (vitrel::video::IVideoDriver* driver = g_device ? g_device->getVideoDriver() : nullptr)
        driver->removeUnused();
}

void GS_Test::Update()
{
    if (!m_level)
        return;
    PlayerComponent* player = m_level->GetPlayerComponent();
    if (!m_bDeathHandled && player && player->DeathFinished())
    {
        m_bDeathHandled = true;
        m_level->RequestEndLevel(false);
    }
    m_level->Update();
    m_level->ProecessEndLevelRequest();
}

void GS_Test::Render()
{
    if (!m_level)
        return;
    m_level->Render();
    if (vitrel::video::IVideoDriver* driver = g_device ? g_device->getVideoDriver() : nullptr)
    {
        driver->beginScene2D();
        driver->endScene2D();
    }
}
