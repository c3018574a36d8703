/*
 * Passes the public emitter, group, bank, listener and 3D calls on to the engine's internal
 * object, one internal call for each method. QORO_FORWARD receives the operation's name, a
 * fallback result and the call, and must itself return on every path because no statement follows
 * it. The fallbacks are zero, false or an empty handle, and void methods leave that argument
 * blank. No state, range check or lock lives in these methods: clamping and bank admission happen
 * in the internal methods of the same name.
 */
#include "extern/qoro/src/QoroEngine.h"

#include "extern/qoro/src/QoroEngineInternal.h"
#include "extern/qoro/src/QoroEngineForward.h"

namespace qoro
{

// An empty handle is the fallback, so the caller receives an object either way and must not take
// its return as proof that an emitter exists.
EmitterHandle QoroEngine::CreateEmitter(DataHandle& data, int priority, void* param)
{
    QORO_FORWARD("CreateEmitter", EmitterHandle(), CreateEmitter(data, priority, param));
}

// The array out must have room for max handles. A result of 0 covers both the fallback and a
// source without emitters.
int QoroEngine::GetEmitterHandles(DataHandle& data, EmitterHandle* out, int max)
{
    QORO_FORWARD("GetEmitterHandles", 0, GetEmitterHandles(data, out, max));
}

// Nothing is returned when the priority bank refuses the emitter; the refusal shows only in the
// emitter being stopped. The loop argument replaces whatever SetLoop set earlier.
void QoroEngine::Play(EmitterHandle& handle, bool loop, float fade)
{
    QORO_FORWARD("Play", , Play(handle, loop, fade));
}

void QoroEngine::Stop(EmitterHandle& handle, float fade)
{
    QORO_FORWARD("Stop", , Stop(handle, fade));
}

void QoroEngine::Pause(EmitterHandle& handle, float fade)
{
    QORO_FORWARD("Pause", , Pause(handle, fade));
}

void QoroEngine::Resume(EmitterHandle& handle, float fade)
{
    QORO_FORWARD("Resume", , Resume(handle, fade));
}

// The gain reaches the emitter without being limited to 0..1, while SetGroupGain and SetMasterGain
// do limit theirs.
void QoroEngine::SetGain(EmitterHandle& handle, float gain, float fade)
{
    QORO_FORWARD("SetGain", , SetGain(handle, gain, fade));
}

void QoroEngine::SetPitch(EmitterHandle& handle, float pitch, float fade)
{
    QORO_FORWARD("SetPitch", , SetPitch(handle, pitch, fade));
}

// A 0 may be a real gain or the fallback.
float QoroEngine::GetGain(EmitterHandle& handle)
{
    QORO_FORWARD("GetGain", 0.0f, GetGain(handle));
}

float QoroEngine::GetPitch(EmitterHandle& handle)
{
    QORO_FORWARD("GetPitch", 0.0f, GetPitch(handle));
}

// PlayAllEmitters starts each emitter again with the loop flag it reads back, so a value set here
// carries over to it.
void QoroEngine::SetLoop(EmitterHandle& handle, bool loop)
{
    QORO_FORWARD("SetLoop", , SetLoop(handle, loop));
}

bool QoroEngine::GetLoop(EmitterHandle& handle)
{
    QORO_FORWARD("GetLoop", false, GetLoop(handle));
}

// A group outside the valid range is replaced by group 0 on the internal side, with a message.
void QoroEngine::SetGroup(EmitterHandle& handle, int group)
{
    QORO_FORWARD("SetGroup", , SetGroup(handle, group));
}

// The fallback 0 is also a valid group, so it does not show whether the handle was resolved.
int QoroEngine::GetGroup(EmitterHandle& handle)
{
    QORO_FORWARD("GetGroup", 0, GetGroup(handle));
}

void QoroEngine::SetPlayCursor(EmitterHandle& handle, float seconds)
{
    QORO_FORWARD("SetPlayCursor", , SetPlayCursor(handle, seconds));
}

float QoroEngine::GetPlayCursor(EmitterHandle& handle)
{
    QORO_FORWARD("GetPlayCursor", 0.0f, GetPlayCursor(handle));
}

void QoroEngine::SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill)
{
    QORO_FORWARD("SetAutoKillAfterDone", , SetAutoKillAfterDone(handle, autoKill));
}

