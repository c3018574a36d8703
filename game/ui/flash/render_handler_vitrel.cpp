/*
 * Makes the bitmaps of the Flash runtime, sets up and tears down a frame, and records the state
 * that later draws read. `begin_display` saves the driver's transforms, viewport, batching option
 * and render state and installs the Flash ones; `end_display` flushes the batcher and puts them
 * back, so the two calls must pair. Fill and line calls draw nothing: they store a style with the
 * colour transform already applied, so `set_cxform` has to come before them. Solid fills use the
 * texture of a small white bitmap, laid out on demand and tinted by vertex colour.
 */
#include "game/ui/flash/render_handler_vitrel.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/video/CImage.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/image.h"
#include "flashrt/rect.h"

#include <cmath>
#include <cstring>

namespace flashrt
{

using namespace vitrel::video;

namespace
{

/// The pixels of the white bitmap: 4 × 4 alpha bytes, all opaque.
const unsigned char s_no_bitmap_data[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255};

const char* const EffectFile = "flashrt_effects.vdae";
const char* const EffectId = "_1_-_Default-fx";

/// An image of `format` and size, or null when the driver has no texture manager or the size is
/// empty.
boost::intrusive_ptr<CImage> make_image(IVideoDriver* driver, E_PIXEL_FORMAT format, int width, int height)
{
    CTextureManager* textures = driver->getTextureManager();
    if (!textures || width <= 0 || height <= 0)
        return nullptr;
    return textures->createImage(format, vitrel::core::dimension2d<int>(width, height));
}

/// The 4 × 4 alpha image of `s_no_bitmap_data`.
boost::intrusive_ptr<CImage> make_no_bitmap_image(IVideoDriver* driver)
{
    // Rows are copied one by one because the image's rows lie `getPitch` bytes apart, which may be
    // more than the 4 bytes of a source row.
    boost::intrusive_ptr<CImage> image = make_image(driver, A8, 4, 4);
    if (image)
        for (int y = 0; y < 4; ++y)
            std::memcpy(image->getData() + y * image->getPitch(), s_no_bitmap_data + 4 * y, 4);
    return image;
}

} // namespace

render_handler_vitrel::render_handler_vitrel(IVideoDriver* driver)
    : m_driver(driver), m_renderer(driver), m_white(driver, make_no_bitmap_image(driver), 4, 4)
{
    m_streams = CVertexStreams::allocate(static_cast<std::uint8_t>(1), 1u << EVA_COLOR0);
    // The buffer starts without memory; `reserve_scratch` points it at `m_scratch`, so the streams
    // and their buffer must exist before that call.
    setFlashVertexStreams(*m_streams,
                          m_driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 0, nullptr, false));
    // The 256 vertices also serve `draw_bitmap`, which writes its four corners into the scratch
    // array without reserving them.
    reserve_scratch(256);

    // Declared outside the block so that the counted pointer keeps the renderer after the database
    // is destroyed.
    boost::intrusive_ptr<CMaterialRenderer> renderer;
    {
        const vitrel::collada::CColladaDatabase database(EffectFile,
                                                         &vitrel::collada::CColladaDatabase::DefaultFactory);
        renderer = database.constructEffect(m_driver.get(), EffectId, nullptr);
    }
    // A missing effect leaves the handler constructed but without materials, so entries may hold a
    // null material; `begin_display` and `reset` test for that.
    if (!renderer)
    {
        log_error("render_handler_vitrel: no effect %s in %s: Flash movies draw nothing\n", EffectId,
                  EffectFile);
        return;
    }
    // Ids 0, 1, 15 and 16 share the technique "default"; ids absent from the table get no material
    // here.
    const struct
    {
        int id;
        const char* technique;
    } table[] = {{0, "default"},  {1, "default"},  {3, "multiply"}, {4, "screen"},
                 {13, "overlay"}, {15, "default"}, {16, "default"}};
    for (const auto& entry : table)
        m_renderer.createBlendModeMaterial(renderer, entry.id, entry.technique);
}

