/*
 * Times four matrix operations: a general product, a product with IdentityMatrix on the left, an
 * inverse, and a new/delete pair. transform() builds the operands before the timed loops, so their
 * trigonometry is not measured.
 */
#include "engine/core/matrix4.h"

#include <benchmark/benchmark.h>

using vitrel::core::CMatrix4;
using vitrel::core::IdentityMatrix;
using vitrel::core::vector3d;

namespace
{

// Turns by angle, 2 × angle and 3 × angle about X, Y and Z, so transform(10, 1) rotates by (10,
// 20, 30) degrees and moves by (1, -1, 0.5).
CMatrix4<float> transform(float angle, float offset)
{
    CMatrix4<float> m;
    m.setRotationDegrees(vector3d<float>(angle, angle * 2, angle * 3));
    m.setTranslation(vector3d<float>(offset, -offset, offset * 0.5f));
    return m;
}

} // namespace

// The full 4×4 product of two general transforms.
static void BM_MatrixMultiply(benchmark::State& state)
{
    CMatrix4<float> a = transform(10, 1);
    const CMatrix4<float> b = transform(20, 2);
    for (auto _ : state)
    {
        // Makes the compiler assume that a may have changed, which is why a is not const;
        // otherwise the product could be computed once and moved out of the loop.
        benchmark::DoNotOptimize(a);
        CMatrix4<float> r = a * b;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MatrixMultiply);

// The product with a flagged identity, which is only a copy.
static void BM_MatrixMultiplyIdentity(benchmark::State& state)
{
    CMatrix4<float> a = transform(10, 1);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        CMatrix4<float> r = IdentityMatrix * a;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MatrixMultiplyIdentity);

static void BM_MatrixInverse(benchmark::State& state)
{
    const CMatrix4<float> a = transform(10, 1);
    CMatrix4<float> out(CMatrix4<float>::EM4CONST_NOTHING);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a.getInverse(out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixInverse);

// Pooled allocation: the chunk just freed comes straight back.
static void BM_MatrixNewDelete(benchmark::State& state)
{
    for (auto _ : state)
    {
        CMatrix4<float>* m = new CMatrix4<float>();
        benchmark::DoNotOptimize(m);
        delete m;
    }
}
BENCHMARK(BM_MatrixNewDelete);
