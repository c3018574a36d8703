/*
 * Finds shader parameters and vertex attributes, hands out a batch baker cached in the shader
 * registry, and converts the tables to and from an attribute tree. Lookups are linear scans over
 * tables that the concrete shader fills, with an all-ones value for "not found". The baker calls
 * go through the driver's shader manager and act only for the very object registered under the id.
 * Reading uses the names already in the tables as keys, so those must be filled before
 * deserializeAttributes can give their entries values.
 */
#include "engine/video/IShader.h"

#include "engine/io/IAttributes.h"
#include "engine/video/IBatchBaker.h"
#include "engine/video/IShaderManager.h"
#include "engine/video/IVideoDriver.h"
#include "engine/video/SShaderParameterDef.h"

namespace vitrel
{
namespace video
{
namespace
{

// Both the writer and the reader use these texts as group names; changing one means that files
// written earlier no longer match.
const char* const StageGroupNames[ESS_COUNT] = {"Stage 0", "Stage 1"};

/// The registry entry of `shader`: its manager when the slot under the shader's id holds this very
/// shader, else null.
IShaderManager* findRegistration(const IShader* shader)
{
    IVideoDriver* driver = shader->getDriver();
    IShaderManager* manager = driver ? driver->getShaderManager() : nullptr;
    // The id alone proves nothing: a shader that was never registered can carry the id of a slot
    // held by another one, so the object itself is compared.
    if (!manager || manager->get(shader->getID()).get() != shader)
        return nullptr;
    return manager;
}

} // namespace

IShader::IShader(std::uint16_t id, const char* name, IVideoDriver* driver)
    : IReferenceCounted(0), Driver(driver), Name(name ? name : ""), ID(id)
{
}

IShader::~IShader()
{
    // The derived part is already destroyed here, so a virtual call made through this pointer no
    // longer reaches the concrete shader.
    if (Driver)
        Driver->onShaderDestroyed(this);
}

std::uint16_t IShader::getParameterID(E_SHADER_PARAMETER_TYPE type, E_SHADER_STAGE stage,
                                      std::uint16_t start) const
{
    if (static_cast<std::uint32_t>(stage) >= ESS_COUNT)
        return 0xFFFF;
    const SStage& table = Stages[stage];
    // To walk through all matches, call again with the last result plus 1, but stop at 0xFFFF:
    // adding 1 to that in 16 bits gives 0 and starts the search over. A `start` at or past the
    // count finds nothing.
    for (std::uint16_t i = start; i < table.Count; ++i)
        if (table.Parameters[i].Type == type)
            return i;
    return 0xFFFF;
}

std::uint16_t IShader::getParameterID(const char* name, E_SHADER_STAGE stage, std::uint16_t start) const
{
    // Look the text up without interning it: a text nobody interned names no parameter.
    const core::SSharedString::SData* data = core::SSharedString::SData::get(name, false);
    if (!data || static_cast<std::uint32_t>(stage) >= ESS_COUNT)
        return 0xFFFF;
    const SStage& table = Stages[stage];
    // Equal interned texts share one data block, so comparing addresses is enough and no
    // characters are read.
    for (std::uint16_t i = start; i < table.Count; ++i)
        if (table.Parameters[i].Name.getData() == data)
            return i;
    return 0xFFFF;
}

std::uint8_t IShader::getVertexAttributeDefIndex(E_VERTEX_ATTRIBUTE attribute) const
{
    for (std::uint8_t i = 0; i < VertexAttributeCount; ++i)
        if (VertexAttributes[i].Attribute == attribute)
            return i;
    return 0xFF;
}

boost::intrusive_ptr<IBatchBaker> IShader::getBatchBaker() const
{
    IShaderManager* manager = findRegistration(this);
    if (!manager)
        return nullptr;
    // This is a reference into the registry entry, so the assignment below is what caches the
    // baker for later calls. The caller gets its own counted pointer, which stays usable after
    // removeBatchBaker.
    detail::shadermanager::SShaderProperties& properties = manager->getProperties(ID);
    if (!properties.BatchBaker)
        properties.BatchBaker = manager->createBatchBaker(this);
    return properties.BatchBaker;
}

void IShader::removeBatchBaker() const
{
    // Only the registry's reference goes; the next getBatchBaker call makes a new baker.
    if (IShaderManager* manager = findRegistration(this))
        manager->getProperties(ID).BatchBaker.reset();
}

void IShader::serializeAttributes(io::IAttributes* attributes) const
{
    if (!attributes)
        return;
    attributes->addString("Name", Name.c_str(), true);
    attributes->push("Vertex Attributes");
    // The typed null pointer only selects the overload for the enum; it is never read.
    const char* const* attributeNames = getStringsInternal(static_cast<E_VERTEX_ATTRIBUTE*>(nullptr));
    for (std::uint8_t i = 0; i < VertexAttributeCount; ++i)
    {
        const SShaderVertexAttributeDef& def = VertexAttributes[i];
        // The name serves as the group key, so an unnamed entry cannot be written.
        if (def.Name.empty())
            continue;
        attributes->push(def.Name.c_str());
        attributes->addEnum("Type", def.Attribute, attributeNames, false);
        attributes->addInt("Index", def.Location, false);
        attributes->pop();
    }
    attributes->pop();
    attributes->addInt("VertexAttributeMask", static_cast<int>(VertexAttributeMask), true);

    const char* const* typeNames = getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr));
    const char* const* valueTypeNames =
        getStringsInternal(static_cast<E_SHADER_PARAMETER_VALUE_TYPE*>(nullptr));
    for (int stage = 0; stage < ESS_COUNT; ++stage)
    {
        const SStage& table = Stages[stage];
        attributes->push(StageGroupNames[stage]);
        // The count covers unnamed entries too, so it can exceed the number of groups written
        // under "Parameters".
        attributes->addInt("ParameterCount", table.Count, true);
        attributes->push("Parameters");
        for (std::uint16_t i = 0; i < table.Count; ++i)
        {
            const SShaderParameterDef& def = table.Parameters[i];
            if (def.Name.empty())
                continue;
            attributes->push(def.Name.c_str());
            attributes->addEnum("Type", def.Type, typeNames, false);
            // The value type, array size and index are written but not read back:
            // deserializeAttributes keeps what the table holds for them.
            attributes->addEnum("ValueType", def.ValueType, valueTypeNames, true);
            attributes->addInt("SubID", def.SubID, false);
            attributes->addInt("ArraySize", static_cast<int>(def.ArraySize), true);
            attributes->addInt("Index", static_cast<int>(def.Offset), true);
            attributes->pop();
        }
        // Two groups are open here, "Parameters" and the stage; leaving one open would nest the
        // next stage inside this one.
        attributes->pop();
        attributes->pop();
    }
}

