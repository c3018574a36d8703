/*
 * Gives particle code a node through which it can reach an emitter, without a working particle
 * system behind it. The emitter pointer is the one piece of state that the overrides change: the
 * constructor and its setter store it, and its getter returns it. The remaining setters drop their
 * arguments, the getters answer with fixed values or untouched members, and the create functions
 * return null. Code under test therefore can't read back a setting it has just made.
 */
#pragma once

#include "game/fx/IFpsParticleSystemSceneNode.h"

#include "engine/core/rect.h"

namespace fxtest
{

/// A particle-system node that only hands out the emitter it was given; every other operation is
/// inert; the scene-node side is the engine's. Not reference-counted in use: tests keep it on the stack.
class FakeParticleSystemNode : public IFpsParticleSystemSceneNode
{
public:
    // Stores the raw pointer and takes no reference; the emitter must outlive its use through this
    // node.
    explicit FakeParticleSystemNode(IFpsParticleEmitter* emitter) : m_emitter(emitter) {}

    IFpsParticleEmitter* getEmitter() override { return m_emitter; }
    // Replaces the pointer without releasing the old emitter or taking hold of the new one, so
    // ownership stays with the caller for both.
    void setEmitter(IFpsParticleEmitter* emitter) override { m_emitter = emitter; }

    void render(void*) override {}
    // Returns a reference to a member that no method here updates; it is valid as long as the node
    // is.
    const vitrel::core::aabbox3d<vitrel::f32>& getBoundingBox() const override { return m_box; }

    // Fixed at true whatever the setter below was given, unlike the other two flags, which are
    // fixed at false.
    bool getParticlesAreGlobal() const override { return true; }
    void setParticlesAreGlobal(bool) override {}
    bool getDirectionalRotation() const override { return false; }
    void setDirectionalRotation(bool) override {}
    bool getProjectDirection() const override { return false; }
    void setProjectDirection(bool) override {}
    void setSysMinLifeTime(vitrel::s32) override {}
    void setSysMaxLifeTime(vitrel::s32) override {}
    void setRestartTimeMin(vitrel::s32) override {}
    void setRestartTimeMax(vitrel::s32) override {}
    void setStartDelay(vitrel::s32) override {}
    // The life and restart times all read -1, while the start delay reads 0; the setters above do
    // not affect them.
    vitrel::s32 getSysMinLifeTime() const override { return -1; }
    vitrel::s32 getSysMaxLifeTime() const override { return -1; }
    vitrel::s32 getRestartTimeMin() const override { return -1; }
    vitrel::s32 getRestartTimeMax() const override { return -1; }
    vitrel::s32 getStartDelay() const override { return 0; }
    // The whole texture, from corner (0, 0) to corner (1, 1).
    vitrel::core::rect<vitrel::f32> GetUVMapping() const override { return {0, 0, 1, 1}; }
    void SetUVMapping(const vitrel::core::rect<vitrel::f32>&) override {}
    // The affector is not stored and no reference is taken, so the caller keeps its responsibility
    // for it and getAffectors still shows an empty list.
    void addAffector(IFpsParticleAffector*) override {}
    void removeAffector(IFpsParticleAffector*) override {}
    const AffectorList& getAffectors() const override { return m_affectors; }
    void removeAllAffectors() override {}
    void removeAllSizeAffectors() override {}
    // Like the create functions after it, this makes nothing and returns null; code that uses the
    // result without a check can't run against this node.
    IFpsParticleEmitter* createBoxEmitter(const vitrel::core::aabbox3d<vitrel::f32>&,
                                          const vitrel::core::vector3d<vitrel::f32>&, vitrel::u32,
                                          vitrel::u32, vitrel::u32, vitrel::f32, vitrel::f32, vitrel::s32,
                                          const vitrel::video::SColor&, const vitrel::video::SColor&,
                                          vitrel::u32, vitrel::u32, vitrel::s32, vitrel::s32, vitrel::s32,
                                          vitrel::s32, vitrel::s32) override
    {
        return nullptr;
    }
    IFpsParticleAttractionAffector* createAttractionAffector(const vitrel::core::vector3d<vitrel::f32>&,
                                                             vitrel::f32, bool, bool, bool, bool) override
    {
        return nullptr;
    }
    IFpsParticleFadeOutAffector* createFadeOutParticleAffector(const vitrel::video::SColor&, vitrel::f32,
                                                               vitrel::f32) override
    {
        return nullptr;
    }
    IFpsParticleGravityAffector* createGravityAffector(const vitrel::core::vector3d<vitrel::f32>&,
                                                       vitrel::f32, vitrel::f32) override
    {
        return nullptr;
    }
    IFpsParticleRotationAffector* createRotationAffector(const vitrel::core::vector3d<vitrel::f32>&,
                                                         const vitrel::core::vector3d<vitrel::f32>&,
                                                         const vitrel::core::vector3d<vitrel::f32>&,
                                                         vitrel::f32, vitrel::f32) override
    {
        return nullptr;
    }
    IFpsParticleSizeAffector* createSizeAffector(vitrel::f32, vitrel::f32, vitrel::u32, vitrel::f32,
                                                 vitrel::f32) override
    {
        return nullptr;
    }
    IFpsParticleSpinAffector* createSpinAffector(vitrel::s32, vitrel::s32, vitrel::f32, vitrel::f32) override
    {
        return nullptr;
    }
    vitrel::u32 getNumberOfParticles() const override { return 0; }
    void setBillboardType(E_FPS_PARTICLE_BILLBOARD_TYPE) override {}
    void setTransparency(vitrel::f32) override {}
    // The node never reports an end, so a loop waiting for it to finish would not stop.
    bool IsEnded() override { return false; }
    void Restart(bool) override {}
    void Pause(bool) override {}
    void setMaterial(const boost::intrusive_ptr<vitrel::video::CMaterial>&) override {}
    const vitrel::core::stringc& GetMaterialVDAEPath() const override { return m_path; }
    void SetMaterialVDAEPath(const vitrel::core::stringc&) override {}
    // Leaves the stream's read position where it was; whatever follows in the stream can't be read
    // as if a record had been consumed.
    void Deserialize(CMemoryStream&) override {}

private:
    // Not owned: the class has no destructor that would release it.
    IFpsParticleEmitter* m_emitter;
    vitrel::core::aabbox3d<vitrel::f32> m_box;
    AffectorList m_affectors;
    vitrel::core::stringc m_path;
};

} // namespace fxtest