render_handler_vitrel::~render_handler_vitrel()
{
    // The buffer refers to the memory of `m_scratch` instead of owning a copy. It is emptied
    // first, so that anyone still holding it does not point into an array that is about to be
    // freed.
    if (m_streams && m_streams->getStream(EVA_POSITION)->Buffer)
        m_streams->getStream(EVA_POSITION)->Buffer->reset(0, nullptr, false);
    m_streams = nullptr;
    m_white.release();
}

bitmap_info* render_handler_vitrel::create_bitmap_info_empty()
{
    return new (swf::MEMHINT_DEFAULT) bitmap_info_ogl(m_driver.get());
}

bitmap_info* render_handler_vitrel::create_bitmap_info_alpha(int width, int height, unsigned char* data)
{
    // Source rows are packed, one byte a pixel, while image rows follow the pitch: with a width of
    // 5 and a pitch of 8, row 2 goes from byte 10 to byte 16. An empty size gives a null image,
    // and the bitmap is made without pixels.
    boost::intrusive_ptr<CImage> image = make_image(m_driver.get(), A8, width, height);
    if (image && data)
        for (int y = 0; y < height; ++y)
            std::memcpy(image->getData() + static_cast<std::size_t>(y) * image->getPitch(),
                        data + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width));
    return new (swf::MEMHINT_DEFAULT) bitmap_info_ogl(m_driver.get(), image, width, height);
}

bitmap_info* render_handler_vitrel::create_bitmap_info_rgb(image_rgb* source)
{
    // A null source or one without data counts as 0 × 0, for which `make_image` returns null, so
    // the loops below never touch `source`.
    const int width = source && source->m_data ? source->m_width : 0;
    const int height = source && source->m_data ? source->m_height : 0;
    boost::intrusive_ptr<CImage> image = make_image(m_driver.get(), A8R8G8B8, width, height);
    if (image)
        for (int y = 0; y < height; ++y)
        {
            const std::uint8_t* in = scanline(source, y);
            std::uint8_t* out = image->getData() + static_cast<std::size_t>(y) * image->getPitch();
            for (int x = 0; x < width; ++x, in += 3, out += 4)
            {
                // The image stores alpha first and the source has none, so it is filled in as
                // opaque: R, G, B of 10, 20, 30 become 255, 10, 20, 30.
                out[0] = 255;
                out[1] = in[0];
                out[2] = in[1];
                out[3] = in[2];
            }
        }
    return new (swf::MEMHINT_DEFAULT) bitmap_info_ogl(m_driver.get(), image, width, height);
}

bitmap_info* render_handler_vitrel::create_bitmap_info_rgba(image_rgba* source)
{
    const int width = source && source->m_data ? source->m_width : 0;
    const int height = source && source->m_data ? source->m_height : 0;
    boost::intrusive_ptr<CImage> image = make_image(m_driver.get(), A8R8G8B8, width, height);
    if (image)
    {
        // The source rows are contiguous: width × height pixels R, G, B, A.
        const std::uint8_t* in = source->m_data;
        for (int y = 0; y < height; ++y)
        {
            std::uint8_t* out = image->getData() + static_cast<std::size_t>(y) * image->getPitch();
            for (int x = 0; x < width; ++x, in += 4, out += 4)
            {
                // Alpha moves from the last byte to the first: 10, 20, 30, 128 becomes 128, 10,
                // 20, 30. The colours are not multiplied by alpha.
                out[0] = in[3];
                out[1] = in[0];
                out[2] = in[1];
                out[3] = in[2];
            }
        }
    }
    return new (swf::MEMHINT_DEFAULT) bitmap_info_ogl(m_driver.get(), image, width, height);
}

bitmap_info* render_handler_vitrel::create_bitmap_info_texture(ITexture* texture)
{
    return new (swf::MEMHINT_DEFAULT) bitmap_info_ogl(m_driver.get(), texture);
}

bitmap_info* render_handler_vitrel::create_bitmap_info_native(int width, int height, const membuf* data)
{
    return new (swf::MEMHINT_DEFAULT) bitmap_info_ogl(m_driver.get(), width, height, data);
}

