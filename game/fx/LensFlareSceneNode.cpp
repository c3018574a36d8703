/*
 * Draws a sun and its flare as child billboards that it owns. AddBillboard fills four parallel
 * vectors (material, billboard, base size, line position), so one index means the same element in
 * each, and index 0 is the sun with its own technique, layer and colour rules. In a frame,
 * onAnimate moves the node with the camera, onRegisterSceneNode queues it and decides which
 * billboards show, and render spreads them out from the sun.
 */
#include "game/fx/LensFlareSceneNode.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/scene/CBillboardSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/ITexture.h"
#include "engine/core/vitrelMath.h"

#include <cmath>
#include <cstdio>

using namespace vitrel;

namespace
{

// Has static storage because getBoundingBox returns a reference, which must stay valid after the
// call.
const core::aabbox3d<float> EmptyBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

} // namespace

LensFlareSceneNode::LensFlareSceneNode(int id) : scene::ISceneNode(id) {}

LensFlareSceneNode::~LensFlareSceneNode()
{
    // The vector holds raw pointers, so the reference from `new` is given back here, after the
    // billboard has left its parent.
    for (scene::CBillboardSceneNode* billboard : m_billboards)
    {
        billboard->remove();
        billboard->drop();
    }
}

scene::E_SCENE_NODE_TYPE LensFlareSceneNode::getType() const
{
    return static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('v', 's', 'l', 'f'));
}

void LensFlareSceneNode::AddBillboard(boost::intrusive_ptr<video::ITexture> texture, bool flag, float size,
                                      float position)
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    // Read before anything is pushed, so it is true just for the sun.
    const bool first = m_billboards.empty();
    boost::intrusive_ptr<video::CMaterial> material;
    {
        const collada::CColladaDatabase database("sof_lensflare.vdae",
                                                 &collada::CColladaDatabase::DefaultFactory);
        if (database.getResFile() && driver)
        {
            boost::intrusive_ptr<video::CMaterialRenderer> renderer =
                database.constructEffect(driver, "sof_lensflare-fx", nullptr);
            if (renderer)
            {
                // The sun takes technique 0 and later elements 1; the flag adds 2, so a flagged
                // third element gets 3.
                const std::uint8_t technique = static_cast<std::uint8_t>((first ? 0 : 1) + (flag ? 2 : 0));
                material = video::CMaterial::allocate(renderer, nullptr, technique);
            }
        }
    }
    if (material)
        material->setParameter(material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0), 0u,
                               texture);
    // Pushed even when null, to keep the vectors in step.
    m_materials.push_back(material);
    m_sizes.push_back(size);
    m_positions.push_back(position);

    const float side = size * m_scale;
    auto* billboard = new scene::CBillboardSceneNode(
        driver, 0, core::vector3d<float>(0.0f, 0.0f, 0.0f), core::dimension2d<float>(side, side),
        video::SColor(255, 255, 255, 255), video::SColor(255, 255, 255, 255));
    m_billboards.push_back(billboard);
    billboard->setMaterial(material);
    billboard->setRenderingLayer(first ? 1024 : -1024);
    char name[32];
    // The number counts from 1, as the billboard is already in the vector: the sun is "flare: 1".
    std::snprintf(name, sizeof(name), "flare: %d", static_cast<int>(m_billboards.size()));
    billboard->setName(name);
    addChild(billboard);
}

void LensFlareSceneNode::SetScale(float scale)
{
    m_scale = scale;
    for (std::size_t i = 0; i < m_billboards.size(); ++i)
        m_billboards[i]->setSize(core::dimension2d<float>(m_sizes[i] * scale, m_sizes[i] * scale));
}

void LensFlareSceneNode::SetFixed(bool fixed)
{
    // With fixed true, a later change of m_offset has no effect until this is called again; with
    // false, onAnimate replaces this position once there is a camera.
    m_fixed = fixed;
    setPosition(m_offset);
}

void LensFlareSceneNode::SetAlpha(unsigned char alpha)
{
    m_alpha = alpha;
    // Starts at 1 so the sun keeps its opaque white.
    for (std::size_t i = 1; i < m_billboards.size(); ++i)
        m_billboards[i]->setColor(GetLensFlareColor(0, alpha));
}

void LensFlareSceneNode::RotateYaw(float degrees)
{
    const float a = degrees * vitrel::core::DEGTORAD;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Both old values are copied first, since the second formula needs the x that the first
    // overwrites: (1, 0) turned by 90 degrees gives (0, 1).
    const float x = m_offset.X;
    const float y = m_offset.Y;
    m_offset.X = c * x - s * y;
    m_offset.Y = s * x + c * y;
}

video::SColor LensFlareSceneNode::GetLensFlareColor(int, unsigned char alpha)
{
    return video::SColor(255, 255, 255, alpha);
}

bool LensFlareSceneNode::onRegisterSceneNode()
{
    const bool visible = isVisible();
    if (visible && m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, m_materials.empty() ? nullptr : m_materials[0],
                                                 reinterpret_cast<void*>(1), scene::ESNRP_TRANSPARENT,
                                                 nullptr, 1024);
    // Alpha decides for the flares alone, whatever the node's own visibility.
    for (std::size_t i = 0; i < m_billboards.size(); ++i)
        m_billboards[i]->setVisible(i == 0 ? visible : m_alpha > 0);
    return true;
}

void LensFlareSceneNode::onAnimate(unsigned int timeMs)
{
    scene::ICameraSceneNode* camera = m_sceneManager ? m_sceneManager->getActiveCamera() : nullptr;
    if (!m_fixed && camera)
        setPosition(camera->getAbsolutePosition() + m_offset);
    scene::ISceneNode::onAnimate(timeMs);
}

void LensFlareSceneNode::render(void*)
{
    if (!m_sceneManager || !m_sceneManager->getVideoDriver())
        return;
    scene::ICameraSceneNode* camera = m_sceneManager->getActiveCamera();
    if (!camera)
        return;
    const core::vector3d<float> eye = camera->getAbsolutePosition();
    const core::vector3d<float> sun = getAbsolutePosition();
    const float d = (eye - sun).getLength();
    core::vector3d<float> view = camera->getTarget() - eye;
    view.normalize();
    // With the eye at the origin, the sun at (0, 100, 0) and the view along x, this is (100, 0,
    // 0); the line is (100, -100, 0), and an element at 0.5 lands at (50, -50, 0) from the sun.
    const core::vector3d<float> onAxis = eye + view * d;
    core::vector3d<float> line = onAxis - sun;
    const float l = line.getLength();
    // When the sun lies exactly on the view axis the length is 0; skipping the division leaves all
    // billboards on the sun.
    const core::vector3d<float> unit = l != 0.0f ? line / l : line;
    for (std::size_t i = 0; i < m_billboards.size(); ++i)
        m_billboards[i]->setPosition(unit * (l * m_positions[i]));
}

const core::aabbox3d<float>& LensFlareSceneNode::getBoundingBox() const
{
    return m_billboards.empty() ? EmptyBox : m_billboards[0]->getBoundingBox();
}

boost::intrusive_ptr<video::CMaterial> LensFlareSceneNode::getMaterial(unsigned int index) const
{
    // Null can also mean that the element exists but its material could not be built.
    return index < m_materials.size() ? m_materials[index] : nullptr;
}

unsigned int LensFlareSceneNode::getMaterialCount() const
{
    return static_cast<unsigned int>(m_materials.size());
}
