#pragma once

#include "engine/scene/ITextSceneNode.h"

#include <string>

namespace vitrel
{
namespace gui
{
class IGUIFont;
}
namespace scene
{

class ISceneCollisionManager;

/// A line of text at a point of the scene ("text"): drawn in the transparent pass in screen space,
/// centred on the pixel where the node's absolute position projects, at a constant size. Without
/// a font it draws nothing. Never culled.
class CTextSceneNode : public ITextSceneNode
{
public:
    /// `font` is grabbed when not null; `collisionManager` is not held (the scene manager owns it).
    CTextSceneNode(int id, gui::IGUIFont* font, ISceneCollisionManager* collisionManager,
                   const core::vector3d<float>& position, const wchar_t* text, video::SColor color);
    ~CTextSceneNode() override;

    void setText(const wchar_t* text) override;
    void setTextColor(video::SColor color) override { m_color = color; }
    const wchar_t* getText() const { return m_text.c_str(); }
    video::SColor getTextColor() const { return m_color; }

    bool onRegisterSceneNode() override;
    void render(void* data) override;
    /// (−1, −1, −1)–(1, 1, 1), whatever the text.
    const core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_TEXT; }

private:
    std::basic_string<wchar_t, std::char_traits<wchar_t>, core::SAllocator<wchar_t, 0>> m_text;
    video::SColor m_color;
    gui::IGUIFont* m_font;
    ISceneCollisionManager* m_collisionManager;
    core::aabbox3d<float> m_boundingBox;
};

} // namespace scene
} // namespace vitrel
