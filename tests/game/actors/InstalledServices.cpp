// The services the program's start-up installs for the libraries this test program runs, installed
// once by the same installers before the first test.
#include "game/actors/ActorServices.h"
#include "game/combat/CombatServices.h"
#include "game/fx/FxServices.h"
#include "tests/support/services/InstallServicesEnvironment.h"

namespace
{

void InstallServices()
{
    FX_InstallServices();
    ACTORS_InstallServices();
    COMBAT_InstallServices();
}

testing::Environment* const g_services =
    testing::AddGlobalTestEnvironment(new InstallServicesEnvironment(&InstallServices));

} // namespace