bitmap_info* render_handler_vitrel::create_bitmap_info_target(int width, int height)
{
    return bitmap_info_ogl::create_target(m_driver.get(), width, height);
}

void render_handler_vitrel::begin_display(rgba, int viewport_x0, int viewport_y0, int viewport_width,
                                          int viewport_height, float x0, float x1, float y0, float y1)
{
    // The sizes lose their sign for `is_visible`, while the view below keeps the signed
    // differences, so swapping two ends of the frame mirrors the picture.
    m_frame_width = std::fabs(x1 - x0);
    m_frame_height = std::fabs(y1 - y0);
    // The view divides by the frame's width and height: a frame without area draws nothing.
    m_frame_empty = !(x1 - x0 != 0.0f && y1 - y0 != 0.0f);
    if (m_frame_empty)
    {
        log_error("render_handler_vitrel: the frame %g x %g twips has no area; the frame is not drawn\n",
                  static_cast<double>(m_frame_width), static_cast<double>(m_frame_height));
        // Nothing has been saved or changed yet. The flag makes the draw calls return early and
        // tells `end_display` to restore nothing.
        return;
    }

    // All of this has to be read before the viewport, batching option and transforms are changed
    // below.
    m_saved_projection = m_driver->getTransform(ETS_PROJECTION);
    m_saved_view = m_driver->getTransform(ETS_VIEW);
    m_saved_world = m_driver->getTransform(ETS_WORLD);
    IRenderTarget* target = m_driver->getCurrentRenderTarget();
    if (target)
        m_saved_viewport = target->getViewport();
    m_saved_batching = m_driver->getOption(EVDO_BATCHING);
    m_driver->getRenderState(m_saved_state);

    if (target)
        target->setViewport(vitrel::core::rect<int>(viewport_x0, viewport_y0, viewport_x0 + viewport_width,
                                                    viewport_y0 + viewport_height));
    m_renderer.rewind();

    // This is the material made for id 0, null when the effect did not load. It lives on between
    // frames, so its states are set again here and nothing left by an earlier frame carries over.
    CMaterial* normal = m_renderer.getRawEntry(0).m_material.get();
    if (normal)
    {
        setColorMask(*normal, true, true, true, true);
        setBlendEnable(*normal, true);
        setDepthTestEnable(*normal, false);
        setPassPolygonMode(normal, EPM_FILL);
    }
    m_driver->setOption(EVDO_BATCHING, false);
    // Only masks and display callbacks read the depth buffer: it is cleared when one first needs
    // it, and a frame that has neither skips the whole-screen clear. Nothing draws after the
    // frame, so the pixels are the same.
    m_depth_clear_pending = true;

    m_mask_level = 0;
    m_mask_depth = 0.0f;
    // The inner lists are emptied but kept, so the next masks of the same levels can reuse their
    // memory.
    for (std::vector<point>& list : m_clip_lists)
        list.clear();

    m_flash_projection = vitrel::core::buildProjectionMatrixOrtho(2.0f, -2.0f, -1.0f, 1.0f);
    vitrel::core::CMatrix4<float> view(vitrel::core::CMatrix4<float>::EM4CONST_NOTHING);
    float* v = view.pointer();
    for (int i = 0; i < 16; ++i)
        v[i] = 0.0f;
    // The view maps x0 to −1 and x1 to 1, and y likewise. For x from 0 to 11000 the scale is 2 /
    // 11000 and the offset −1, so x = 5500 lands on 0.
    v[0] = 2.0f / (x1 - x0);
    v[5] = 2.0f / (y1 - y0);
    v[10] = -1.0f;
    v[12] = -(x1 + x0) / (x1 - x0);
    v[13] = -(y1 + y0) / (y1 - y0);
    v[15] = 1.0f;
    // The elements were written through the raw pointer, so the matrix has to be told that it is
    // not the identity.
    view.setIdentityFlag(false);
    m_flash_view = view;
    m_flash_world = vitrel::core::CMatrix4<float>();
    apply_flash_transforms();
}

