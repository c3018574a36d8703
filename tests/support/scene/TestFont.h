#pragma once

// A font for tests of text drawing: it records every rectangle it is asked to fill and fills that
// rectangle, grown by `Margin` pixels on each side, with the text colour through the 2D driver.

#include "engine/scene/IGUIFont.h"
#include "engine/video/C2DDriver.h"
#include "engine/video/IVideoDriver.h"

#include <string>
#include <vector>

namespace testsupport
{

class TestFont : public vitrel::gui::IGUIFont
{
public:
    static constexpr int Margin = 3;

    struct SCall
    {
        std::wstring Text;
        vitrel::core::rect<int> Position;
        bool HCenter;
        bool VCenter;
    };

    /// `driver` may be null: the font then records without drawing.
    explicit TestFont(vitrel::video::IVideoDriver* driver) : m_driver(driver) {}

    void renderText(const wchar_t* text, const vitrel::core::rect<int>& position, vitrel::video::SColor color,
                    bool hcenter, bool vcenter, const vitrel::core::rect<int>*) override
    {
        Calls.push_back({text ? text : L"", position, hcenter, vcenter});
        if (!m_driver)
            return;
        const vitrel::core::rect<int> area(
            position.UpperLeftCorner.X - Margin, position.UpperLeftCorner.Y - Margin,
            position.LowerRightCorner.X + Margin, position.LowerRightCorner.Y + Margin);
        const vitrel::video::SColor colours[4] = {color, color, color, color};
        vitrel::video::C2DDriver::set2DTexture(m_driver, nullptr, false);
        vitrel::video::C2DDriver::draw2DRectangle(m_driver, area, area, colours, nullptr);
    }

    std::vector<SCall> Calls;

private:
    vitrel::video::IVideoDriver* m_driver;
};

} // namespace testsupport