int QoroEngine::GetStatus(EmitterHandle& handle)
{
    QORO_FORWARD("GetStatus", 0, GetStatus(handle));
}

// Has no effect until the emitter's data is ready and a decoder cursor exists; a request made too
// early is not stored and has to be repeated.
void QoroEngine::SetInteractiveMusicState(EmitterHandle& handle, const char* stateName)
{
    QORO_FORWARD("SetInteractiveMusicState", , SetInteractiveMusicState(handle, stateName));
}

// The pointer travels without a type or size, so id alone must tell the receiver how to read it,
// and the caller must point at the matching type.
void QoroEngine::SetDSPEmitterParameter(EmitterHandle& handle, int id, const void* value)
{
    QORO_FORWARD("SetDSPEmitterParameter", , SetDSPEmitterParameter(handle, id, value));
}

// Each emitter goes through bank admission like a single Play, so some of the group may end up
// stopped instead of playing.
void QoroEngine::PlayAllEmitters(unsigned groupMask, float fade)
{
    QORO_FORWARD("PlayAllEmitters", , PlayAllEmitters(groupMask, fade));
}

void QoroEngine::StopAllEmitters(unsigned groupMask, float fade)
{
    QORO_FORWARD("StopAllEmitters", , StopAllEmitters(groupMask, fade));
}

void QoroEngine::PauseAllEmitters(unsigned groupMask, float fade)
{
    QORO_FORWARD("PauseAllEmitters", , PauseAllEmitters(groupMask, fade));
}

void QoroEngine::ResumeAllEmitters(unsigned groupMask, float fade)
{
    QORO_FORWARD("ResumeAllEmitters", , ResumeAllEmitters(groupMask, fade));
}

// Bit n of the mask selects group n: 0x6 changes groups 1 and 2. A mask of 0 changes nothing.
void QoroEngine::SetGroupGain(unsigned groupMask, float gain, float fade)
{
    QORO_FORWARD("SetGroupGain", , SetGroupGain(groupMask, gain, fade));
}

// During a fade this already reports the final gain, and an invalid group gives 0.
float QoroEngine::GetGroupGain(int group)
{
    QORO_FORWARD("GetGroupGain", 0.0f, GetGroupGain(group));
}

void QoroEngine::SetMasterGain(float gain, float fade)
{
    QORO_FORWARD("SetMasterGain", , SetMasterGain(gain, fade));
}

float QoroEngine::GetMasterGain()
{
    QORO_FORWARD("GetMasterGain", 0.0f, GetMasterGain());
}

// Dropped without a message when the internal engine has no bank manager.
void QoroEngine::SetPriorityBank(int bankId, int minPriority, int playbackLimit,
                                 PriorityBankBehavior behaviour)
{
    QORO_FORWARD("SetPriorityBank", , SetPriorityBank(bankId, minPriority, playbackLimit, behaviour));
}

void QoroEngine::Set3DEmitterPosition(EmitterHandle& handle, float x, float y, float z)
{
    QORO_FORWARD("Set3DEmitterPosition", , Set3DEmitterPosition(handle, x, y, z));
}

void QoroEngine::Set3DEmitterVelocity(EmitterHandle& handle, float x, float y, float z)
{
    QORO_FORWARD("Set3DEmitterVelocity", , Set3DEmitterVelocity(handle, x, y, z));
}

void QoroEngine::Set3DEmitterDirection(EmitterHandle& handle, float x, float y, float z)
{
    QORO_FORWARD("Set3DEmitterDirection", , Set3DEmitterDirection(handle, x, y, z));
}

// The three references are not written by this layer, so initialise them if a failed call must
// leave defined values. The same holds for the other getters with output references.
void QoroEngine::Get3DEmitterPosition(EmitterHandle& handle, float& x, float& y, float& z)
{
    QORO_FORWARD("Get3DEmitterPosition", , Get3DEmitterPosition(handle, x, y, z));
}

void QoroEngine::Get3DEmitterVelocity(EmitterHandle& handle, float& x, float& y, float& z)
{
    QORO_FORWARD("Get3DEmitterVelocity", , Get3DEmitterVelocity(handle, x, y, z));
}

void QoroEngine::Get3DEmitterDirection(EmitterHandle& handle, float& x, float& y, float& z)
{
    QORO_FORWARD("Get3DEmitterDirection", , Get3DEmitterDirection(handle, x, y, z));
}

