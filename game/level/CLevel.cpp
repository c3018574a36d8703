#include "game/level/CLevel.h"

#include "game/level/CCollisionManager.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/LevelShellServices.h"

namespace
{

CLevel* s_level = nullptr;

} // namespace

bool CLevel::s_bDebugCol = false;
bool CLevel::s_bDebugTrigger = false;
bool CLevel::s_bHideInterface = false;

CLevel::CLevel(bool mainMenu) : m_bMainMenu(mainMenu)
{
    s_level = this;
    m_collisionManager = new CCollisionManager();
    if (ILevelPresentation* presentation = ILevelPresentation::Get())
        m_postEffects = presentation->CreatePostEffects();
}

CLevel::~CLevel()
{
    if (m_postEffects)
        if (ILevelPresentation* presentation = ILevelPresentation::Get())
            presentation->DestroyPostEffects(m_postEffects);
    m_postEffects = nullptr;
    delete m_collisionManager;
    m_collisionManager = nullptr;
    if (s_level == this)
        s_level = nullptr;
}

CLevel* CLevel::GetLevel()
{
    return s_level;
}

vitrel::core::rect<int> CLevel::GetDownScaleViewport() const
{
    const float scale = LEVEL_GetDeviceScaleFactor();
    const int width = static_cast<int>(static_cast<float>(LEVEL_GetScreenWidth()) * scale * m_downScale);
    const int height = static_cast<int>(static_cast<float>(LEVEL_GetScreenHeight()) * scale * m_downScale);
    return vitrel::core::rect<int>(0, 0, width, height);
}

void CLevel::RenderActiveCollisions()
{
    if (!s_bDebugCol)
        return;
    // The collision triangles come with the level's collision manager; this level has none.
}
