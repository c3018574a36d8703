/*
 * Two kinds of 3D values pass through here by different routes. Emitter values go straight to the
 * emitter object, looked up and used under read access of the emitter gate. Listener and general
 * values are stored in the engine under `m_mutex` and marked in `m_3DParameterChanged`; `Update3D`
 * later hands the marked ones to the driver and clears the marks. One id numbering, 0 to 24, ties
 * together the marks, the storage found by `General3DValue` and the id the driver receives, so
 * these must change together.
 */
#include "extern/qoro/src/QoroEngineInternal.h"

#include "extern/qoro/src/QoroLog.h"

#include <cstring>

namespace qoro
{

namespace
{

// Ids of the general parameters that take an int; 4 to 6 are the listener's.
bool IsGeneralInt(int id)
{
    return id == 2 || id == 3;
}

// Ids 7 to 24 are the 18 tweak values. An id that fails both this test and `IsGeneralInt`, such as
// 5 or 25, is refused by the single-value accessors, which keeps their indexing inside the arrays.
bool IsGeneralFloat(int id)
{
    return id == 0 || id == 1 || (id >= 7 && id <= 24);
}

} // namespace

// Emitter ids 8, 9 and 10 are position, velocity and direction, and the getters below use the same
// numbers. If the handle finds no emitter, the call does nothing.
void QoroEngineInternal::Set3DEmitterPosition(EmitterHandle& handle, float x, float y, float z)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Set3DParameter3f(8, x, y, z); });
}

void QoroEngineInternal::Set3DEmitterVelocity(EmitterHandle& handle, float x, float y, float z)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Set3DParameter3f(9, x, y, z); });
}

void QoroEngineInternal::Set3DEmitterDirection(EmitterHandle& handle, float x, float y, float z)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Set3DParameter3f(10, x, y, z); });
}

// Without an emitter the three outputs keep what the caller had in them, so set them beforehand if
// a default is needed.
void QoroEngineInternal::Get3DEmitterPosition(EmitterHandle& handle, float& x, float& y, float& z)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Get3DParameter3f(8, x, y, z); });
}

void QoroEngineInternal::Get3DEmitterVelocity(EmitterHandle& handle, float& x, float& y, float& z)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Get3DParameter3f(9, x, y, z); });
}

void QoroEngineInternal::Get3DEmitterDirection(EmitterHandle& handle, float& x, float& y, float& z)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Get3DParameter3f(10, x, y, z); });
}

// Sends the whole block within one hold of the emitter gate, so the emitter can't be destroyed
// halfway through.
void QoroEngineInternal::Set3DEmitterParameters(EmitterHandle& handle, const Qoro3DEmitterParameters& p)
{
    OnEmitter(handle,
              [&](EmitterObj* e)
              {
                  e->Set3DParameteri(0, p.relative);
                  // The order is the id mapping: entry `id - 1` belongs to id, so id 3 sends
                  // `rolloffFactor`. The getter's table must keep the same order.
                  const float values[7] = {p.maxDistance,    p.referenceDistance, p.rolloffFactor,
                                           p.coneInnerAngle, p.coneOuterAngle,    p.coneOuterGain,
                                           p.stored};
                  for (int id = 1; id <= 7; ++id)
                      e->Set3DParameterf(id, values[id - 1]);
              });
}

void QoroEngineInternal::Get3DEmitterParameters(EmitterHandle& handle, Qoro3DEmitterParameters& p)
{
    OnEmitter(handle,
              [&](EmitterObj* e)
              {
                  // The getter needs an int reference, so the field goes through a local. Starting
                  // from the current value keeps the field as it was if the getter writes nothing.
                  int relative = p.relative;
                  e->Get3DParameteri(0, relative);
                  p.relative = relative;
                  float* values[7] = {&p.maxDistance,    &p.referenceDistance, &p.rolloffFactor,
                                      &p.coneInnerAngle, &p.coneOuterAngle,    &p.coneOuterGain,
                                      &p.stored};
                  for (int id = 1; id <= 7; ++id)
                      e->Get3DParameterf(id, *values[id - 1]);
              });
}

// Emitter ids are a numbering separate from the general one: 2 is `referenceDistance` here but the
// distance model there. The id is therefore passed on as given, without the general id tests.
void QoroEngineInternal::Set3DEmitterParameterf(EmitterHandle& handle, int id, float value)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Set3DParameterf(id, value); });
}

void QoroEngineInternal::Set3DEmitterParameteri(EmitterHandle& handle, int id, int value)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Set3DParameteri(id, value); });
}

void QoroEngineInternal::Get3DEmitterParameterf(EmitterHandle& handle, int id, float& value)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Get3DParameterf(id, value); });
}

void QoroEngineInternal::Get3DEmitterParameteri(EmitterHandle& handle, int id, int& value)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Get3DParameteri(id, value); });
}

// The three components and the mark change under one lock, so neither a getter nor the emitters
// pass sees a half-written vector. Several calls between two passes reach the driver as one update
// with the last values.
void QoroEngineInternal::Set3DListenerPosition(float x, float y, float z)
{
    ScopedLock lock(m_mutex);
    m_listenerPosition[0] = x, m_listenerPosition[1] = y, m_listenerPosition[2] = z;
    m_3DParameterChanged[4] = true;
}

void QoroEngineInternal::Set3DListenerVelocity(float x, float y, float z)
{
    ScopedLock lock(m_mutex);
    m_listenerVelocity[0] = x, m_listenerVelocity[1] = y, m_listenerVelocity[2] = z;
    m_3DParameterChanged[5] = true;
}

