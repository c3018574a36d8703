#include "engine/ps/PSRandom.h"
#include "tests/engine/ps/PsTestSystems.h"

#include <gtest/gtest.h>

#include <memory>

namespace vitrel
{
namespace ps
{
namespace
{

TEST(PSRandomTest, Compiles)
{
    std::unique_ptr<IParticleSystem<VNPSParticle>> system(createVNPSParticleSystem(true));
    system->init();
    system->update(1.0f);
}

} // namespace
} // namespace ps
} // namespace vitrel
