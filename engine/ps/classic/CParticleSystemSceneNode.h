#pragma once

#include "engine/core/SAllocator.h"
#include "engine/ps/classic/IParticleSystemSceneNode.h"

#include <list>
#include <vector>

namespace vitrel
{
namespace video
{
class CMaterial;
}
namespace scene
{

/// The classic particle system: each update asks the emitter for new particles (at most 16250
/// live), lets the affectors change them, moves them by their velocity, removes the expired ones
/// and recomputes the node-space box. Draws nothing. Time is the engine timer's. Game thread.
class CParticleSystemSceneNode : public IParticleSystemSceneNode
{
public:
    /// Most particles a node holds through emission.
    static constexpr std::uint32_t MaxParticles = 16250;

    /// `rotation` in Euler radians. The flag is ignored: the node starts without emitter.
    CParticleSystemSceneNode(bool createDefaultEmitter, int id, const core::vector3d<float>& position,
                             const core::vector3d<float>& rotation, const core::vector3d<float>& scale);
    ~CParticleSystemSceneNode() override;

    void setParticleSize(const core::dimension2d<float>& size) override { m_particleSize = size; }
    void setParticlesAreGlobal(bool global) override { m_particlesAreGlobal = global; }
    IParticleEmitter* getEmitter() override { return m_emitter; }
    /// Holds `emitter` with a reference of its own and releases the previous one.
    void setEmitter(IParticleEmitter* emitter) override;
    /// Appends `affector` with a reference of its own; twice acts twice.
    void addAffector(IParticleAffector* affector) override;
    void removeAllAffectors() override;

    IParticleAnimatedMeshSceneNodeEmitter* createAnimatedMeshSceneNodeEmitter(
        IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3d<float>& direction,
        float normalDirectionModifier, std::int32_t mbNumber, bool everyMeshVertex,
        std::uint32_t minParticlesPerSecond, std::uint32_t maxParticlesPerSecond,
        const video::SColor& minStartColor, const video::SColor& maxStartColor, std::uint32_t minLifeTime,
        std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) override;
    IParticleBoxEmitter* createBoxEmitter(const core::aabbox3d<float>& box,
                                          const core::vector3d<float>& direction,
                                          std::uint32_t minParticlesPerSecond,
                                          std::uint32_t maxParticlesPerSecond,
                                          const video::SColor& minStartColor,
                                          const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                                          std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) override;
    IParticleCylinderEmitter*
    createCylinderEmitter(const core::vector3d<float>& center, float radius,
                          const core::vector3d<float>& normal, float length, bool outlineOnly,
                          const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                          std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                          const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                          std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) override;
    IParticleMeshEmitter* createMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh,
                                            bool useNormalDirection, const core::vector3d<float>& direction,
                                            float normalDirectionModifier, std::int32_t mbNumber,
                                            bool everyMeshVertex, std::uint32_t minParticlesPerSecond,
                                            std::uint32_t maxParticlesPerSecond,
                                            const video::SColor& minStartColor,
                                            const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                                            std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) override;
    IParticleEmitter* createPointEmitter(const core::vector3d<float>& direction,
                                         std::uint32_t minParticlesPerSecond,
                                         std::uint32_t maxParticlesPerSecond,
                                         const video::SColor& minStartColor,
                                         const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                                         std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) override;
    IParticleRingEmitter* createRingEmitter(const core::vector3d<float>& center, float radius,
                                            float ringThickness, const core::vector3d<float>& direction,
                                            std::uint32_t minParticlesPerSecond,
                                            std::uint32_t maxParticlesPerSecond,
                                            const video::SColor& minStartColor,
                                            const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                                            std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) override;
    IParticleSphereEmitter*
    createSphereEmitter(const core::vector3d<float>& center, float radius,
                        const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                        std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                        const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                        std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) override;
    IParticleAttractionAffector* createAttractionAffector(const core::vector3d<float>& point, float speed,
                                                          bool attract, bool affectX, bool affectY,
                                                          bool affectZ) override;
    IParticleFadeOutAffector* createFadeOutParticleAffector(const video::SColor& targetColor,
                                                            std::uint32_t fadeOutTime) override;
    IParticleGravityAffector* createGravityAffector(const core::vector3d<float>& gravity,
                                                    std::uint32_t timeForceLost) override;
    IParticleRotationAffector* createRotationAffector(const core::vector3d<float>& speed,
                                                      const core::vector3d<float>& pivotPoint) override;
    IParticleSizeAffector* createSizeAffector(float targetSize, float variation, std::uint32_t growForTime,
                                              std::uint32_t fadeForTime) override;
    IParticleSpinAffector* createSpinAffector(std::uint32_t spinTime, float variation) override;

    std::uint32_t getNumberOfParticles() const override
    {
        return static_cast<std::uint32_t>(m_particles.size());
    }
    void setBillboardType(E_PARTICLE_BILLBOARD_TYPE type) override { m_billboardType = type; }
    void setTransparency(float transparency) override { m_transparency = transparency; }
    /// The node's one material slot, whatever the index; callers may assign through it.
    virtual boost::intrusive_ptr<video::CMaterial>& getMaterial(unsigned int index);
    using ISceneNode::getMaterial;

    /// The base attributes, "GlobalParticles", "ParticleWidth", "ParticleHeight", "Emitter", the
    /// emitter's, then "Affector" and each affector's.
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Rebuilds a point or box emitter and the affectors with defaults from the list.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

    /// Registers for the automatic pass while it holds particles.
    bool onRegisterSceneNode() override;
    /// The base animation, then one update at the engine timer's time unless it is stopped.
    void onAnimate(unsigned int timeMs) override;
    void render(void*) override {}
    /// Node-local in both modes.
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    unsigned int getMaterialCount() const override { return 1; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_PARTICLE_SYSTEM; }
    /// A node with the same placement, settings, a copied material and emitter, the same
    /// (shared) affectors and no particles.
    ISceneNode* clone() override;

    void reallocateBuffers() {}
    /// The live particles, in emission order.
    const SParticle* getParticles() const { return m_particles.data(); }

private:
    void update(std::uint32_t now);
    void adopt(const SParticle* emitted, std::uint32_t count);

    using AffectorList = std::list<IParticleAffector*, core::SAllocator<IParticleAffector*, 0>>;
    using ParticleArray = std::vector<SParticle, core::SAllocator<SParticle, 0>>;

    AffectorList m_affectors;
    IParticleEmitter* m_emitter = nullptr;
    ParticleArray m_particles;
    core::dimension2d<float> m_particleSize{5, 5};
    std::uint32_t m_lastEmitTime = 0;
    core::aabbox3d<float> m_box;
    boost::intrusive_ptr<video::CMaterial> m_material;
    E_PARTICLE_BILLBOARD_TYPE m_billboardType = E_PARTICLE_BILLBOARD_TYPE(0);
    bool m_particlesAreGlobal = true;
    float m_transparency = 1.0f;
};

} // namespace scene
} // namespace vitrel
