#include "game/fx/PostEffects.h"

#include "engine/scene/CSceneManager.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CLevel.h"

PostEffects::PostEffects(vitrel::scene::CSceneManager* sceneManager) : m_sceneManager(sceneManager) {}

PostEffects::~PostEffects() = default;

bool PostEffects::SkipDraw() const
{
    // Only an active effect can ask for the scene to be skipped; none exists in this form.
    return false;
}

void PostEffects::PreDraw()
{
    if (m_activeEffect >= 0)
        return;
    vitrel::video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    CLevel* level = CLevel::GetLevel();
    if (!driver || !level)
        return;
    if (vitrel::video::IRenderTarget* target = driver->getCurrentRenderTarget())
        target->setViewport(level->GetDownScaleViewport());
}

void PostEffects::PostDraw(bool)
{
    // Only an active effect draws its full-screen quad; none exists in this form.
}
