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

/// Number of live engine initialisations (one per live device).
extern int InitializationCount;

/// Runs every step in registration order with true when the count is 0, then counts one more
/// initialisation. True when this call initialised the engine.
bool init();

/// Counts one initialisation less; when none is left, runs every step in reverse order with
/// false. True when the count is now 0.
bool exit();

} // namespace vitrel
