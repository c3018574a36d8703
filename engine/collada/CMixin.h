#pragma once

#include "engine/collada/CApplicator.h"
#include "engine/collada/CBlender.h"
#include "engine/collada/CInterpreter.h"

#include <cstring>

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// The key policy of a generic member: all components (C = −1) or component C alone.
template <int C, class K>
struct SMixinPolicy
{
    using type = SUseDefaultValues<C, K>;
};
template <class K>
struct SMixinPolicy<-1, K>
{
    using type = SUseDefaultLerp<K>;
};

/// Joins the interpreter, the weighted-sum blender and the applicator of policy P for values of
/// N elements of type E, keys stored as K, animating component C (−1: all). Identity: zeros.
template <class E, int N, class P, int C, class K>
class CMixin : public CInterpreter<CMixin<E, N, P, C, K>, E, N, typename SMixinPolicy<C, K>::type>,
               public CBlender<E, N, SUseDefaultBlender>,
               public CApplicator<P>
{
public:
    static const int ValueSize = static_cast<int>(sizeof(E)) * N;
    static void getIdentityValueEx(void* out) { std::memset(out, 0, ValueSize); }
};

/// Rotation members: quaternion values (16 bytes), identity (0, 0, 0, 1).
template <class Interpreter>
class CSceneNodeRotationMixin : public Interpreter,
                                public CBlender<core::quaternion, 1, core::quaternion>,
                                public CApplicator<SSceneNodeRotation>
{
public:
    static const int ValueSize = 16;
    static void getIdentityValueEx(void* out)
    {
        const core::quaternion identity;
        std::memcpy(out, &identity, sizeof identity);
    }
    /// The conjugate of key ref's rotation times key k's.
    static void getChangeValueEx(const SAnimationAccessor& a, int ref, int k, void* out)
    {
        core::quaternion r = Interpreter::rotation(a, ref);
        *static_cast<core::quaternion*>(out) = r.makeInverse() * Interpreter::rotation(a, k);
    }
    /// The conjugate of key ref's rotation times the slerp from key k0 to key k1 at t.
    static void getInterpolatedChangeValueEx(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                                             void* out)
    {
        core::quaternion r = Interpreter::rotation(a, ref);
        core::quaternion s;
        s.slerp(Interpreter::rotation(a, k0), Interpreter::rotation(a, k1), t);
        *static_cast<core::quaternion*>(out) = r.makeInverse() * s;
    }
};

template <class K>
class CSceneNodeQuaternionMixin
    : public CSceneNodeRotationMixin<CInterpreterQuaternion<CSceneNodeQuaternionMixin<K>, K>>
{
};

template <class K>
class CSceneNodeQuaternionAngleMixin
    : public CSceneNodeRotationMixin<CInterpreterQuaternionAngle<CSceneNodeQuaternionAngleMixin<K>, K>>
{
};

template <class K>
class CSceneNodePositionMixin : public CMixin<float, 3, SSceneNodePosition, -1, K>
{
};

/// Names of the one-component position and scale members.
template <class K>
struct CSceneNodePositionXEx;
template <class K>
struct CSceneNodePositionYEx;
template <class K>
struct CSceneNodePositionZEx;
template <class K>
struct CSceneNodeScaleXEx;
template <class K>
struct CSceneNodeScaleYEx;
template <class K>
struct CSceneNodeScaleZEx;

template <class Member, int C, class K>
class CSceneNodePositionComponentMixin : public CMixin<float, 3, SSceneNodePosition, C, K>
{
};

template <class K>
class CSceneNodeScaleMixin : public CMixin<float, 3, SSceneNodeScale, -1, K>
{
};

template <class Member, int C, class K>
class CSceneNodeScaleComponentMixin : public CMixin<float, 3, SSceneNodeScale, C, K>
{
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
