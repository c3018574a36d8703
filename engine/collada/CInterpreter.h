#pragma once

#include "engine/collada/SAnimationAccessor.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3d.h"

#include <cstdint>
#include <cstring>

// The key readers of the templated track family: where each component of a value comes from,
// how stored keys are decoded, and how one key, two keys and a fraction, or a reference key and
// keys become a value.

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// Every key stores all N components; two keys interpolate linearly component by component.
template <class K>
struct SUseDefaultLerp
{
    using Storage = K;
    static const int Component = -1;
};

/// Every key stores component C alone; the value is the animation's default value with that
/// component replaced. Without a default value only component C is written.
template <int C, class K>
struct SUseDefaultValues
{
    using Storage = K;
    static const int Component = C;
};

/// How one stored key number becomes a float: float keys as stored, signed 16- and 8-bit keys as
/// offset + stored × scale (entry j of the arrays), unsigned bytes as stored (not quantised).
template <class K>
struct SKeyDecode
{
    static float stored(const K* keys, int e) { return static_cast<float>(keys[e]); }
    static float value(const K* keys, int e, int j, const float* offsets, const float* scales)
    {
        return offsets[j] + static_cast<float>(keys[e]) * scales[j];
    }
    static float delta(const K* keys, int e1, int e0, int j, const float* scales)
    {
        return static_cast<float>(keys[e1]) * scales[j] - static_cast<float>(keys[e0]) * scales[j];
    }
};
template <>
struct SKeyDecode<char>
{
    // 8-bit keys are signed whatever the platform's char.
    static float stored(const char* keys, int e)
    {
        return static_cast<float>(static_cast<signed char>(keys[e]));
    }
    static float value(const char* keys, int e, int j, const float* offsets, const float* scales)
    {
        return offsets[j] + stored(keys, e) * scales[j];
    }
    static float delta(const char* keys, int e1, int e0, int j, const float* scales)
    {
        return stored(keys, e1) * scales[j] - stored(keys, e0) * scales[j];
    }
};
template <>
struct SKeyDecode<float>
{
    static float value(const float* keys, int e, int, const float*, const float*) { return keys[e]; }
    static float delta(const float* keys, int e1, int e0, int, const float*) { return keys[e1] - keys[e0]; }
};
template <>
struct SKeyDecode<unsigned char>
{
    static float value(const unsigned char* keys, int e, int, const float*, const float*)
    {
        return static_cast<float>(keys[e]);
    }
    static float delta(const unsigned char* keys, int e1, int e0, int, const float*)
    {
        return static_cast<float>(keys[e1]) - static_cast<float>(keys[e0]);
    }
};

/// Reads the stored numbers of the animation's first sampler output with the offsets and scales of
/// its offset-and-scale record, from an accessor or from key data resolved ahead (`SAnimationKeys`).
/// Built on the stack for one operation.
template <class K, class F, int N>
class CInputReader
{
public:
    template <class A>
    explicit CInputReader(const A& a)
        : m_keys(a.template getKeyValues<K>()), m_scales(a.getScales()), m_offsets(a.getOffsets())
    {
    }
    /// Stored number `e` decoded with entry `j` of the offsets and scales.
    F get(int e, int j) const { return SKeyDecode<K>::value(m_keys, e, j, m_offsets, m_scales); }
    /// Number `e1` minus number `e0`, both decoded with entry `j` (the offset cancels).
    F delta(int e1, int e0, int j) const { return SKeyDecode<K>::delta(m_keys, e1, e0, j, m_scales); }

private:
    const K* m_keys;
    const float* m_scales;
    const float* m_offsets;
};

/// A float truncated toward zero to an unsigned 32-bit integer, of which a byte keeps the low
/// eight bits: negative values and NaN give 0, values past the range the largest integer (never an
/// out-of-range cast).
inline unsigned char byteOf(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 4294967296.0f)
        return 0xFF;
    return static_cast<unsigned char>(static_cast<std::uint32_t>(v) & 0xFFu);
}
/// A float truncated toward zero to a signed integer, of which a byte keeps the low eight bits
/// (a difference of bytes modulo 256); NaN gives 0 and values past the range are clamped.
inline unsigned char wrappedByteOf(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return 0xFF;
    if (v <= -2147483648.0f)
        return 0;
    return static_cast<unsigned char>(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & 0xFFu);
}
/// A float as an element of type E: itself, or truncated toward zero into a byte.
template <class E>
inline E toElement(float v)
{
    return static_cast<E>(v);
}
template <>
inline unsigned char toElement<unsigned char>(float v)
{
    return byteOf(v);
}
/// A difference as an element: bytes wrap modulo 256.
template <class E>
inline E toDifference(float v)
{
    return static_cast<E>(v);
}
template <>
inline unsigned char toDifference<unsigned char>(float v)
{
    return wrappedByteOf(v);
}

/// Reads values of N elements of type E from keys stored as `Policy::Storage`. The key and
/// interpolated values read through an accessor or through key data resolved ahead alike (A).
template <class Mixin, class E, int N, class Policy>
class CInterpreter
{
public:
    using K = typename Policy::Storage;
    static const int C = Policy::Component;
    using Reader = CInputReader<K, float, N>;

