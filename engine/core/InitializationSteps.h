#pragma once

#include "engine/core/SAllocator.h"

#include <vector>

namespace vitrel
{

/// A set-up and tear-down step of an engine module: called with true when the engine starts and
/// with false when it shuts down.
typedef void (*InitializationStep)(bool initialise);

typedef std::vector<InitializationStep, core::SAllocator<InitializationStep, 0>> InitializationSteps;

/// The process-wide list of steps in registration order, built empty on first use (so that
/// static initialisers may register before anything else has run). The engine's start runs them
/// in this order and its shutdown in reverse. Main thread only.
InitializationSteps& getInitializationSteps();

/// Appends `step` to the list and returns the new number of steps. Modules call it from a static
/// initialiser, so the registration order is the order of those initialisers.
int registerInitStep(InitializationStep step);

} // namespace vitrel
