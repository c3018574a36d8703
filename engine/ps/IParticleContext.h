#pragma once

#include "engine/core/SAllocator.h"
#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"
#include "engine/os/Printer.h"
#include "engine/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace vitrel
{
namespace ps
{

class PSRandom;
class PRenderData;
template <class P>
class PForce;

/// (0.5, 0.5, 0.5), the centre of the unit cube the models draw directions in.
const core::vector3d<float> vHalf(0.5f, 0.5f, 0.5f);

/// The type tag of a registered parameter: one distinct address per C++ type.
template <class T>
struct PParameterType
{
    static const char Tag;
};
template <class T>
const char PParameterType<T>::Tag = 0;

/// The state every model of one composed particle system shares (its single virtual base): the
/// particle array, the clock, the parameter registry and the billboard axes. Each model implements
/// its group of the operations below, so one model reaches another's through this context. The
/// registry maps the hash of a name to the address of the model variable that carries it, with
/// the variable's type: a reader or writer of another type gets nothing (logged). Game thread only.
template <class P>
class IParticleContext
{
public:
    using ParticleArray = std::vector<P, core::SAllocator<P>>;
    using iterator = typename ParticleArray::iterator;

    struct SParameter
    {
        void* Address = nullptr;
        const char* Type = nullptr;
        /// Bytes of the registered variable.
        std::uint32_t Size = 0;
    };
    using ParameterMap = std::map<std::uint32_t, SParameter, std::less<std::uint32_t>,
                                  core::SAllocator<std::pair<const std::uint32_t, SParameter>>>;

    IParticleContext() { registerPParameter(AnimationData, "AnimationDatabase"); }
    virtual ~IParticleContext() = default;

    IParticleContext(const IParticleContext&) = delete;
    IParticleContext& operator=(const IParticleContext&) = delete;

    // Render data (the render-data model).
    virtual PRenderData* getRenderData(int) = 0;
    virtual boost::intrusive_ptr<video::CVertexStreams> getRenderVertexStreams() = 0;
    virtual std::uint32_t getRenderBufferSizeNeeded() const = 0;
    virtual void setRenderBuffer(void* buffer, unsigned size) = 0;
    // The system.
    virtual PSRandom& getPRand() = 0;
    // Colour model.
    virtual bool hasColorAnimationTrack() = 0;
    // The system.
    virtual const core::CMatrix4<float>* getWorldMatrixPtr() const = 0;
    // Generation model.
    virtual void initGenerationModel() = 0;
    /// Appends this step's births; the position of the first (the array's end when none).
    virtual iterator generateParticles() = 0;
    // Size model.
    virtual void initPSizeModel() = 0;
    virtual void initPSize(iterator first, iterator last) = 0;
    virtual void applyPSize(iterator first, iterator last) = 0;
    // Colour model.
    virtual void initPColorModel() = 0;
    virtual void initPColor(iterator first, iterator last) = 0;
    virtual void applyPColor(iterator first, iterator last) = 0;
    // Emitter model.
    virtual void initPEmitterModel() = 0;
    virtual void initPPosition(iterator first, iterator last) = 0;
    // Motion model.
    virtual void initPMotionModel() = 0;
    virtual void initPMotion(iterator first, iterator last) = 0;
    virtual void applyPMotion(iterator first, iterator last) = 0;
    // Forces model.
    virtual void addPForce(PForce<P>* force) = 0;
    virtual void removePForce(PForce<P>* key) = 0;
    virtual void removePForce(int index) = 0;
    virtual void initPForcesModel() = 0;
    virtual void initPForces(iterator first, iterator last) = 0;
    virtual void applyPForces(iterator first, iterator last) = 0;
    // Spin model.
    virtual void initPSpinModel() = 0;
    virtual void initPSpin(iterator first, iterator last) = 0;
    virtual void applyPSpin(iterator first, iterator last) = 0;
    // Life model.
    virtual void initPLifeModel() = 0;
    virtual void initPLife(iterator first, iterator last) = 0;
    virtual void applyPLife(iterator first, iterator last) = 0;
    // Render-data model.
    virtual void initPRenderDataModel() = 0;
    virtual void initPRenderData(iterator first, iterator last) = 0;
    virtual void applyPRenderData(iterator first, iterator last) = 0;

    /// h ← h XOR (ch + 0x9E3779B9 + (h << 6) + (h >> 2)) over the name's characters taken as
    /// signed bytes, in unsigned 32-bit arithmetic.
    static std::uint32_t hashString(const char* name)
    {
        std::uint32_t h = 0;
        for (const char* c = name; *c; ++c)
        {
            const std::uint32_t ch =
                static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*c)));
            h ^= ch + 2654435769u + (h << 6) + (h >> 2);
        }
        return h;
    }

    /// Registers `variable` under `name`; a name already registered keeps its first variable.
    template <class T>
    void registerPParameter(T& variable, const char* name)
    {
        SParameter& entry = Parameters[hashString(name)];
        if (entry.Address == nullptr)
        {
            entry.Address = &variable;
            entry.Type = &PParameterType<T>::Tag;
            entry.Size = sizeof(T);
        }
    }

    /// The variable registered under `name` as a `T`; null when none is (the look-up leaves a
    /// null entry for the name) or when it carries another type (logged).
    template <class T>
    T* getParameter(const char* name, bool logMismatch = true)
    {
        SParameter& entry = Parameters[hashString(name)];
        if (entry.Address == nullptr)
            return nullptr;
        if (entry.Type != &PParameterType<T>::Tag)
        {
            if (logMismatch)
                os::Printer::logf(ELL_WARNING, "Particle parameter \"%s\" is not of the type asked for",
                                  name);
            return nullptr;
        }
        return static_cast<T*>(entry.Address);
    }

    /// Stores `value` through the variable registered under `name`; nothing when there is none.
    template <class T>
    void setParameter(const char* name, const T& value)
    {
        if (T* variable = getParameter<T>(name))
            *variable = value;
    }

    /// The system's world matrix, or the identity when it has none.
    const core::CMatrix4<float>& getWorldMatrixOrIdentity() const
    {
        static const core::CMatrix4<float> identity;
        const core::CMatrix4<float>* world = getWorldMatrixPtr();
        return world ? *world : identity;
    }

    /// Locks billboard axis `index` (0 or 1) to `axis`, normalised (a zero axis stays zero) and
    /// halved.
    void lockAxis(unsigned index, const core::vector3d<float>& axis)
    {
        if (index > 1)
            return;
        AxisLocked[index] = true;
        core::vector3d<float> a = axis;
        a.normalize();
        Axis[index] = a * 0.5f;
    }

    bool AxisLocked[2] = {false, false};
    core::vector3d<float> Axis[2];
    bool AlignToMotion = false;
    bool EmitterFrameAxes = false;
    ParticleArray Particles;
    ParameterMap Parameters;
    float Time = 0;
    float PrevTime = 0;
    float TimeStep = 0;
    bool LocalSpace = false;
    const void* AnimationData = nullptr;
};

} // namespace ps
} // namespace vitrel
