#pragma once

#include "engine/collada/CVirtualEx.h"
#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"
#include "engine/core/vector4d.h"
#include "engine/video/CMaterial.h"
#include "engine/video/SColor.h"

#include <algorithm>

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// The value type V of a material member and the type S handed to the material's setter.
template <class V, class S>
struct SAnimationTypes
{
};

/// Applicator policy of the material members: one parameter of a `video::CMaterial`.
template <class Types>
struct SMaterialSetParam
{
};

namespace detail
{
/// The parameter id of a material applicator record; 0xFFFF (no parameter) for any other record.
inline std::uint16_t materialParameterId(CApplicatorInfo* info)
{
    const CMaterialApplicatorInfo* material = dynamic_cast<const CMaterialApplicatorInfo*>(info);
    return material ? material->getParameterID() : 0xFFFF;
}

inline float readFloat(const void* value, int i)
{
    float f;
    std::memcpy(&f, static_cast<const char*>(value) + 4 * i, 4);
    return f;
}

inline float convert(const void* value, float*)
{
    return readFloat(value, 0);
}
inline core::vector2d<float> convert(const void* value, core::vector2d<float>*)
{
    return core::vector2d<float>(readFloat(value, 0), readFloat(value, 1));
}
inline core::vector3d<float> convert(const void* value, core::vector3d<float>*)
{
    return core::vector3d<float>(readFloat(value, 0), readFloat(value, 1), readFloat(value, 2));
}
inline core::vector4d<float> convert(const void* value, core::vector4d<float>*)
{
    return core::vector4d<float>(readFloat(value, 0), readFloat(value, 1), readFloat(value, 2),
                                 readFloat(value, 3));
}
} // namespace detail

/// Writes a full value of type V, converted to S, into element 0 of the material parameter whose id
/// the applicator record holds; the setter ignores ids and types that do not fit. Parameters are
/// never read back.
template <class V, class S>
class CApplicator<SMaterialSetParam<SAnimationTypes<V, S>>>
{
public:
    static void applyValueEx(const void* value, void* material, CApplicatorInfo* info)
    {
        const std::uint16_t id = detail::materialParameterId(info);
        S converted = detail::convert(value, static_cast<S*>(nullptr));
        static_cast<video::CMaterial*>(material)->setParameterCvt<S>(id, 0u, converted);
    }
    static void retrieveValueEx(void*, void*) {}
};

/// Byte colours of three or four bytes: the bytes in order, a missing alpha 255.
template <int N>
class CApplicator<SMaterialSetParam<SAnimationTypes<unsigned char[N], video::SColor>>>
{
public:
    static void applyValueEx(const void* value, void* material, CApplicatorInfo* info)
    {
        const unsigned char* c = static_cast<const unsigned char*>(value);
        const video::SColor color(c[0], c[1], c[2], N > 3 ? c[3] : 255u);
        static_cast<video::CMaterial*>(material)->setParameterCvt<video::SColor>(
            detail::materialParameterId(info), 0u, color);
    }
    static void retrieveValueEx(void*, void*) {}
};

/// A material member: values of N elements of type E, keys stored as E (never quantised), animating
/// component C (−1: the whole value, N elements per key; else one element per key completed from
/// the default value, or from zeros without one).
template <class E, int N, class V, class S, int C>
class CMaterialMixin : public CMixin<E, N, SMaterialSetParam<SAnimationTypes<V, S>>, C, E>
{
    using Base = CMixin<E, N, SMaterialSetParam<SAnimationTypes<V, S>>, C, E>;

public:
    template <class A>
    static void getKeyValueEx(const A& a, int k, void* out)
    {
        if (C < 0)
            Base::getKeyValueEx(a, k, out);
        else
            writeComponent(a, element(a, k), out);
    }
    template <class A>
    static void getInterpolatedValueEx(const A& a, int k0, int k1, float t, void* out)
    {
        if (C < 0)
        {
            Base::getInterpolatedValueEx(a, k0, k1, t, out);
            return;
        }
        const float v0 = element(a, k0);
        writeComponent(a, v0 + (element(a, k1) - v0) * t, out);
    }
    static void getChangeValueEx(const SAnimationAccessor& a, int ref, int k, void* out)
    {
        if (C < 0)
            Base::getChangeValueEx(a, ref, k, out);
        else
            static_cast<E*>(out)[0] = toDifference<E>(element(a, k) - element(a, ref));
    }
    static void getInterpolatedChangeValueEx(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                                             void* out)
    {
        E* o = static_cast<E*>(out);
        const E* keys = a.getOutput(0).template get<E>();
        if (C < 0)
        {
            for (int c = 0; c < N; ++c)
            {
                const float k = static_cast<float>(keys[k0 * N + c]);
                const float r = static_cast<float>(keys[ref * N + c]);
                const float b = static_cast<float>(keys[k1 * N + c]);
                if (std::is_same<E, unsigned char>::value)
                    o[c] = toDifference<E>(static_cast<float>(byteOf(k + (b - k) * t)) - r);
                else
                    o[c] = static_cast<E>((k - r) + (b - k) * t);
            }
            return;
        }
        if (std::is_same<E, unsigned char>::value)
        {
            const float d0 = static_cast<float>(toDifference<E>(element(a, k0) - element(a, ref)));
            const float d1 = static_cast<float>(toDifference<E>(element(a, k1) - element(a, ref)));
            o[0] = toDifference<E>(d0 + (d1 - d0) * t);
        }
        else
        {
            const float d0 = element(a, k0) - element(a, ref);
            const float d1 = element(a, k1) - element(a, ref);
            o[0] = static_cast<E>(d0 + (d1 - d0) * t);
        }
    }

private:
    template <class A>
    static float element(const A& a, int k)
    {
        return static_cast<float>(a.template getKeyValues<E>()[k]);
    }
    /// The default value (its N elements; all zeros without one) with component C replaced by
    /// `v`. The track choice makes sure the file holds the N elements.
    template <class A>
    static void writeComponent(const A& a, float v, void* out)
    {
        E* o = static_cast<E*>(out);
        if (const void* d = a.getDefaultValue())
            std::memcpy(o, d, sizeof(E) * N);
        else
            std::memset(o, 0, sizeof(E) * N);
        o[C < 0 ? 0 : C] = toElement<E>(v);
    }
};

template <class E, int N, class V, class S, int C>
using CMaterialParameterEx = CVirtualEx<CApplyValueEx<V, CMaterialMixin<E, N, V, S, C>>>;

// The members by value type and component.
template <int C>
using CMaterialFloatEx = CMaterialParameterEx<float, 1, float, float, C>;
template <int C>
using CMaterialFloat2Ex = CMaterialParameterEx<float, 2, float[2], core::vector2d<float>, C>;
template <int C>
using CMaterialFloat3Ex = CMaterialParameterEx<float, 3, float[3], core::vector3d<float>, C>;
template <int C>
using CMaterialFloat4Ex = CMaterialParameterEx<float, 4, float[4], core::vector4d<float>, C>;
using CMaterialColor3Ex = CMaterialParameterEx<unsigned char, 3, unsigned char[3], video::SColor, -1>;
template <int C>
using CMaterialColor4Ex = CMaterialParameterEx<unsigned char, 4, unsigned char[4], video::SColor, C>;

} // namespace animation_track
} // namespace collada
} // namespace vitrel
