// Blend modes and masks of the Flash render handler. Mask shapes write a depth unique to the mask
// (the mask depth grows at every submission of a frame); masked content is drawn with an
// equal-compare depth test. Nested masks are intersected on the CPU.
#include "engine/video/CMaterial.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/ITexture.h"
#include "flashrt/flashrt_log.h"
#include "game/ui/flash/render_handler_vitrel.h"

namespace flashrt
{

using namespace vitrel::video;

const std::vector<point>& render_handler_vitrel::get_clip_list(int level) const
{
    static const std::vector<point> s_empty;
    return level >= 1 && level <= static_cast<int>(m_clip_lists.size()) ? m_clip_lists[level - 1] : s_empty;
}

void render_handler_vitrel::set_blend_mode(blend_mode::id mode)
{
    int id = static_cast<int>(mode);
    if (m_renderer.getBlendMode() == BufferedRenderer::MaskBlendMode)
        return;
    // Ids 15 and 16 are the handler's own: from a movie's blend byte they would leave the handler
    // submitting a mask that never ends. They draw as normal.
    if (id == BufferedRenderer::MaskBlendMode || id == BufferedRenderer::WireFrameBlendMode)
        id = 0;
    if (m_mask_level >= 1)
    {
        m_renderer.flush();
        m_renderer.applyMaskState(0);
    }
    if (id != m_renderer.getBlendMode())
        m_renderer.flush();
    m_renderer.setBlendMode(id);
    if (m_mask_level >= 1)
        m_renderer.applyMaskState(2);
}

void render_handler_vitrel::begin_submit_mask()
{
    if (m_frame_empty)
        return;
    m_renderer.flush();
    clear_depth_if_pending();
    // A blend mode drawing through an outer mask leaves its masked state behind: otherwise it
    // would keep testing depth after the masks are gone.
    if (m_mask_level >= 1)
        m_renderer.applyMaskState(0);
    m_renderer.setBlendMode(BufferedRenderer::MaskBlendMode);
    ++m_mask_level;
    m_mask_depth += 0.001f;
    if (static_cast<int>(m_clip_lists.size()) < m_mask_level)
    {
        if (m_clip_lists.size() == m_clip_lists.capacity())
            m_clip_lists.reserve(m_clip_lists.size() + m_clip_lists.size() / 2 + 1);
        m_clip_lists.emplace_back();
    }
    m_renderer.applyMaskState(1);
}

void render_handler_vitrel::queue_clip_triangles(int level)
{
    layout_white();
    m_renderer.setTexture(m_white.get_texture());
    const std::vector<point>& list = get_clip_list(level);
    const int n = static_cast<int>(list.size());
    if (n == 0)
        return;
    reserve_scratch(n);
    Vertex* out = m_scratch.data();
    for (int i = 0; i < n; ++i)
    {
        Vertex& v = out[i];
        v.x = list[i].m_x;
        v.y = list[i].m_y;
        v.z = m_mask_depth;
        v.u = v.v = 0.0f;
        v.r = v.g = v.b = v.a = 255;
    }
    m_streams->setVertexCount(static_cast<std::uint32_t>(n));
    m_renderer.queueBuffer(m_streams, EPT_TRIANGLES);
}

void render_handler_vitrel::end_submit_mask()
{
    if (m_frame_empty)
        return;
    if (m_mask_level >= 2)
    {
        // Only the intersection with the outer mask writes this mask's depth.
        queue_clip_triangles(m_mask_level);
        m_renderer.flush();
    }
    m_renderer.flush();
    m_renderer.setBlendMode(0);
    m_renderer.applyMaskState(2);
}

void render_handler_vitrel::disable_mask()
{
    if (m_frame_empty)
        return;
    if (m_mask_level <= 0)
    {
        log_error("render_handler_vitrel: disable_mask without an active mask is ignored\n");
        return;
    }
    m_renderer.flush();
    --m_mask_level;
    m_renderer.applyMaskState(0);
    m_clip_lists[m_mask_level].clear();
    if (m_mask_level < 1)
        return;
    // The inner mask wrote a nearer depth inside the outer one: write the outer area again at the
    // current depth, then go back to drawing through it.
    CMaterial* material = m_renderer.getCurrentEntry().m_material.get();
    if (material)
    {
        setDepthTestEnable(*material, true);
        setPassDepthFunc(material, ECF_LEQUAL);
        setDepthMask(*material, true);
        setBlendEnable(*material, false);
        setColorMask(*material, false, false, false, false);
    }
    queue_clip_triangles(m_mask_level);
    m_renderer.flush();
    if (material)
    {
        setBlendEnable(*material, true);
        setPassDepthFunc(material, ECF_EQUAL);
        setDepthMask(*material, false);
        setColorMask(*material, true, true, true, true);
    }
}

int render_handler_vitrel::process_mask_intersection(const Vertex* vertices, int n,
                                                     const std::uint16_t* indices, int m,
                                                     E_PRIMITIVE_TYPE primitive)
{
    if (m_renderer.getBlendMode() != BufferedRenderer::MaskBlendMode || m_mask_level < 1 || n <= 2)
        return 0;
    m_scratch_clip.clear();
    auto add = [&](int i) { m_scratch_clip.push_back(point(vertices[i].x, vertices[i].y)); };
    if (primitive == EPT_TRIANGLE_STRIP)
    {
        for (int i = 0; i + 2 < n; ++i)
        {
            add(i);
            add(i + 1);
            add(i + 2);
        }
    }
    else if (indices)
    {
        for (int t = 0; t + 3 <= m; t += 3)
        {
            add(indices[t]);
            add(indices[t + 1]);
            add(indices[t + 2]);
        }
    }
    else
    {
        for (int t = 0; t + 3 <= n; t += 3)
        {
            add(t);
            add(t + 1);
            add(t + 2);
        }
    }
    if (m_mask_level == 1)
    {
        std::vector<point>& list = m_clip_lists[0];
        list.insert(list.end(), m_scratch_clip.begin(), m_scratch_clip.end());
        return 0;
    }
    const std::vector<point>& outer = m_clip_lists[m_mask_level - 2];
    std::vector<point>& inner = m_clip_lists[m_mask_level - 1];
    for (std::size_t a = 0; a + 3 <= m_scratch_clip.size(); a += 3)
    {
        for (std::size_t b = 0; b + 3 <= outer.size(); b += 3)
        {
            point first[3] = {m_scratch_clip[a], m_scratch_clip[a + 1], m_scratch_clip[a + 2]};
            point second[3] = {outer[b], outer[b + 1], outer[b + 2]};
            m_intersector.process(first, second, m_intersection);
            for (int k = 0; k + 2 < m_intersection.size(); ++k)
            {
                inner.push_back(m_intersection[k]);
                inner.push_back(m_intersection[k + 1]);
                inner.push_back(m_intersection[k + 2]);
            }
        }
    }
    return 1;
}

} // namespace flashrt
