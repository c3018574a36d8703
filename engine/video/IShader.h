#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/SSharedString.h"
#include "engine/core/vitrelString.h"
#include "engine/video/EShaderParameterTypes.h"
#include "engine/video/EVertexAttributes.h"
#include "engine/video/SShaderParameterDef.h"

#include <boost/core/noncopyable.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace io
{
class IAttributes;
}
namespace video
{

class IVideoDriver;
class IBatchBaker;

/// One vertex attribute a program reads: its interned name, the engine attribute it feeds
/// (`E_VERTEX_ATTRIBUTE`) and the driver's location of it.
struct SShaderVertexAttributeDef
{
    core::SSharedString Name;
    std::uint16_t Attribute = 0;
    std::uint16_t Location = 0;
};

/// A GPU program as the material layer sees it: a name, an id in the driver's shader registry, the
/// vertex attributes it reads and, per stage, its parameter table with the automatic parameters
/// first. The concrete shader allocates, fills and frees the tables. Render thread only.
class IShader : public IReferenceCounted, private boost::noncopyable
{
public:
    /// One stage's parameter table.
    struct SStage
    {
        SShaderParameterDef* Parameters = nullptr;
        std::uint16_t AutomaticCount = 0;
        std::uint16_t Count = 0;
    };

    IShader(std::uint16_t id, const char* name, IVideoDriver* driver);
    /// Tells the driver, which forgets the shader if it committed it last.
    ~IShader() override;

    /// Writes the attribute form: "Name", the group "Vertex Attributes", "VertexAttributeMask" and
    /// one group per stage with its parameters.
    virtual void serializeAttributes(io::IAttributes* attributes) const;
    /// Reads the attribute form into the tables the shader already has; never allocates, resizes or
    /// renames a table.
    virtual void deserializeAttributes(io::IAttributes* attributes);
    /// Frees the shader's driver objects; the shader stays registered.
    virtual void releaseDriverSpecificResources() = 0;

    /// The first parameter of `stage` at or after `start` whose type is `type`; 0xFFFF when none.
    std::uint16_t getParameterID(E_SHADER_PARAMETER_TYPE type, E_SHADER_STAGE stage,
                                 std::uint16_t start = 0) const;
    /// The first parameter of `stage` at or after `start` named `name`, compared as interned
    /// strings; 0xFFFF when none. A name never interned interns nothing and finds nothing.
    std::uint16_t getParameterID(const char* name, E_SHADER_STAGE stage, std::uint16_t start = 0) const;
    /// The index of the vertex-attribute definition feeding `attribute`; 255 when none.
    std::uint8_t getVertexAttributeDefIndex(E_VERTEX_ATTRIBUTE attribute) const;

    /// The shader's batch baker, made on first use and kept in its registry entry; null while this
    /// shader is not the one registered under its id.
    boost::intrusive_ptr<IBatchBaker> getBatchBaker() const;
    /// Drops the cached batch baker, if any.
    void removeBatchBaker() const;

    const core::stringc& getName() const { return Name; }
    void setName(const char* name) { Name = name ? name : ""; }
    std::uint16_t getID() const { return ID; }
    /// The id under which the shader is registered (the registry gives it).
    void setID(std::uint16_t id) { ID = id; }
    IVideoDriver* getDriver() const { return Driver; }
    bool isValid() const { return Valid; }

    const SStage& getStage(E_SHADER_STAGE stage) const { return Stages[stage]; }
    std::uint16_t getParameterCount(E_SHADER_STAGE stage) const { return Stages[stage].Count; }
    std::uint16_t getAutomaticParameterCount(E_SHADER_STAGE stage) const
    {
        return Stages[stage].AutomaticCount;
    }
    const SShaderParameterDef& getParameter(E_SHADER_STAGE stage, std::uint16_t index) const
    {
        return Stages[stage].Parameters[index];
    }

    std::uint32_t getVertexAttributeMask() const { return VertexAttributeMask; }
    std::uint8_t getVertexAttributeCount() const { return VertexAttributeCount; }
    const SShaderVertexAttributeDef& getVertexAttributeDef(std::uint8_t index) const
    {
        return VertexAttributes[index];
    }
    /// The smallest light number among the stage-0 light-field parameters; 255 when none.
    std::uint8_t getLowestLightIndex() const { return LowestLightIndex; }

protected:
    IVideoDriver* Driver;
    core::stringc Name;
    SShaderVertexAttributeDef* VertexAttributes = nullptr;
    SStage Stages[ESS_COUNT];
    std::uint32_t VertexAttributeMask = 0;
    std::uint8_t VertexAttributeCount = 0;
    std::uint8_t LowestLightIndex = 0xFF;
    bool Valid = true;
    std::uint16_t ID;
};

} // namespace video
} // namespace vitrel