void QoroEngine::Set3DEmitterParameters(EmitterHandle& handle, const Qoro3DEmitterParameters& parameters)
{
    QORO_FORWARD("Set3DEmitterParameters", , Set3DEmitterParameters(handle, parameters));
}

void QoroEngine::Get3DEmitterParameters(EmitterHandle& handle, Qoro3DEmitterParameters& parameters)
{
    QORO_FORWARD("Get3DEmitterParameters", , Get3DEmitterParameters(handle, parameters));
}

// The float and int forms differ by name, not by overload, so an int passed here is silently
// converted to float.
void QoroEngine::Set3DEmitterParameterf(EmitterHandle& handle, int id, float value)
{
    QORO_FORWARD("Set3DEmitterParameterf", , Set3DEmitterParameterf(handle, id, value));
}

void QoroEngine::Set3DEmitterParameteri(EmitterHandle& handle, int id, int value)
{
    QORO_FORWARD("Set3DEmitterParameteri", , Set3DEmitterParameteri(handle, id, value));
}

void QoroEngine::Get3DEmitterParameterf(EmitterHandle& handle, int id, float& value)
{
    QORO_FORWARD("Get3DEmitterParameterf", , Get3DEmitterParameterf(handle, id, value));
}

void QoroEngine::Get3DEmitterParameteri(EmitterHandle& handle, int id, int& value)
{
    QORO_FORWARD("Get3DEmitterParameteri", , Get3DEmitterParameteri(handle, id, value));
}

// Listener calls take no handle: they act on the engine as a whole, not on one emitter.
void QoroEngine::Set3DListenerPosition(float x, float y, float z)
{
    QORO_FORWARD("Set3DListenerPosition", , Set3DListenerPosition(x, y, z));
}

void QoroEngine::Set3DListenerVelocity(float x, float y, float z)
{
    QORO_FORWARD("Set3DListenerVelocity", , Set3DListenerVelocity(x, y, z));
}

void QoroEngine::Get3DListenerPosition(float& x, float& y, float& z)
{
    QORO_FORWARD("Get3DListenerPosition", , Get3DListenerPosition(x, y, z));
}

void QoroEngine::Get3DListenerVelocity(float& x, float& y, float& z)
{
    QORO_FORWARD("Get3DListenerVelocity", , Get3DListenerVelocity(x, y, z));
}

// The facing vector comes first and the up vector second. All six are plain floats, so swapping
// the two triples still compiles.
void QoroEngine::Set3DListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ)
{
    QORO_FORWARD("Set3DListenerOrientation", , Set3DListenerOrientation(atX, atY, atZ, upX, upY, upZ));
}

// Returns the vectors in the setter's order, so the same six variables can be passed straight
// back.
void QoroEngine::Get3DListenerOrientation(float& atX, float& atY, float& atZ, float& upX, float& upY,
                                          float& upZ)
{
    QORO_FORWARD("Get3DListenerOrientation", , Get3DListenerOrientation(atX, atY, atZ, upX, upY, upZ));
}

void QoroEngine::Set3DGeneralParameter(const Qoro3DGeneralParameters& parameters)
{
    QORO_FORWARD("Set3DGeneralParameter", , Set3DGeneralParameter(parameters));
}

void QoroEngine::Get3DGeneralParameter(Qoro3DGeneralParameters& parameters)
{
    QORO_FORWARD("Get3DGeneralParameter", , Get3DGeneralParameter(parameters));
}

void QoroEngine::Set3DGeneralParameterf(int id, float value)
{
    QORO_FORWARD("Set3DGeneralParameterf", , Set3DGeneralParameterf(id, value));
}

void QoroEngine::Set3DGeneralParameteri(int id, int value)
{
    QORO_FORWARD("Set3DGeneralParameteri", , Set3DGeneralParameteri(id, value));
}

void QoroEngine::Get3DGeneralParameterf(int id, float& value)
{
    QORO_FORWARD("Get3DGeneralParameterf", , Get3DGeneralParameterf(id, value));
}

void QoroEngine::Get3DGeneralParameteri(int id, int& value)
{
    QORO_FORWARD("Get3DGeneralParameteri", , Get3DGeneralParameteri(id, value));
}

} // namespace qoro
