#pragma once

#include "engine/ps/PSParticleSystems.h"