void render_handler_vitrel::end_display()
{
    if (m_frame_empty)
    {
        m_frame_empty = false;
        return;
    }
    // A clear that nothing asked for is dropped, so that a later `set_target` or callback outside
    // the frame does not wipe a depth buffer that is not Flash's.
    m_depth_clear_pending = false;
    // Queued geometry needs the Flash transforms and viewport, so it is drawn before they are
    // replaced.
    m_renderer.flush();
    m_driver->setTransform(ETS_PROJECTION, m_saved_projection);
    m_driver->setTransform(ETS_VIEW, m_saved_view);
    m_driver->setTransform(ETS_WORLD, m_saved_world);
    // The viewport goes to whichever target is current now, so each `set_target` made within the
    // frame must be undone before this call.
    if (IRenderTarget* target = m_driver->getCurrentRenderTarget())
        target->setViewport(m_saved_viewport);
    m_driver->setOption(EVDO_BATCHING, m_saved_batching);
    m_driver->setRenderState(m_saved_state);
}

void render_handler_vitrel::apply_flash_transforms()
{
    m_driver->setTransform(ETS_PROJECTION, m_flash_projection);
    m_driver->setTransform(ETS_VIEW, m_flash_view);
    m_driver->setTransform(ETS_WORLD, m_flash_world);
}

void render_handler_vitrel::clear_depth_if_pending()
{
    if (!m_depth_clear_pending)
        return;
    // Lowering the flag limits the clear to one for each `begin_display`, whichever caller comes
    // first.
    m_depth_clear_pending = false;
    m_driver->clearBuffers(2);
}

void render_handler_vitrel::layout_white()
{
    // The texture exists only after `layout`, so it is handed to the batcher afterwards. Callers
    // repeat this before each solid fill or line, because `recreate_no_bitmap` may have dropped
    // the texture.
    m_white.layout();
    m_renderer.setSolidTexture(m_white.get_texture());
}

void render_handler_vitrel::begin_display_callback()
{
    // Shapes queued so far lie beneath whatever the callback draws, so they must be drawn first.
    m_renderer.flush();
    // The callback may draw with depth: it gets the frame's cleared buffer.
    clear_depth_if_pending();
}

void render_handler_vitrel::end_display_callback()
{
    // The callback may have set transforms of its own. Only the transforms are put back here, not
    // the viewport or render state.
    apply_flash_transforms();
}

void render_handler_vitrel::set_target(bitmap_info* target)
{
    // The pending clear belongs to the frame's own render target.
    clear_depth_if_pending();
    if (target)
    {
        // A bitmap without a render target (a target whose texture could not be made) pushes
        // nothing, and its matching reset pops nothing: the render target below stays current.
        const boost::intrusive_ptr<IRenderTarget>& rt =
            static_cast<bitmap_info_ogl*>(target)->get_render_target();
        if (rt)
            m_driver->pushRenderTarget(rt);
        m_target_pushes.push_back(rt != nullptr);
        return;
    }
    // Sets and resets nest. After a target with a render target and then one without, the record
    // is true, false: the first reset pops nothing and the second pops the render target.
    const bool pushed = m_target_pushes.empty() || m_target_pushes.back();
    if (!m_target_pushes.empty())
        m_target_pushes.pop_back();
    if (pushed)
        m_driver->popRenderTarget();
}

void render_handler_vitrel::set_buffer_capacity(buffer_mode mode, int capacity)
{
    m_renderer.setBufferCapacity(static_cast<int>(mode), capacity);
}

void render_handler_vitrel::set_context(player_context* context)
{
    m_context = context;
    m_renderer.setContext(context);
}

void render_handler_vitrel::fill_style_disable(int fill_side)
{
    // Side 1 has its own entry and every other value shares entry 0, the one `draw_mesh_primitive`
    // reads.
    m_fill_styles[fill_side == 1 ? 1 : 0].m_mode = 0;
}

