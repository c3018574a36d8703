#pragma once

#include "tests/support/services/CNullHealthServices.h"
#include "tests/support/services/CNullMpGameServices.h"
#include "tests/support/services/ScopedService.h"

/// The health and match services of an easy single-player game, installed for the holder's lifetime
/// (the previous ones come back after it): for tests of code that asks them but whose test looks at
/// neither.
class NullHealthAndMatch
{
public:
    NullHealthAndMatch() = default;

private:
    CNullHealthServices m_health;
    CNullMpGameServices m_match;
    ScopedService<IHealthServices> m_installedHealth{&m_health};
    ScopedService<IMpGameServices> m_installedMatch{&m_match};
};
