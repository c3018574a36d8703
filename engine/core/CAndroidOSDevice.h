#pragma once

#include "engine/core/ICursorControl.h"
#include "engine/core/IDevice.h"

namespace vitrel
{

/// The device of this platform. It owns no window or rendering context (the platform layer made
/// both), so its window operations give fixed answers.
class CAndroidOSDevice : public IDevice
{
public:
    /// Runs the creation sequence: engine start, managers, timer, logger, file system, version
    /// lines, OS operator, cursor control, the video driver of the requested type, 2D driver and
    /// scene manager.
    explicit CAndroidOSDevice(const SCreationParameters& parameters);

    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    bool isFullscreen() const override { return CreationParams.Fullscreen; }
    /// R5G6B5.
    std::int32_t getColorFormat() const override { return 5; }
    void closeDevice() override { m_running = false; }
    /// Ticks the engine clock; false once the device was closed.
    bool runImpl() override;

    /// Presents a frame: the platform's swap hook (nothing here: the platform layer swaps), then
    /// the video driver's pending batch.
    void flush();

    /// The device's cursor: a stored position over the window size, with an optional reference
    /// rectangle for relative positions.
    class CCursorControl : public gui::ICursorControl
    {
    public:
        CCursorControl(const core::dimension2d<std::int32_t>& windowSize, CAndroidOSDevice* device);

        void setVisible(bool visible) override { m_isVisible = visible; }
        bool isVisible() const override { return m_isVisible; }
        void setPosition(const core::position2d<float>& position) override;
        /// Relative: the integer form with (x × width, y × height), truncated.
        void setPosition(float x, float y) override;
        void setPosition(const core::position2d<std::int32_t>& position) override;
        void setPosition(std::int32_t x, std::int32_t y) override;
        const core::position2d<std::int32_t>& getPosition() override { return m_cursorPos; }
        /// With a reference rectangle, position ÷ its size (its origin is not subtracted);
        /// otherwise position × the window size's reciprocals.
        core::position2d<float> getRelativePosition() override;
        /// Copies the rectangle and grows each of its sides that is zero or odd by one.
        void setReferenceRect(core::rect<std::int32_t>* rect = nullptr) override;

        const core::rect<std::int32_t>& getReferenceRect() const { return m_referenceRect; }
        bool isReferenceRectUsed() const { return m_useReferenceRect; }

    private:
        core::position2d<std::int32_t> m_cursorPos;
        core::dimension2d<std::int32_t> m_windowSize;
        core::dimension2d<float> m_invWindowSize;
        core::rect<std::int32_t> m_referenceRect;
        bool m_useReferenceRect = false;
        bool m_isVisible = true;
        CAndroidOSDevice* m_device;
    };

private:
    bool m_running = false;
};

} // namespace vitrel