void IShader::deserializeAttributes(io::IAttributes* attributes)
{
    if (!attributes)
        return;
    Name = attributes->getString("Name");

    attributes->push("Vertex Attributes");
    VertexAttributeMask = 0;
    const char* const* attributeNames = getStringsInternal(static_cast<E_VERTEX_ATTRIBUTE*>(nullptr));
    for (std::uint8_t i = 0; i < VertexAttributeCount; ++i)
    {
        SShaderVertexAttributeDef& def = VertexAttributes[i];
        if (def.Name.empty())
            continue;
        attributes->push(def.Name.c_str());
        // An unknown name reads as -1 and is kept as 0xFFFF; only a real attribute number may
        // select a bit of the mask.
        def.Attribute = static_cast<std::uint16_t>(attributes->getEnum("Type", attributeNames));
        def.Location = static_cast<std::uint16_t>(attributes->getInt("Index"));
        if (def.Attribute < 32)
            VertexAttributeMask |= 1u << def.Attribute;
        attributes->pop();
    }
    attributes->pop();

    // The stages are read only when the shader has a vertex-stage table; a shader without one
    // keeps every stage as it is.
    const char* const* typeNames = getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr));
    for (int stage = 0; stage < ESS_COUNT && Stages[ESS_VERTEX].Parameters; ++stage)
    {
        SStage& table = Stages[stage];
        attributes->push(StageGroupNames[stage]);
        attributes->push("Parameters");
        for (std::uint16_t i = 0; i < table.Count; ++i)
        {
            // The entry's present name picks the group to read, so a parameter found only in the
            // attributes is ignored.
            SShaderParameterDef& def = table.Parameters[i];
            if (def.Name.empty())
                continue;
            attributes->push(def.Name.c_str());
            def.Type = static_cast<std::uint16_t>(attributes->getEnum("Type", typeNames));
            def.SubID = static_cast<std::uint8_t>(attributes->getInt("SubID"));
            attributes->pop();
        }
        attributes->pop();
        attributes->pop();
    }

    VertexAttributeMask = static_cast<std::uint32_t>(attributes->getInt("VertexAttributeMask"));
}

} // namespace video
} // namespace vitrel