void render_handler_vitrel::fill_style_color(int fill_side, const rgba& color)
{
    style& s = m_fill_styles[fill_side == 1 ? 1 : 0];
    s.m_mode = 1;
    // A solid fill is a white texture tinted by the vertex colour; `m_white` is a member, so this
    // pointer stays valid as long as the handler.
    s.m_bitmap = &m_white;
    s.m_bitmap_matrix = matrix();
    s.m_color = m_cxform.transform(color);
}

void render_handler_vitrel::fill_style_bitmap(int fill_side, bitmap_info* bi, const matrix& m,
                                              bitmap_wrap_mode wrap)
{
    style& s = m_fill_styles[fill_side == 1 ? 1 : 0];
    // Any wrap other than `WRAP_REPEAT` clamps. The bitmap must stay alive until the last draw
    // with this fill.
    s.m_mode = wrap == WRAP_REPEAT ? 2 : 3;
    s.m_bitmap = bi;
    s.m_bitmap_matrix = m;
    // Only the multipliers reach bitmap fills.
    cxform cx = m_cxform;
    // Clamping comes before the casts, since converting a float outside the range of the byte type
    // is undefined. The casts truncate: a multiplier of 0.5 gives 127.
    cx.clamp();
    s.m_color = rgba(
        static_cast<std::uint8_t>(cx.m_[0][0] * 255.0f), static_cast<std::uint8_t>(cx.m_[1][0] * 255.0f),
        static_cast<std::uint8_t>(cx.m_[2][0] * 255.0f), static_cast<std::uint8_t>(cx.m_[3][0] * 255.0f));
}

void render_handler_vitrel::line_style_color(rgba color)
{
    m_line_style.m_mode = 1;
    m_line_style.m_color = m_cxform.transform(color);
}

bool render_handler_vitrel::is_visible(const rect& bound)
{
    // The bound is tested against a rectangle from (0, 0) to the frame's size, and touching an
    // edge counts as visible: in a frame 11000 wide, a bound starting at 11000 passes and one
    // starting at 11001 does not.
    return !(m_frame_width < bound.m_x_min || bound.m_x_max < 0.0f || bound.m_y_max < 0.0f ||
             m_frame_height < bound.m_y_min);
}

void render_handler_vitrel::reset()
{
    m_driver->setMaterial(nullptr, 255, nullptr);
    if (m_renderer.getTexture())
    {
        // What is queued still needs the current texture, so it is drawn before the texture is
        // taken away.
        m_renderer.flush();
        m_renderer.setTexture(nullptr);
    }
    // Materials receive their texture as a parameter, apart from the batcher's current texture, so
    // each one is given a null texture as well.
    for (int id = 0; id < BufferedRenderer::BlendModeCount; ++id)
    {
        BufferedRenderer::MaterialData& entry = m_renderer.getRawEntry(id);
        if (entry.m_material)
            entry.m_material->setParameter(entry.m_texture_param, 0u, boost::intrusive_ptr<ITexture>());
    }
}

void render_handler_vitrel::recreate_no_bitmap()
{
    bitmap_info_ogl fresh(m_driver.get(), make_no_bitmap_image(m_driver.get()), 4, 4);
    // `m_white` keeps its address, so fill styles pointing at it stay valid. Its new pixels wait
    // for the next `layout_white`, and until then the batcher must not keep the old solid texture.
    m_white.take_over(fresh);
    m_renderer.setSolidTexture(nullptr);
}

} // namespace flashrt

flashrt::render_handler* flashrt::create_render_handler_vitrel(void* driver)
{
    if (driver == nullptr)
    {
        // Without a video driver there is nothing to draw with: movies play undrawn.
        flashrt::log_error("create_render_handler_vitrel: no video driver; Flash movies are not drawn\n");
        return nullptr;
    }
    // The cast from `void*` is unchecked: the caller must pass a pointer that was converted from
    // `IVideoDriver*` itself.
    return new (swf::MEMHINT_DEFAULT)
        render_handler_vitrel(static_cast<vitrel::video::IVideoDriver*>(driver));
}