    /// The value of key k.
    template <class A>
    static void getKeyValueEx(const A& a, int k, void* out)
    {
        E* o = static_cast<E*>(out);
        const Reader r(a);
        if (C < 0)
        {
#pragma GCC unroll 4
            for (int c = 0; c < N; ++c)
                o[c] = toElement<E>(r.get(k * N + c, c));
        }
        else
            writeKeyed(a, r.get(k, 0), o);
    }
    /// The interpolation from key k0 to the key k1 that follows it, at t.
    template <class A>
    static void getInterpolatedValueEx(const A& a, int k0, int k1, float t, void* out)
    {
        E* o = static_cast<E*>(out);
        const Reader r(a);
        if (C < 0)
        {
            // The few elements of a value written out in full: this runs once per channel per frame.
#pragma GCC unroll 4
            for (int c = 0; c < N; ++c)
                o[c] = toElement<E>((1.0f - t) * r.get(k0 * N + c, c) + t * r.get(k1 * N + c, c));
        }
        else
        {
            const float v0 = r.get(k0, 0);
            writeKeyed(a, v0 + (r.get(k1, 0) - v0) * t, o);
        }
    }
    /// The change from key ref to key k. One-component keys write the change of their number into
    /// element 0 and leave the others as they are.
    static void getChangeValueEx(const SAnimationAccessor& a, int ref, int k, void* out)
    {
        E* o = static_cast<E*>(out);
        const Reader r(a);
        if (C < 0)
        {
            for (int c = 0; c < N; ++c)
                o[c] = toDifference<E>(r.get(k * N + c, c) - r.get(ref * N + c, c));
        }
        else
            o[0] = toDifference<E>(r.delta(k, ref, 0));
    }
    /// The change from key ref to the interpolation between k0 and k1 at t.
    static void getInterpolatedChangeValueEx(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                                             void* out)
    {
        E* o = static_cast<E*>(out);
        const Reader r(a);
        if (C < 0)
        {
            for (int c = 0; c < N; ++c)
            {
                const float v0 = r.get(k0 * N + c, c);
                o[c] = toDifference<E>((v0 - r.get(ref * N + c, c)) + (r.get(k1 * N + c, c) - v0) * t);
            }
        }
        else
            o[0] = toDifference<E>(r.delta(k0, ref, 0) + r.delta(k1, k0, 0) * t);
    }

private:
    /// The default value with component C replaced by `v`; without a default value component C alone.
    template <class A>
    static void writeKeyed(const A& a, float v, E* o)
    {
        if (const void* d = a.getDefaultValue())
            std::memcpy(o, d, sizeof(E) * N);
        o[C < 0 ? 0 : C] = toElement<E>(v);
    }
};

/// Full quaternion keys (X, Y, Z, W, each decoded with its own offset and scale entry).
template <class Mixin, class K>
class CInterpreterQuaternion : public CInterpreter<Mixin, float, 4, SUseDefaultLerp<K>>
{
    using Base = CInterpreter<Mixin, float, 4, SUseDefaultLerp<K>>;

public:
    template <class A>
    static core::quaternion rotation(const A& a, int k)
    {
        core::quaternion q;
        Base::getKeyValueEx(a, k, &q);
        return q;
    }
    template <class A>
    static void getKeyValueEx(const A& a, int k, void* out)
    {
        Base::getKeyValueEx(a, k, out);
    }
    /// The rotation blend of the two keys with the weights (1 − t, t).
    template <class A>
    static void getInterpolatedValueEx(const A& a, int k0, int k1, float t, void* out)
    {
        core::quaternion q[2] = {rotation(a, k0), rotation(a, k1)};
        float w[2] = {1.0f - t, t};
        Mixin::getBlendedValueEx(q, w, 2, out);
    }
};

/// Axis-angle keys: each key is an angle in radians (decoded with entry 0), the axis the first
/// three floats of the animation's default value. Without a default value there is no axis and
/// the rotation is the identity.
template <class Mixin, class K>
class CInterpreterQuaternionAngle : public CInterpreter<Mixin, float, 4, SUseDefaultValues<3, K>>
{
public:
    using Reader = CInputReader<K, float, 1>;

    template <class A>
    static core::quaternion fromAngle(const A& a, float angle)
    {
        core::quaternion q;
        if (const float* axis = static_cast<const float*>(a.getDefaultValue()))
            q.fromAngleAxis(angle, core::vector3d<float>(axis[0], axis[1], axis[2]));
        return q;
    }
    template <class A>
    static core::quaternion rotation(const A& a, int k)
    {
        return fromAngle(a, Reader(a).get(k, 0));
    }

    template <class A>
    static void getKeyValueEx(const A& a, int k, void* out)
    {
        *static_cast<core::quaternion*>(out) = rotation(a, k);
    }
    /// The rotation of the interpolated angle.
    template <class A>
    static void getInterpolatedValueEx(const A& a, int k0, int k1, float t, void* out)
    {
        const Reader r(a);
        const float a0 = r.get(k0, 0);
        *static_cast<core::quaternion*>(out) = fromAngle(a, a0 + (r.get(k1, 0) - a0) * t);
    }
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
