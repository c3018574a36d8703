#pragma once

// The engine's default effects: one effect per built-in material type, under the type's name,
// each with a null-profile technique and an OpenGL ES 2 technique whose programs come from the two
// shader files written beside the effects file.

#include "tools/vdae/VdaeEffects.h"

#include <string>
#include <vector>

namespace testsupport
{

/// The effects file's name and the shader files its passes name.
const char* const DefaultEffectsFileName = "DefaultEffects.vdae";
const char* const DefaultVertexShaderName = "DefaultUnlit.vsh";
const char* const DefaultFragmentShaderName = "DefaultUnlit.fsh";

/// The 16 effects (every built-in type but "**** TODO ****"), in type order.
std::vector<VdaeEffect> defaultEffects();
/// The effects file's bytes.
std::vector<std::uint8_t> buildDefaultEffects();
/// The two shader sources.
const char* defaultVertexShaderSource();
const char* defaultFragmentShaderSource();

/// Writes `size` bytes to the file at `path`; false when it cannot be written whole.
bool writeFileBytes(const std::string& path, const void* data, std::size_t size);

/// Writes an effects file and the vertex and fragment shader files its passes name into `folder`
/// (the current folder when empty); false when a file cannot be written whole.
bool writeEffectsWithShaders(const std::string& folder, const char* effectsName,
                             const std::vector<std::uint8_t>& effectsBytes, const char* vertexName,
                             const char* vertexSource, const char* fragmentName, const char* fragmentSource);

/// Writes the effects file and its shader files into `folder` (which must exist); false when a
/// file cannot be written.
bool writeDefaultEffects(const std::string& folder);

} // namespace testsupport
