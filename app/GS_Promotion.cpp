#include "app/GS_Promotion.h"

#include "app/Application.h"
#include "app/GS_MainMenuLoading.h"
#include "game/sound/QoroSoundManager.h"

void GS_Promotion::Update()
{
    if (!m_bSoundsStopped)
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->StopAllSounds(100);
        m_bSoundsStopped = true;
    }
    // Clearing the stack deletes this state: nothing of it is touched afterwards.
    Application* app = Application::GetInstance();
    app->ClearStateStack();
    app->PushState(new GS_MainMenuLoading());
}
