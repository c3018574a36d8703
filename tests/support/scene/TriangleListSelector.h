#pragma once

// A triangle selector over a plain list of world triangles, for collision tests and benchmarks.
// Queries by box or line keep the triangles whose own bounding box touches the query's; every
// query counts itself, and the written count it reports can be overstated on purpose.

#include "engine/core/aabbox3d.h"
#include "engine/core/line3d.h"
#include "engine/core/matrix4.h"
#include "engine/core/triangle3d.h"
#include "engine/scene/ITriangleSelector.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace test
{

class CTriangleListSelector : public scene::ITriangleSelector
{
public:
    CTriangleListSelector() = default;
    explicit CTriangleListSelector(std::vector<core::triangle3d<float>> triangles)
        : m_triangles(std::move(triangles))
    {
    }

    void add(const core::triangle3d<float>& triangle) { m_triangles.push_back(triangle); }
    std::vector<core::triangle3d<float>>& triangles() { return m_triangles; }

    std::int32_t getTriangleCount() const override { return static_cast<std::int32_t>(m_triangles.size()); }

    void getTriangles(core::triangle3d<float>* out, std::int32_t capacity, std::int32_t& outCount,
                      const core::CMatrix4<float>* transform = nullptr) const override
    {
        ++m_queries;
        std::int32_t written = 0;
        for (const core::triangle3d<float>& t : m_triangles)
            if (written < capacity)
                out[written++] = transformed(t, transform);
        outCount = written + m_overstatement;
    }

    void getTriangles(core::triangle3d<float>* out, std::int32_t capacity, std::int32_t& outCount,
                      const core::aabbox3d<float>& box,
                      const core::CMatrix4<float>* transform = nullptr) const override
    {
        ++m_queries;
        std::int32_t written = 0;
        for (const core::triangle3d<float>& t : m_triangles)
            if (written < capacity && boxOf(t).intersectsWithBox(box))
                out[written++] = transformed(t, transform);
        outCount = written + m_overstatement;
    }

    void getTriangles(core::triangle3d<float>* out, std::int32_t capacity, std::int32_t& outCount,
                      const core::line3d<float>& line,
                      const core::CMatrix4<float>* transform = nullptr) const override
    {
        core::aabbox3d<float> box(line.start);
        box.addInternalPoint(line.end);
        getTriangles(out, capacity, outCount, box, transform);
    }

    /// Queries answered so far.
    int queries() const { return m_queries; }
    /// Added to every count the selector reports, as a faulty selector would.
    void overstateCountBy(std::int32_t extra) { m_overstatement = extra; }

private:
    static core::aabbox3d<float> boxOf(const core::triangle3d<float>& t)
    {
        core::aabbox3d<float> box(t.pointA);
        box.addInternalPoint(t.pointB);
        box.addInternalPoint(t.pointC);
        return box;
    }
    static core::triangle3d<float> transformed(core::triangle3d<float> t,
                                               const core::CMatrix4<float>* transform)
    {
        if (transform)
        {
            transform->transformVect(t.pointA);
            transform->transformVect(t.pointB);
            transform->transformVect(t.pointC);
        }
        return t;
    }

    std::vector<core::triangle3d<float>> m_triangles;
    mutable int m_queries = 0;
    std::int32_t m_overstatement = 0;
};

} // namespace test
} // namespace vitrel
