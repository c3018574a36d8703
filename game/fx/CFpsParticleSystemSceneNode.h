#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector2d.h"
#include "game/fx/CParticleArray.h"
#include "game/fx/IFpsParticleSystemSceneNode.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{
class CVertexStreams;
class IBuffer;
} // namespace video
} // namespace vitrel

/// One game particle system: an emitter, an ordered list of affectors and the live particles,
/// whose records come from the shared pool. Each animation step ages, emits, affects, moves and
/// kills the particles; the node draws them as camera-facing textured quads in one draw call.
/// Times are in ms. Main thread only.
class CFpsParticleSystemSceneNode : public IFpsParticleSystemSceneNode
{
public:
    /// While true every game particle system behaves as paused. The application writes it once per
    /// frame: false while the gameplay state is on top.
    static bool m_bInterrupt;

    /// Quads the render buffers grow by.
    static constexpr vitrel::u32 QUAD_STEP = 64;
    /// Bytes of one vertex: position, colour, texture coordinates.
    static constexpr vitrel::u32 VERTEX_SIZE = 24;

    /// `rotation` holds Euler angles in radians. With `createDefaultEmitter` the node starts with
    /// the default box emitter.
    CFpsParticleSystemSceneNode(bool createDefaultEmitter, int id,
                                const vitrel::core::vector3d<vitrel::f32>& position,
                                const vitrel::core::vector3d<vitrel::f32>& rotation,
                                const vitrel::core::vector3d<vitrel::f32>& scale);
    ~CFpsParticleSystemSceneNode() override;

    /// Gives the node its material (a new instance of "Unlit Textured Blend") and its render
    /// buffers; call once the node belongs to a scene manager.
    void Init();

