#pragma once

#include "engine/ps/classic/CParticleEmitterBase.h"
#include "engine/ps/classic/IParticleMeshEmitter.h"

namespace vitrel
{
namespace scene
{

/// An emitter bound to a mesh: holds the mesh (one reference) and its settings, answers every
/// accessor, and emits nothing. A null mesh is held as nothing, with a log line.
class CParticleMeshEmitter : public CParticleEmitterBase<IParticleMeshEmitter>
{
public:
    CParticleMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection,
                         const core::vector3d<float>& direction, float normalDirectionModifier,
                         std::int32_t mbNumber, bool everyMeshVertex, std::uint32_t minParticlesPerSecond,
                         std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                         const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                         std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees);

    /// No particles: answers 0 and leaves `outArray` alone.
    std::uint32_t emitt(std::uint32_t now, std::uint32_t timeSinceLastCall, SParticle*& outArray) override;

    void setMesh(const boost::intrusive_ptr<const IMesh>& mesh) override;
    void setUseNormalDirection(bool use) override { m_useNormalDirection = use; }
    void setNormalDirectionModifier(float modifier) override { m_normalDirectionModifier = modifier; }
    void setEveryMeshVertex(bool every) override { m_everyMeshVertex = every; }
    const boost::intrusive_ptr<const IMesh>& getMesh() const override { return m_mesh; }
    bool isUsingNormalDirection() const override { return m_useNormalDirection; }
    float getNormalDirectionModifier() const override { return m_normalDirectionModifier; }
    bool getEveryMeshVertex() const override { return m_everyMeshVertex; }

    virtual bool getUseNormalDirection() const { return m_useNormalDirection; }
    virtual std::int32_t getMBNumber() const { return m_mbNumber; }

private:
    boost::intrusive_ptr<const IMesh> m_mesh;
    bool m_useNormalDirection;
    float m_normalDirectionModifier;
    std::int32_t m_mbNumber;
    bool m_everyMeshVertex;
};

} // namespace scene
} // namespace vitrel