void QoroEngineInternal::Set3DListenerOrientation(float atX, float atY, float atZ, float upX, float upY,
                                                  float upZ)
{
    ScopedLock lock(m_mutex);
    // Stored as one run of six floats, "at" first and "up" from index 3, because the driver gets a
    // single pointer for id 6.
    const float values[6] = {atX, atY, atZ, upX, upY, upZ};
    std::memcpy(m_listenerOrientation, values, sizeof(values));
    m_3DParameterChanged[6] = true;
}

// Returns the stored value, which the driver may not have received yet.
void QoroEngineInternal::Get3DListenerPosition(float& x, float& y, float& z)
{
    ScopedLock lock(m_mutex);
    x = m_listenerPosition[0], y = m_listenerPosition[1], z = m_listenerPosition[2];
}

void QoroEngineInternal::Get3DListenerVelocity(float& x, float& y, float& z)
{
    ScopedLock lock(m_mutex);
    x = m_listenerVelocity[0], y = m_listenerVelocity[1], z = m_listenerVelocity[2];
}

void QoroEngineInternal::Get3DListenerOrientation(float& atX, float& atY, float& atZ, float& upX, float& upY,
                                                  float& upZ)
{
    ScopedLock lock(m_mutex);
    const float* o = m_listenerOrientation;
    atX = o[0], atY = o[1], atZ = o[2], upX = o[3], upY = o[4], upZ = o[5];
}

void QoroEngineInternal::Set3DGeneralParameter(const Qoro3DGeneralParameters& parameters)
{
    ScopedLock lock(m_mutex);
    m_3DGeneralParameters = parameters;
    // Ids 4 to 6 are skipped because the structure holds no listener values. The other 22 are
    // marked even when their value is unchanged.
    for (int id = 0; id < k3DParameterCount; ++id)
        if (id < 4 || id > 6)
            m_3DParameterChanged[id] = true;
}

void QoroEngineInternal::Get3DGeneralParameter(Qoro3DGeneralParameters& parameters)
{
    ScopedLock lock(m_mutex);
    parameters = m_3DGeneralParameters;
}

// The result is untyped: ids 2 and 3 must be read as `int32_t`, 0, 1 and 7 to 24 as a float, and 4
// to 6 as arrays of 3, 3 and 6 floats. The caller holds `m_mutex` while using the pointer, since
// it leads to the live storage.
void* QoroEngineInternal::General3DValue(int id)
{
    switch (id)
    {
    case 0:
        return &m_3DGeneralParameters.m_dopplerFactor;
    case 1:
        return &m_3DGeneralParameters.m_speedOfSound;
    case 2:
        return &m_3DGeneralParameters.m_distanceModel;
    case 3:
        return &m_3DGeneralParameters.m_enable3dSimulation;
    case 4:
        return m_listenerPosition;
    case 5:
        return m_listenerVelocity;
    case 6:
        return m_listenerOrientation;
    default:
        // Takes ids 7 to 24 only, giving indexes 0 to 17; callers must rule out anything else
        // first.
        return &m_3DGeneralParameters.m_tweakParameters[id - 7];
    }
}

// The id is tested before the cast, so an int is never written over a float. A refused id changes
// neither value nor mark and only logs: 7 is reported as the wrong type, 5 as not existing.
void QoroEngineInternal::Set3DGeneralParameteri(int id, int value)
{
    ScopedLock lock(m_mutex);
    if (IsGeneralInt(id))
    {
        *static_cast<int32_t*>(General3DValue(id)) = value;
        m_3DParameterChanged[id] = true;
    }
    else if (IsGeneralFloat(id))
        QORO_PRINT(4, "Emitter parameter %d doesn't take an int as value\n", id);
    else
        QORO_PRINT(4, "Emitter parameter %d doesn't exist\n", id);
}

// On a refused id, `value` is left untouched.
void QoroEngineInternal::Get3DGeneralParameteri(int id, int& value)
{
    ScopedLock lock(m_mutex);
    if (IsGeneralInt(id))
        value = *static_cast<int32_t*>(General3DValue(id));
    else if (IsGeneralFloat(id))
        QORO_PRINT(4, "Emitter parameter %d doesn't take an int as value\n", id);
    else
        QORO_PRINT(4, "Emitter parameter %d doesn't exist\n", id);
}

void QoroEngineInternal::Set3DGeneralParameterf(int id, float value)
{
    ScopedLock lock(m_mutex);
    if (IsGeneralFloat(id))
    {
        *static_cast<float*>(General3DValue(id)) = value;
        m_3DParameterChanged[id] = true;
    }
    else if (IsGeneralInt(id))
        QORO_PRINT(4, "Emitter parameter %d doesn't take a f32 as value\n", id);
    else
        QORO_PRINT(4, "Emitter parameter %d doesn't exist\n", id);
}

void QoroEngineInternal::Get3DGeneralParameterf(int id, float& value)
{
    ScopedLock lock(m_mutex);
    if (IsGeneralFloat(id))
        value = *static_cast<float*>(General3DValue(id));
    else if (IsGeneralInt(id))
        QORO_PRINT(4, "Emitter parameter %d doesn't take a f32 as value\n", id);
    else
        QORO_PRINT(4, "Emitter parameter %d doesn't exist\n", id);
}

void QoroEngineInternal::Update3D()
{
    // The marks stay set while there is no driver, so the values are delivered by the first pass
    // that has one.
    if (!m_driver)
        return;
    for (int id = 0; id < k3DParameterCount; ++id)
    {
        if (!m_3DParameterChanged[id])
            continue;
        m_driver->Set3DParameter(id, General3DValue(id));
        // Cleared only after the driver call. The lock held by the caller stops a setter from
        // storing a newer value between the two steps, whose mark would then be lost.
        m_3DParameterChanged[id] = false;
    }
}

} // namespace qoro