    bool getParticlesAreGlobal() const override { return m_bParticlesAreGlobal; }
    void setParticlesAreGlobal(bool global) override { m_bParticlesAreGlobal = global; }
    bool getDirectionalRotation() const override { return m_bDirectionalRotation; }
    void setDirectionalRotation(bool enabled) override { m_bDirectionalRotation = enabled; }
    bool getProjectDirection() const override { return m_bProjectDirection; }
    void setProjectDirection(bool enabled) override { m_bProjectDirection = enabled; }
    void setSysMinLifeTime(vitrel::s32 ms) override { m_sysMinLifeTime = ms; }
    void setSysMaxLifeTime(vitrel::s32 ms) override { m_sysMaxLifeTime = ms; }
    void setRestartTimeMin(vitrel::s32 ms) override { m_restartTimeMin = ms; }
    void setRestartTimeMax(vitrel::s32 ms) override { m_restartTimeMax = ms; }
    void setStartDelay(vitrel::s32 ms) override { m_startDelay = ms; }
    vitrel::s32 getSysMinLifeTime() const override { return m_sysMinLifeTime; }
    vitrel::s32 getSysMaxLifeTime() const override { return m_sysMaxLifeTime; }
    vitrel::s32 getRestartTimeMin() const override { return m_restartTimeMin; }
    vitrel::s32 getRestartTimeMax() const override { return m_restartTimeMax; }
    vitrel::s32 getStartDelay() const override { return m_startDelay; }
    vitrel::core::rect<vitrel::f32> GetUVMapping() const override { return m_uvMapping; }
    /// Stores the rectangle and rewrites the texture coordinates of every quad.
    void SetUVMapping(const vitrel::core::rect<vitrel::f32>& mapping) override;
    IFpsParticleEmitter* getEmitter() override { return m_emitter; }
    void setEmitter(IFpsParticleEmitter* emitter) override;
    void addAffector(IFpsParticleAffector* affector) override;
    void removeAffector(IFpsParticleAffector* affector) override;
    const AffectorList& getAffectors() const override { return m_affectors; }
    void removeAllAffectors() override;
    void removeAllSizeAffectors() override;
    IFpsParticleEmitter* createBoxEmitter(const vitrel::core::aabbox3d<vitrel::f32>& box,
                                          const vitrel::core::vector3d<vitrel::f32>& direction,
                                          vitrel::u32 speedVariation, vitrel::u32 minParticlesPerSecond,
                                          vitrel::u32 maxParticlesPerSecond, vitrel::f32 width,
                                          vitrel::f32 height, vitrel::s32 sizeVariation,
                                          const vitrel::video::SColor& minStartColor,
                                          const vitrel::video::SColor& maxStartColor, vitrel::u32 minLifeTime,
                                          vitrel::u32 maxLifeTime, vitrel::s32 maxAngleDegreesXY,
                                          vitrel::s32 maxAngleDegreesYZ, vitrel::s32 maxAngleDegreesXZ,
                                          vitrel::s32 initialRotMin, vitrel::s32 initialRotMax) override;
    IFpsParticleAttractionAffector* createAttractionAffector(const vitrel::core::vector3d<vitrel::f32>& point,
                                                             vitrel::f32 speed, bool attract, bool affectX,
                                                             bool affectY, bool affectZ) override;
    IFpsParticleFadeOutAffector* createFadeOutParticleAffector(const vitrel::video::SColor& targetColor,
                                                               vitrel::f32 startTimePercent,
                                                               vitrel::f32 endTimePercent) override;
    IFpsParticleGravityAffector* createGravityAffector(const vitrel::core::vector3d<vitrel::f32>& gravity,
                                                       vitrel::f32 startTimePercent,
                                                       vitrel::f32 endTimePercent) override;
    IFpsParticleRotationAffector*
    createRotationAffector(const vitrel::core::vector3d<vitrel::f32>& minSpeed,
                           const vitrel::core::vector3d<vitrel::f32>& maxSpeed,
                           const vitrel::core::vector3d<vitrel::f32>& pivotPoint,
                           vitrel::f32 startTimePercent, vitrel::f32 endTimePercent) override;
    IFpsParticleSizeAffector* createSizeAffector(vitrel::f32 targetWidth, vitrel::f32 targetHeight,
                                                 vitrel::u32 variation, vitrel::f32 startTimePercent,
                                                 vitrel::f32 endTimePercent) override;
    IFpsParticleSpinAffector* createSpinAffector(vitrel::s32 minSpin, vitrel::s32 maxSpin,
                                                 vitrel::f32 startTimePercent,
                                                 vitrel::f32 endTimePercent) override;
    vitrel::u32 getNumberOfParticles() const override { return m_particles.size(); }
    void setBillboardType(E_FPS_PARTICLE_BILLBOARD_TYPE type) override { m_billboardType = type; }
    void setTransparency(vitrel::f32 transparency) override { m_transparency = transparency; }
    bool IsEnded() override;
    void Restart(bool clearParticles) override;
    void Pause(bool paused) override { m_bPaused = paused; }
    void setMaterial(const boost::intrusive_ptr<vitrel::video::CMaterial>& material) override;
    const vitrel::core::stringc& GetMaterialVDAEPath() const override { return m_materialVDAEPath; }
    void SetMaterialVDAEPath(const vitrel::core::stringc& path) override { m_materialVDAEPath = path; }
    /// Reads a particle-system record. A record that is cut short, or whose counts ask for more
    /// bytes than it holds, is refused with a logged error: the node keeps what it had.
    void Deserialize(CMemoryStream& stream) override;

    /// Registers the node for drawing while it is visible and has particles; otherwise returns
    /// false so nothing below it registers either.
    bool onRegisterSceneNode() override;
    /// Nothing while invisible; otherwise the base step, then the particle step.
    void onAnimate(unsigned int timeMs) override;
    /// Writes every particle's quad and, when `data` is not null, draws them in one call.
    void render(void* data) override;
    const vitrel::core::aabbox3d<vitrel::f32>& getBoundingBox() const override { return m_boundingBox; }
    boost::intrusive_ptr<vitrel::video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override { return 1; }
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override { return vitrel::scene::ESNT_PARTICLE_SYSTEM; }
    /// A new node with the same settings, emitter and affectors and no particles, under the scene
    /// manager's root; the caller holds one reference.
    vitrel::scene::ISceneNode* clone() override;

