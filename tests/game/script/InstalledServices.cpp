// The services the program's start-up installs for the libraries this test program runs, installed
// once by the same installers, lowest library first, before the first test.
#include "game/actors/ActorServices.h"
#include "game/combat/CombatServices.h"
#include "game/fx/FxServices.h"
#include "tests/support/services/InstallServicesEnvironment.h"

namespace
{

testing::Environment* const g_services = InstallServicesBeforeTheTests({
    &FX_InstallServices,
    &ACTORS_InstallServices,
    &COMBAT_InstallServices,
});

} // namespace
