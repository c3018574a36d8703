#pragma once

#include "tools/gol/GolWriter.h"

#include <string>

namespace demodata
{

/// A mesh record (component 1): the scene file, the five material flags (all off) and no batch ids.
testsupport::GolBytes MeshRecord(const std::string& scene);

} // namespace demodata
