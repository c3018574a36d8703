#pragma once

// A sound side that does nothing: the base of the tests' recording sound sides, which override
// only the calls they watch.

#include "game/objects/ISoundServices.h"

namespace testsupport
{

class NullSoundServices : public ISoundServices
{
public:
    void SetListenerPos(const vitrel::core::vector3d<float>&, const vitrel::core::vector3d<float>&,
                        const vitrel::core::vector3d<float>&) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
};

} // namespace testsupport