    /// Draws new life and restart waits and zeroes the elapsed times.
    void SetRandomLifeTime();
    /// The update step at time `now` (ms).
    void doParticleSystem(vitrel::u32 now);
    /// The screen point of `point` through the cached view-projection; false when it lies behind.
    bool project3DTo2D(const vitrel::core::vector3d<vitrel::f32>& point,
                       vitrel::core::vector2d<vitrel::f32>* out) const;

    /// The node's live particles (read by tests and the drawing).
    CParticleArray& getParticles() { return m_particles; }
    /// Quads the render buffers hold.
    vitrel::u32 getCapacity() const { return m_capacity; }
    const boost::intrusive_ptr<vitrel::video::CVertexStreams>& getVertexStreams() const
    {
        return m_vertexStreams;
    }
    const boost::intrusive_ptr<vitrel::video::IBuffer>& getVertexBuffer() const { return m_vertexBuffer; }
    const boost::intrusive_ptr<vitrel::video::IBuffer>& getIndexBuffer() const { return m_indexBuffer; }
    vitrel::f32 getTransparency() const { return m_transparency; }
    E_FPS_PARTICLE_BILLBOARD_TYPE getBillboardType() const { return m_billboardType; }
    bool isPaused() const { return m_bPaused; }
    vitrel::u32 getLifeTime() const { return static_cast<vitrel::u32>(m_lifeTime); }
    vitrel::u32 getRestartTime() const { return static_cast<vitrel::u32>(m_restartTime); }

private:
    /// Grows the buffers to the particle count (see the implementation) and writes texture
    /// coordinates and indices where needed.
    void reallocateBuffers(bool grow, bool rewriteTexCoords);
    /// Writes the texture coordinates of quads [firstQuad, m_capacity).
    void writeTexCoords(vitrel::u8* vertices, vitrel::u32 firstQuad) const;
    /// Installs a new default box emitter (the node keeps the creation reference).
    void installDefaultEmitter();
    /// Reads and applies the material and texture of a record's last three fields.
    void applyMaterial(const vitrel::core::stringc& textureName, const vitrel::core::stringc& effectName,
                       const vitrel::core::stringc& materialFile);

    AffectorList m_affectors;
    IFpsParticleEmitter* m_emitter = nullptr;
    CParticleArray m_particles;
    vitrel::u32 m_lastTime = 0;
    vitrel::core::rect<vitrel::f32> m_uvMapping;
    bool m_bDirectionalRotation = true;
    bool m_bProjectDirection = false;
    vitrel::s32 m_sysMinLifeTime = -1;
    vitrel::s32 m_sysMaxLifeTime = -1;
    vitrel::s32 m_restartTimeMin = -1;
    vitrel::s32 m_restartTimeMax = -1;
    vitrel::s32 m_startDelay = 0;
    vitrel::u32 m_lifeElapsed = 0;
    vitrel::s32 m_lifeTime = 0;
    vitrel::s32 m_restartTime = 0;
    vitrel::u32 m_restartElapsed = 0;
    vitrel::s32 m_delayElapsed = 0;
    bool m_bPaused = false;
    boost::intrusive_ptr<vitrel::video::CMaterial> m_material;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_vertexBuffer;
    boost::intrusive_ptr<vitrel::video::CVertexStreams> m_vertexStreams;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_indexBuffer;
    vitrel::u32 m_capacity = 0;
    vitrel::core::aabbox3d<vitrel::f32> m_boundingBox;
    E_FPS_PARTICLE_BILLBOARD_TYPE m_billboardType = EFPBT_DEFAULT;
    bool m_bParticlesAreGlobal = true;
    vitrel::f32 m_transparency = 1.0f;
    vitrel::core::stringc m_materialVDAEPath;
    vitrel::core::CMatrix4<vitrel::f32> m_viewProjection;
    vitrel::s32 m_halfScreenWidth = 0;
    vitrel::s32 m_halfScreenHeight = 0;
};
