/*
 * Turns a voice's position, velocity and cone, together with the listener snapshot, into gains and
 * a pitch factor for one block. Set3DParameters fills the shared static snapshot, which the voices
 * then read. For a mono voice, Mono3DTargets combines the distance, cone and pan gains, and
 * FillBuffer multiplies the Doppler factor into the resampling step. The gains come back in Q14
 * and the pitch as a float.
 */
#include "extern/qoro/src/DriverCallbackSourceInterface.h"
#include "extern/qoro/src/QoroQ14.h"

#include <cmath>

namespace qoro
{

namespace
{

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float Length(const float* v)
{
    return std::sqrt(Dot(v, v));
}

} // namespace

ListenerParameters DriverCallbackSourceInterface::s_listenerParameters = {};
int32_t DriverCallbackSourceInterface::s_distanceModel = 4;
float DriverCallbackSourceInterface::s_dopplerFactor = 1.0f;
float DriverCallbackSourceInterface::s_alteredSpeedOfSound = 343.3f;
float DriverCallbackSourceInterface::s_tweakParameters[Qoro3DGeneralParameters::kTweakParameterCount] = {
    0.96f, 0.355f, 0.555f, 40.0f, -0.5f, -0.1f, 0.0f, 0.025f,  5.0f,
    1.0f,  0.0f,   3.0f,   12.0f, 6.0f,  0.0f,  0.2f, 1500.0f, 1.0f};
int32_t DriverCallbackSourceInterface::s_enable3dSimulation = 0;

void DriverCallbackSourceInterface::Set3DParameters(ListenerParameters listener,
                                                    Qoro3DGeneralParameters general)
{
    s_listenerParameters = listener;
    s_dopplerFactor = general.m_dopplerFactor;
    s_distanceModel = general.m_distanceModel;
    s_enable3dSimulation = general.m_enable3dSimulation;
    for (int i = 0; i < Qoro3DGeneralParameters::kTweakParameterCount; ++i)
        s_tweakParameters[i] = general.m_tweakParameters[i];
    // Dividing the speed of sound by the factor has the same effect as scaling both velocities by
    // it, so GetDopplerPitch needs no further multiplication. A speed of 343.3 with factor 2 gives
    // 171.65. A factor of zero or less leaves the speed as it is and avoids the division.
    s_alteredSpeedOfSound = general.m_dopplerFactor > 0.0f ? general.m_speedOfSound / general.m_dopplerFactor
                                                           : general.m_speedOfSound;
}

void DriverCallbackSourceInterface::VoiceToListener(float* v) const
{
    // A relative voice is positioned with the listener as origin, so the vector back to the
    // listener is the negated position.
    for (int i = 0; i < 3; ++i)
        v[i] = m_relative ? -m_position[i] : s_listenerParameters.m_position[i] - m_position[i];
}

int32_t DriverCallbackSourceInterface::GetDistanceGain()
{
    float offset[3];
    for (int i = 0; i < 3; ++i)
        offset[i] = m_relative ? m_position[i] : m_position[i] - s_listenerParameters.m_position[i];
    float d = Length(offset);
    const float ref = m_referenceDistance;
    const float max = m_maxDistance;
    const float rolloff = m_rolloffFactor;
    const int32_t model = s_distanceModel;
    // The even models hold the distance between the reference and maximum distances. The odd ones
    // do not, so below the reference distance they can return gains above 1.0.
    if (model == 2 || model == 4 || model == 6)
    {
        if (d < ref)
            d = ref;
        else if (d > max)
            d = max;
    }
    float gain = 1.0f;
    switch (model)
    {
    case 1:
    case 2:
    {
        // Inverse law: with reference 1, rolloff 1 and distance 4 the gain is 1 / (1 + 3) = 0.25,
        // or 4096. A denominator of zero or less falls back to full gain.
        const float denominator = ref + rolloff * (d - ref);
        gain = denominator <= 0.0f ? 1.0f : ref / denominator;
        break;
    }
    case 3:
    case 4:
        if (max - ref <= 0.0f)
            gain = 1.0f;
        else
        {
            // Linear law: with reference 1, maximum 11, rolloff 1 and distance 6 the gain is 1 - 5
            // / 10 = 0.5, or 8192. Far away or with a steep rolloff the line drops below zero,
            // hence the floor.
            gain = 1.0f - rolloff * (d - ref) / (max - ref);
            if (gain < 0.0f)
                gain = 0.0f;
        }
        break;
    case 5:
    case 6:
        // Exponent law: with reference 1, rolloff 2 and distance 4 the gain is 4^-2 = 0.0625, or
        // 1024.
        gain = (rolloff <= 0.0f || ref <= 0.0f) ? 1.0f : powf(d / ref, -rolloff);
        break;
    default:
        break;
    }
    // At distance 0 the exponent law is infinite; the conversion clamps it to the int32 range.
    return FloatToQ14(gain);
}

// Full gain inside the inner cone, the outer gain beyond the outer cone, and a straight line in
// between. An inner angle of 360 or more, a zero direction or a listener exactly at the voice
// leaves no usable angle and gives full gain.
int32_t DriverCallbackSourceInterface::GetDirectionalGain()
{
    if (m_coneInnerAngle >= 360.0f)
        return 16384;
    if (m_direction[0] == 0.0f && m_direction[1] == 0.0f && m_direction[2] == 0.0f)
        return 16384;
    float v[3];
    VoiceToListener(v);
    const float vv = Dot(v, v);
    if (vv == 0.0f)
        return 16384;
    const float vd = Dot(v, m_direction);
    // Squaring loses the sign, so this is the absolute cosine; the sign of vd restores the obtuse
    // half below. A true cosine of -0.5 first gives 60 degrees and then 180 - 60 = 120.
    float cosine = std::sqrt(vd * vd / (vv * Dot(m_direction, m_direction)));
    if (cosine > 1.0f)
        cosine = 1.0f; // rounding must not push acos out of its domain
    float angle = std::acos(cosine) * 180.0f / 3.14159265358979f;
    if (vd < 0.0f)
        angle = 180.0f - angle;
    // The cone angles span the whole opening, while `angle` is measured from the axis, so they are
    // halved.
    const float innerHalf = m_coneInnerAngle / 2.0f;
    const float outerHalf = m_coneOuterAngle / 2.0f;
    if (angle <= innerHalf)
        return 16384;
    if (angle >= outerHalf)
        return FloatToQ14(m_coneOuterGain);
    if (outerHalf - innerHalf > 0.0f)
        return FloatToQ14(((outerHalf - angle) + m_coneOuterGain * (angle - innerHalf)) /
                          (outerHalf - innerHalf));
    return 16384;
}

// Pans by p, the cosine between the direction to the voice and the listener's right: -1 is fully
// left, 1 fully right. A voice at the listener, or a listener whose axes give no right vector,
// keeps p at 0 and sits in the centre.
void DriverCallbackSourceInterface::GetStereoPanning(int* left, int* right)
{
    float p = 0.0f;
    if (m_relative)
    {
        const float length = Length(m_position);
        p = length > 0.0f ? m_position[0] / length : 0.0f;
    }
    else
    {
        const float* at = s_listenerParameters.m_at;
        const float* up = s_listenerParameters.m_up;
        // at x up points to the listener's right: looking along (0, 0, -1) with up (0, 1, 0) gives
        // (1, 0, 0).
        const float r[3] = {at[1] * up[2] - at[2] * up[1], at[2] * up[0] - at[0] * up[2],
                            at[0] * up[1] - at[1] * up[0]};
        float u[3];
        for (int i = 0; i < 3; ++i)
            u[i] = m_position[i] - s_listenerParameters.m_position[i];
        const float lengthU = Length(u);
        const float lengthR = Length(r);
        if (lengthU > 0.0f && lengthR > 0.0f)
        {
            const float un[3] = {u[0] / lengthU, u[1] / lengthU, u[2] / lengthU};
            const float rn[3] = {r[0] / lengthR, r[1] / lengthR, r[2] / lengthR};
            p = Dot(un, rn);
        }
    }
    // Rounding can leave a unit dot product just outside [-1, 1], which would make a root negative.
    if (!(p >= -1.0f))
        p = -1.0f;
    else if (p > 1.0f)
        p = 1.0f;
    // Constant-power pan: the squares of both gains add up to 1, so loudness holds as the voice
    // moves across. In the centre both are about 0.707.
    const float b = std::sqrt(0.5f + 0.5f * p);
    float rest = 1.0f - b * b;
    if (rest < 0.0f)
        rest = 0.0f;
    *right = FloatToQ14(b);
    *left = FloatToQ14(std::sqrt(rest));
}

float DriverCallbackSourceInterface::GetDopplerPitch()
{
    if (!(s_dopplerFactor > 0.0f))
        return 1.0f;
    float s[3];
    VoiceToListener(s);
    // The speeds below are dot products with the unnormalised vector, so the speed of sound is
    // scaled by the same length. This avoids dividing by a distance that may be zero.
    const float d = Length(s) * s_alteredSpeedOfSound;
    float listenerSpeed = m_relative ? 0.0f : Dot(s, s_listenerParameters.m_velocity);
    const float voiceSpeed = Dot(s, m_velocity);
    // Keeps a listener who outruns the sound from making the ratio below negative.
    if (listenerSpeed > d)
        listenerSpeed = d;
    // Covers a voice moving at the listener at or above the altered speed of sound, and a voice at
    // the listener's position, where both terms are 0.
    if (d - voiceSpeed <= 0.0f)
        return 1.0f;
    // Equals (d - listenerSpeed) / (d - voiceSpeed). With a still listener and a voice approaching
    // at a tenth of the speed of sound it is 1 / 0.9, about 1.11.
    float pitch = 1.0f + (voiceSpeed - listenerSpeed) / (d - voiceSpeed);
    if (!(pitch >= 0.001f))
        pitch = 0.001f;
    else if (pitch > 2.9f)
        pitch = 2.9f;
    return pitch;
}

} // namespace qoro
