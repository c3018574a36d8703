/*
 * Draws a text at the screen position of a scene point. Registration queues the node for the
 * transparent pass, and rendering then projects its absolute position through the collision
 * manager and the active camera and hands the pixel to the font between the driver's 2D begin and
 * end calls. The font is shared by reference count, taken in the constructor and released in the
 * destructor, while the collision manager is a plain pointer that must outlive the node's last
 * draw.
 */
#include "engine/scene/CTextSceneNode.h"

#include "engine/scene/CSceneManager.h"
#include "engine/scene/IGUIFont.h"
#include "engine/scene/ISceneCollisionManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/IVideoDriver.h"

#include <climits>

namespace vitrel
{
namespace scene
{

CTextSceneNode::CTextSceneNode(int id, gui::IGUIFont* font, ISceneCollisionManager* collisionManager,
                               const core::vector3d<float>& position, const wchar_t* text,
                               video::SColor color)
    : ITextSceneNode(id, position), m_text(text ? text : L""), m_color(color), m_font(font),
      m_collisionManager(collisionManager), m_boundingBox(-1, -1, -1, 1, 1, 1)
{
    if (m_font)
        m_font->grab();
    setAutomaticCulling(EAC_OFF);
}

CTextSceneNode::~CTextSceneNode()
{
    if (m_font)
        m_font->drop();
    m_font = nullptr;
}

void CTextSceneNode::setText(const wchar_t* text)
{
    // Copied first: `text` may point into the current text.
    decltype(m_text) copy(text ? text : L"");
    // The old text moves into the local and is freed on return, after the new one is in place.
    m_text.swap(copy);
}

bool CTextSceneNode::onRegisterSceneNode()
{
    if (m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_TRANSPARENT, nullptr, INT_MAX);
    return true;
}

void CTextSceneNode::render(void*)
{
    if (!m_font || !m_collisionManager || !m_sceneManager)
        return;
    video::IVideoDriver* driver = m_sceneManager->getCurrentDriver();
    if (!driver)
        return;
    const core::position2d<int> p = m_collisionManager->getScreenCoordinatesFrom3DPosition(
        getAbsolutePosition(), m_sceneManager->getActiveCamera());
    driver->beginScene2D();
    m_font->renderText(m_text.c_str(), core::rect<int>(p.X, p.Y, p.X + 1, p.Y + 1), m_color, true, true,
                       nullptr);
    driver->endScene2D();
}

} // namespace scene
} // namespace vitrel
