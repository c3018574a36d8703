/*
 * Common ground for force nodes: it keeps the force record, answers its id and a fixed box, and
 * gives derived nodes a checked way to the record's raw parameter words. A derived constructor
 * asks `parameterWords` for as many words as it will read, then decodes them, floats through
 * `floatOf`. Both `bind` overloads are empty here, so a plain force leaves a system unchanged.
 */
#include "engine/ps/CForceSceneNode.h"

#include "engine/collada/CResFile.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/SEmitter.h"
#include "engine/os/Printer.h"

#include <cstring>

namespace vitrel
{
namespace collada
{
namespace particle_system
{

CForceSceneNode::CForceSceneNode(const CColladaDatabase& database, SForce* force)
    : scene::ISceneNode(-1, core::vector3d<float>(0, 0, 0), core::quaternion(),
                        core::vector3d<float>(1, 1, 1)),
      collada::IObject(database, force && force->Id.c_str() ? force->Id.c_str() : ""), m_force(force)
{
}

CForceSceneNode::~CForceSceneNode()
{
    // The proxies were made over parameters that live in the derived node, so none may stay in a
    // system once the node is gone.
    m_bindings.unbindAll();
}

const core::aabbox3d<float>& CForceSceneNode::getBoundingBox() const
{
    static const core::aabbox3d<float> Box(-1, -1, -1, 1, 1, 1);
    return Box;
}

const char* CForceSceneNode::recordId() const
{
    return m_force && m_force->Id.c_str() ? m_force->Id.c_str() : "";
}

void CForceSceneNode::bind(CParticleSystemSceneNode*) {}

void CForceSceneNode::bind(CVitrelNewParticleSystemSceneNode*) {}

float CForceSceneNode::floatOf(std::uint32_t word)
{
    float value;
    // Copies the bits instead of converting the number: 0x3F800000 becomes 1.0, not 1065353216.0.
    std::memcpy(&value, &word, sizeof value);
    return value;
}

const std::uint32_t* CForceSceneNode::parameterWords(const char* kind, std::uint32_t count) const
{
    const std::uint32_t* words = m_force ? m_force->Parameters.get() : nullptr;
    if (m_force && !words)
        os::Printer::logf(ELL_ERROR, "%s force [%s] has no parameters: all are 0", kind, recordId());
    const CResFile* file = getDatabase().getResFile();
    // The size is computed in 64 bits so a large count cannot wrap; 3 words ask for 12 bytes.
    if (words && file && !liesInFile(file->getFile(), words, std::uint64_t(count) * sizeof(std::uint32_t)))
    {
        os::Printer::logf(ELL_ERROR, "%s force [%s] has parameters outside the file: all are 0", kind,
                          recordId());
        return nullptr;
    }
    return words;
}

} // namespace particle_system
} // namespace collada
} // namespace vitrel
