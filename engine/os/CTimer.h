#pragma once

#include "engine/os/ITimer.h"

namespace vitrel
{

/// Stateless view of the process-wide engine clock: every timer object shows the same clock.
class CTimer : public ITimer
{
public:
    std::uint32_t getRealTime() const override;
    std::uint32_t getTime() const override;
    void setTime(std::uint32_t time) override;
    void stop() override;
    void start() override;
    void setSpeed(float speed = 1.0f) override;
    float getSpeed() const override;
    bool isStopped() const override;
    void tick() override;
};

} // namespace vitrel
