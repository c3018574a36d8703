#pragma once

#include "engine/collada/SMaterial.h"
#include "engine/video/SRenderPass.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace io
{
class IWriteFile;
}
namespace video
{
class CMaterial;
}

namespace collada
{

/// The packed render-state block of an effect's pass that reads back as `state`.
SRenderStatesGLES packRenderStates(const video::detail::renderpass::SRenderState& state);

/// Writes a resource image (the ".vdae" layout) whose material library holds `materials` in order:
/// each entry carries the material's name, its effect, its base technique and the value of every
/// renderer parameter that a material record can carry (numbers, colours, matrices and textures,
/// by their texture names; lights are linked by scenes and are left out). An effect that a loaded
/// resource file holds under the renderer's name (`CResFileManager::findEffectFile`) is named in
/// that file; any other renderer, such as the ones batching builds at run time, is written as an
/// effect of the library itself: its techniques and passes with their render states, shader files
/// and defines (OpenGL ES 2 programs) or null shaders, and no declared parameters, so that building
/// it binds the parameters its shaders use, as batching did. Built from such a library, each
/// material gets back a renderer of the same name, passes and states, and its values. False, with
/// a log line and nothing written, when a material is null or when the file cannot be written
/// whole. Main thread only.
bool writeMaterialLibrary(const boost::intrusive_ptr<video::CMaterial>* materials, unsigned count,
                          io::IWriteFile* file);

} // namespace collada
} // namespace vitrel
