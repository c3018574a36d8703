/*
 * Drives a video driver on a headless context and checks that its shadow of the OpenGL state and
 * the real state agree. State reaches OpenGL by three routes: single setters, which flush first, a
 * render pass record through detail::apply(), and the driver's own record through
 * setRenderState(); the latter two do not flush. Expected results are read back with glGet calls,
 * and the number of calls sent comes from GLCallLog. That count and the driver's flush count add
 * up, so they are reset just before a step that is measured.
 */
#include "GLDriverTestUtil.h"

#include "engine/video/CMaterialRenderer.h"
#include "engine/video/SRenderPass.h"

#include <functional>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::GLCallLog;

/// A driver set up directly on a headless context, its OpenGL calls counted.
class GLStateShadow : public test::GLDriverTest
{
protected:
    // The base class must run first, since it creates the driver. Lines logged during set-up are
    // then thrown away, so the cases count only their own.
    void SetUp() override
    {
        test::GLDriverTest::SetUp();
        log.entries.clear();
    }

    // Asks OpenGL itself and not the driver's shadow, so that a difference between the two can
    // show.
    GLint getInteger(GLenum name) const
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    bool getBoolean(GLenum name) const
    {
        GLboolean value = GL_FALSE;
        glGetBooleanv(name, &value);
        return value == GL_TRUE;
    }

    test::LogCapture log;
};

// One setter call with the effects expected the first time. A repeat is expected to have none.
struct SetterCase
{
    const char* name;
    std::function<void(IVideoDriver&)> set;
    // 0 for state that OpenGL ES 2 has no call for, such as point size and polygon mode, which the
    // driver only records.
    int glCalls;
    // How often the driver is expected to flush before taking over the change.
    int flushes;
};

// Calls every setter twice with the same value: the first call must have the effects listed in its
// row, the second must do nothing.
TEST_F(GLStateShadow, EachSetterSendsOnlyAChangeAndFlushesFirst)
{
    // The rows share one driver and build on each other, so each value has to differ from the
    // state left so far. BlendFuncOneFactor, for instance, keeps the source factor of the row
    // before and changes only the destination. Reordering rows or changing a value can turn an
    // expected change into a repeat.
    const SetterCase cases[] = {
        {"BlendEnable", [](IVideoDriver& d) { d.setBlendEnable(true); }, 1, 1},
        {"BlendColor", [](IVideoDriver& d) { d.setBlendColor(SColor(1, 2, 3, 4)); }, 1, 1},
        {"BlendEquation", [](IVideoDriver& d) { d.setBlendEquation(EBE_SUBTRACT); }, 1, 1},
        {"BlendFunc", [](IVideoDriver& d) { d.setBlendFunc(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA); }, 1, 1},
        {"BlendFuncOneFactor", [](IVideoDriver& d) { d.setBlendFunc(EBF_SRC_ALPHA, EBF_ONE); }, 1, 1},
        {"ColorMask", [](IVideoDriver& d) { d.setColorMask(true, false, true, false); }, 1, 1},
        {"ClearColor", [](IVideoDriver& d) { d.setClearColor(SColor(9, 8, 7, 6)); }, 1, 1},
        {"CullFaceEnable", [](IVideoDriver& d) { d.setCullFaceEnable(true); }, 1, 1},
        {"CullFace", [](IVideoDriver& d) { d.setCullFace(EFS_FRONT); }, 1, 1},
        {"FrontFace", [](IVideoDriver& d) { d.setFrontFace(EFW_CLOCKWISE); }, 1, 1},
        {"DepthTestEnable", [](IVideoDriver& d) { d.setDepthTestEnable(false); }, 1, 1},
        {"DepthFunc", [](IVideoDriver& d) { d.setDepthFunc(ECF_GREATER); }, 1, 1},
        {"DepthMask", [](IVideoDriver& d) { d.setDepthMask(false); }, 1, 1},
        {"ClearDepth", [](IVideoDriver& d) { d.setClearDepth(0.5f); }, 1, 1},
        {"DepthRange", [](IVideoDriver& d) { d.setDepthRange(0.25f, 0.75f); }, 1, 1},
        {"DitherEnable", [](IVideoDriver& d) { d.setDitherEnable(true); }, 1, 1},
        {"LineWidth", [](IVideoDriver& d) { d.setLineWidth(2.0f); }, 1, 1},
        {"PointSize", [](IVideoDriver& d) { d.setPointSize(4.0f); }, 0, 1},
        {"PolygonModeFront", [](IVideoDriver& d) { d.setPolygonModeFront(EPM_LINE); }, 0, 1},
        {"PolygonModeBack", [](IVideoDriver& d) { d.setPolygonModeBack(EPM_POINT); }, 0, 1},
        {"PolygonOffsetFillEnable", [](IVideoDriver& d) { d.setPolygonOffsetFillEnable(true); }, 1, 1},
        {"PolygonOffsetLineEnable", [](IVideoDriver& d) { d.setPolygonOffsetLineEnable(true); }, 0, 0},
        {"PolygonOffset", [](IVideoDriver& d) { d.setPolygonOffset(1.0f, 2.0f); }, 1, 1},
        {"SampleAlphaToCoverage", [](IVideoDriver& d) { d.setSampleAlphaToCoverageEnable(true); }, 1, 1},
        {"SampleCoverageEnable", [](IVideoDriver& d) { d.setSampleCoverageEnable(true); }, 1, 1},
        {"SampleCoverageInvert", [](IVideoDriver& d) { d.setSampleCoverageInvert(true); }, 1, 1},
        {"SampleCoverageValue", [](IVideoDriver& d) { d.setSampleCoverageValue(0.5f); }, 1, 1},
        {"ScissorEnable", [](IVideoDriver& d) { d.setScissorEnable(true); }, 1, 1},
        {"Scissor", [](IVideoDriver& d) { d.setScissor(core::rect<int>(10, 20, 110, 220)); }, 1, 1},
        {"StencilTestEnable", [](IVideoDriver& d) { d.setStencilTestEnable(true); }, 1, 1},
        {"StencilFunc", [](IVideoDriver& d) { d.setStencilFunc(ECF_EQUAL); }, 1, 1},
        {"StencilFuncRef", [](IVideoDriver& d) { d.setStencilFuncRef(3); }, 1, 1},
        {"StencilFuncMask", [](IVideoDriver& d) { d.setStencilFuncMask(0x0F); }, 1, 1},
        {"StencilOpFail", [](IVideoDriver& d) { d.setStencilOpFail(ESO_ZERO); }, 1, 1},
        {"StencilOpZFail", [](IVideoDriver& d) { d.setStencilOpZFail(ESO_INCR); }, 1, 1},
        {"StencilOpZPass", [](IVideoDriver& d) { d.setStencilOpZPass(ESO_REPLACE); }, 1, 1},
        {"StencilMask", [](IVideoDriver& d) { d.setStencilMask(0x0F); }, 1, 1},
        {"ClearStencil", [](IVideoDriver& d) { d.setClearStencil(1); }, 1, 1},
    };
    for (const SetterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round)
        {
            // Both counters start again in each round, so round 1 shows the repeated call alone.
            GLCallLog::counts().clear();
            driver->flushes = 0;
            c.set(*driver);
            EXPECT_EQ(GLCallLog::total(), round == 0 ? c.glCalls : 0) << "round " << round;
            EXPECT_EQ(driver->flushes, round == 0 ? c.flushes : 0) << "round " << round;
        }
    }
    // The shadow holds what was set, and OpenGL holds what the shadow says.
    EXPECT_EQ(driver->getClearDepth(), 0.5f);
    // The later of the two blend function rows decides: source alpha stayed, and the destination
    // went from one minus source alpha to one.
    E_BLEND_FACTOR source, destination;
    driver->getBlendFunc(source, destination);
    EXPECT_EQ(source, EBF_SRC_ALPHA);
    EXPECT_EQ(destination, EBF_ONE);
    EXPECT_EQ(getInteger(GL_BLEND_DST_RGB), GL_ONE);
    EXPECT_EQ(getInteger(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(driver->getStencilFuncRef(), 3);
    EXPECT_EQ(getInteger(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(getInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    GLint scissor[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    // Lower-left origin: 600 - 220 = 380.
    EXPECT_EQ(scissor[0], 10);
    EXPECT_EQ(scissor[1], 380);
    // OpenGL takes a size where the driver takes corners: 110 - 10 = 100 wide and 220 - 20 = 200
    // high.
    EXPECT_EQ(scissor[2], 100);
    EXPECT_EQ(scissor[3], 200);
    // An invalid value passed by one of the calls above would have left an error waiting here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With flipping on, clockwise goes out as GL_CCW and counter-clockwise as GL_CW, while
// getFrontFace() still answers with the caller's own value.
TEST_F(GLStateShadow, FlippedWindingSendsTheOppositeAndKeepsTheGivenOne)
{
    driver->setFlipWinding(true);
    driver->setFrontFace(EFW_CLOCKWISE);
    driver->setFrontFace(EFW_COUNTERCLOCKWISE);
    EXPECT_EQ(getInteger(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(driver->getFrontFace(), EFW_COUNTERCLOCKWISE);
}

// Feeds values that have no OpenGL counterpart, first through the setters and then through a pass
// record. Both routes must log them, send nothing for them and keep the former state.
TEST_F(GLStateShadow, ValuesOutsideTheTablesLeaveOpenGLAloneWithALogLine)
{
    driver->setCullFace(static_cast<E_FACE_SIDE>(3));
    driver->setBlendFunc(static_cast<E_BLEND_FACTOR>(15), EBF_ONE);
    for (int equation = 5; equation <= 7; ++equation)
        driver->setBlendEquation(static_cast<E_BLEND_EQUATION>(equation));
    // OpenGL accepts only widths greater than zero and would raise GL_INVALID_VALUE for these two.
    driver->setLineWidth(0.0f);
    driver->setLineWidth(-2.0f);
    EXPECT_EQ(GLCallLog::total(), 0);
    // One line per refused value: one cull face, one blend factor, three equations and two widths.
    EXPECT_EQ(log.entries.size(), 7u);
    // The shadow must keep the former values too. If it took a refused one, it would no longer
    // match OpenGL, and later comparisons would go wrong.
    EXPECT_EQ(driver->getCullFace(), EFS_BACK);
    EXPECT_EQ(driver->getBlendEquation(), EBE_ADD);
    EXPECT_EQ(driver->getLineWidth(), 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The same values inside a pass: the rest of the pass still goes out.
    detail::renderpass::SRenderState pass;
    // The arguments are word, lowest bit, width in bits and value. The cull face below, (0, 30, 2,
    // 3), fills the top two bits of word 0.
    pass.setBits(1, 17, 1, 1); // cull
    pass.setBits(0, 30, 2, 3); // cull face 3
    pass.setBits(1, 16, 1, 1); // blend
    pass.setBits(0, 24, 3, 6); // equation 6
    pass.LineWidth = 0.0f;
    log.entries.clear();
    detail::apply(pass, *driver);
    // Cull face, blend equation and line width; the two enable bits are valid and log nothing.
    EXPECT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(getInteger(GL_CULL_FACE_MODE), GL_BACK);
    // Culling is switched on although the face that came with it was refused, so one bad field
    // does not stop the others.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(getInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    GLfloat lineWidth = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Fills a pass record field by field and applies it three more times: unchanged, with only the
// line offset bit, and with no offset bit.
TEST_F(GLStateShadow, PassStateReachesOpenGLWithoutAFlush)
{
    detail::renderpass::SRenderState pass;
    pass.setBits(1, 16, 1, 1);            // blend
    pass.setBits(0, 0, 4, EBF_SRC_ALPHA); // source
    pass.setBits(0, 4, 4, EBF_ONE_MINUS_SRC_ALPHA);
    pass.setBits(0, 24, 3, EBE_REVERSE_SUBTRACT);
    // The record stores the colour packed into one integer; full red has to come back from OpenGL
    // as 1.0.
    pass.BlendColor = SColor(255, 0, 0, 255).color;
    pass.setBits(1, 17, 1, 1); // cull
    pass.setBits(0, 30, 2, EFS_FRONT);
    pass.setBits(1, 19, 1, 1); // depth test
    pass.setBits(0, 27, 3, ECF_GREATER);
    pass.setBits(1, 20, 1, 0); // depth mask off
    pass.setBits(1, 27, 1, 1); // stencil
    // The stencil state is spread over both words: comparison and operations in word 1, reference
    // and mask in word 0.
    pass.setBits(1, 0, 3, ECF_NOTEQUAL);
    pass.setBits(0, 8, 8, 7);
    pass.setBits(0, 16, 8, 0x3F);
    pass.setBits(1, 3, 3, ESO_INVERT);
    pass.setBits(1, 6, 3, ESO_DECR_WRAP);
    pass.setBits(1, 9, 3, ESO_INCR_WRAP);
    pass.setBits(1, 18, 1, EFW_CLOCKWISE);
    // The polygon offset flags are three neighbouring bits starting at 21. Further down they are
    // written together with width 3, where the value 2 sets bit 22 and clears this one.
    pass.setBits(1, 21, 1, 1); // polygon offset fill
    pass.PolygonOffsetFactor = 2.0f;
    pass.PolygonOffsetUnits = 3.0f;
    pass.LineWidth = 1.0f;
    detail::apply(pass, *driver);
    // Unlike the setters, applying a pass does not flush, even though nearly every state above
    // changes.
    EXPECT_EQ(driver->flushes, 0);

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(getInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    // The record has a single pair of factors, which serves colour and alpha alike, so the alpha
    // query shows the same factor.
    EXPECT_EQ(getInteger(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(getInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_REVERSE_SUBTRACT);
    GLfloat blendColour[4] = {};
    glGetFloatv(GL_BLEND_COLOR, blendColour);
    EXPECT_EQ(blendColour[0], 1.0f);
    EXPECT_EQ(blendColour[1], 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(getInteger(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(getInteger(GL_DEPTH_FUNC), GL_GREATER);
    EXPECT_FALSE(getBoolean(GL_DEPTH_WRITEMASK));
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(getInteger(GL_STENCIL_FUNC), GL_NOTEQUAL);
    // The window has no stencil buffer: OpenGL reports the reference clamped, so it is not read.
    EXPECT_EQ(getInteger(GL_STENCIL_VALUE_MASK), 0x3F);
    EXPECT_EQ(getInteger(GL_STENCIL_FAIL), GL_INVERT);
    EXPECT_EQ(getInteger(GL_STENCIL_PASS_DEPTH_FAIL), GL_DECR_WRAP);
    EXPECT_EQ(getInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR_WRAP);
    EXPECT_EQ(getInteger(GL_FRONT_FACE), GL_CW);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLfloat factor = 0.0f;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_EQ(factor, 2.0f);

    // Applying it again sends nothing.
    GLCallLog::counts().clear();
    // Each field now equals the shadow, so nothing is left to send.
    detail::apply(pass, *driver);
    EXPECT_EQ(GLCallLog::total(), 0);

    // Only the line bit: the fill offset stays on, factor and units follow.
    pass.setBits(1, 21, 3, 2);
    pass.PolygonOffsetFactor = 5.0f;
    detail::apply(pass, *driver);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    // The new factor goes out even though the fill bit is not set in the record.
    EXPECT_EQ(factor, 5.0f);
    // No bit: off.
    pass.setBits(1, 21, 3, 0);
    detail::apply(pass, *driver);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

// Changes OpenGL directly so that the shadow no longer matches, then checks that
// restoreShadowState() brings back both the values set here and those left from set-up.
TEST_F(GLStateShadow, RestoreShadowStateUndoesForeignChanges)
{
    // These values differ from what the direct calls below put in place, so a state that was not
    // restored would be noticed.
    driver->setBlendEnable(true);
    driver->setBlendFunc(EBF_DST_COLOR, EBF_ZERO);
    driver->setScissorEnable(true);
    driver->setScissor(core::rect<int>(0, 0, 512, 300));
    // Foreign code disturbs OpenGL behind the driver's back.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glDisable(GL_SCISSOR_TEST);
    glScissor(1, 1, 1, 1);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Setting the same values again would not help: a setter compares with the shadow, finds no
    // change and sends nothing. The restore has to send regardless.
    driver->restoreShadowState();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(getInteger(GL_BLEND_SRC_RGB), GL_DST_COLOR);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Not set in this case; it is the value the driver had from set-up, as are the clear colour
    // and the colour mask.
    EXPECT_EQ(getInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint scissor[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    // Converted to the lower-left origin again: 600 - 300 = 300.
    EXPECT_EQ(scissor[1], 300);
    EXPECT_EQ(scissor[2], 512);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Opaque black: the colour parts are 0 and alpha is 1.
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
    EXPECT_TRUE(getBoolean(GL_COLOR_WRITEMASK));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The order of calls noted by the replaced OpenGL entries. Those are lambdas without captures, so
// the list has to be reachable through a function. Being static, it keeps its contents until it is
// cleared.
std::vector<std::string>& depthCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The depth mask also governs glClear(), so with the mask off a clear would leave the depth buffer
// as it was. The driver must raise the mask, clear and lower it again, in that order.
TEST_F(GLStateShadow, ClearingDepthWithTheMaskOffRaisesItForTheClearOnly)
{
    driver->setDepthMask(false);
    driver->setClearDepth(0.25f);
    // Notes the call and passes it on, so the real mask still changes and can be queried
    // afterwards.
    driver->GL.glDepthMask = [](GLboolean on)
    {
        depthCalls().push_back(on ? "mask on" : "mask off");
        glDepthMask(on);
    };
    // The clear is noted as "clear depth" only if the depth bit stands alone; a combination with
    // other buffers would count as "clear other".
    driver->GL.glClear = [](GLbitfield bits)
    {
        depthCalls().push_back(bits == GL_DEPTH_BUFFER_BIT ? "clear depth" : "clear other");
        glClear(bits);
    };
    // Emptied after the entries are replaced, so that only the calls made by the clear itself are
    // compared.
    depthCalls().clear();
    // The argument is a set of bits: 2 is depth, while 1 and 4, used elsewhere here, are colour
    // and stencil.
    driver->clearBuffers(2);
    EXPECT_EQ(depthCalls(), (std::vector<std::string>{"mask on", "clear depth", "mask off"}));
    EXPECT_FALSE(getBoolean(GL_DEPTH_WRITEMASK));
    // Raising the mask for the clear must not show in the shadow, which keeps the caller's value.
    EXPECT_FALSE(driver->getDepthMask());

    // The stencil write mask is raised the same way and put back.
    driver->setStencilMask(0x0F);
    driver->clearBuffers(4);
    // The mask set before the clear is in force again.
    EXPECT_EQ(getInteger(GL_STENCIL_WRITEMASK), 0x0F);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Tells the margin from the screen area by single pixels. The first clear after the area is set
// must blacken the margin, and the second must not touch it.
TEST_F(GLStateShadow, ClearAfterTheScreenAreaWasSetBlacksTheWholeFramebufferOnceThenOnlyTheArea)
{
    driver->setClearColor(SColor(0, 0, 255, 255));
    // On the 1024 x 600 window this leaves a margin of 100 pixels on the left, 124 on the right
    // and 50 above and below.
    driver->setFramebufferScreen(core::rect<int>(100, 50, 900, 550));
    {
        test::ScopedMesaLeakIgnore ignore;
        driver->clearBuffers(1);
    }
    unsigned char pixel[4] = {};
    // (10, 10) lies in the margin: 10 is less than the 100 at the left and the 50 at the bottom,
    // counted from the lower-left corner as OpenGL does.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[2], 0) << "the margin is black";
    // (500, 300) lies well inside the area, so it must show the blue clear colour.
    glReadPixels(500, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[2], 255) << "the area has the clear colour";
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor test is put back";
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Blackening the margin needs another clear colour for a moment; the blue one has to be back
    // afterwards.
    EXPECT_EQ(clear[2], 1.0f);

    // The next clear leaves the margin alone.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    // Paints the whole window red directly, the scissor test being off. Red that survives in the
    // margin shows that the following clear was confined to the area.
    glClear(GL_COLOR_BUFFER_BIT);
    {
        test::ScopedMesaLeakIgnore ignore;
        driver->clearBuffers(1);
    }
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The viewport depends on both rectangle and orientation, so it must go out again if either
// changes and stay unsent if neither does.
TEST_F(GLStateShadow, ViewportIsResentWhenTheOrientationChanges)
{
    const core::rect<int> whole(0, 0, 1024, 600);
    driver->setViewportImpl(whole);
    EXPECT_EQ(GLCallLog::of("glViewport"), 0) << "set-up sent it already";
    // Half a turn keeps the rectangle; the orientation alone makes it go out again.
    driver->setOrientation(EOO_180);
    EXPECT_EQ(driver->getScreenFramebuffer()->getViewport(), whole);
    EXPECT_EQ(GLCallLog::of("glViewport"), 1);
    // Same rectangle, same orientation: the count stays at 1.
    driver->setViewportImpl(whole);
    EXPECT_EQ(GLCallLog::of("glViewport"), 1);

    // A quarter turn: the screen is 600 x 1024, the window rectangle stays 1024 x 600.
    driver->setOrientation(EOO_90);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 600);
    // A quarter turn maps screen y to device x: the upper screen half is the device's left half.
    driver->setViewportImpl(core::rect<int>(0, 0, 600, 512));
    // The rectangle is 600 wide and 512 high on the turned screen. Its height becomes the device
    // width, 512, and its width the device height, 600.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 512);
    EXPECT_EQ(viewport[3], 600);
    // An empty area is not sent.
    const int sent = GLCallLog::of("glViewport");
    // Left and right are both 5, so the width is zero although the height is 45.
    driver->setViewportImpl(core::rect<int>(5, 5, 5, 50));
    EXPECT_EQ(GLCallLog::of("glViewport"), sent);
}

// Reads the driver's state into a record, changes five fields and writes it back, expecting calls
// for these five alone. A second write of the same record must send nothing.
TEST_F(GLStateShadow, DriverRecordRoundTripsAndAppliesOnlyChanges)
{
    detail::driver::SRenderState state;
    // Sets the top ten bits, 22 to 31, which the driver does not use. They must come through
    // getRenderState() unchanged.
    state.Word0 = 0xFFC00000u;
    driver->getRenderState(state);
    // 0xFFCF00FF is the preset 0xFFC00000 combined with 0x000F00FF, the driver's own part in the
    // lower 22 bits.
    EXPECT_EQ(state.Word0, 0xFFCF00FFu) << "bits outside the record keep their value";
    state.setColorMask(1, false);
    state.setScissorEnable(true);
    state.Scissor = core::rect<int>(0, 0, 10, 10);
    state.ClearDepth = 0.5f;
    state.setClearStencil(2);
    GLCallLog::counts().clear();
    driver->setRenderState(state);
    // Scissor enable, scissor box, colour mask, clear depth, clear stencil.
    EXPECT_EQ(GLCallLog::total(), 5);
    // Like a pass, the driver record is applied without a flush.
    EXPECT_EQ(driver->flushes, 0);
    detail::driver::SRenderState back;
    driver->getRenderState(back);
    // `back` starts as a fresh record without the ten preset bits, so these are masked out of
    // `state` before comparing.
    EXPECT_EQ(back.Word0, state.Word0 & 0x003FFFFFu);
    EXPECT_EQ(back.Scissor, state.Scissor);
    GLCallLog::counts().clear();
    driver->setRenderState(state);
    EXPECT_EQ(GLCallLog::total(), 0);
}

// Follows a pass from its description into a renderer and from there, by a commit, into OpenGL.
TEST_F(GLStateShadow, CommittingARendererAppliesItsFirstPassAndClearsItsFlag)
{
    CMaterialRenderer::STechniqueDesc technique;
    technique.Name = "main";
    CMaterialRenderer::SPassDesc pass;
    // Depth test on, with a comparison that differs from the driver's GL_LEQUAL, so that the
    // commit has something visible to change.
    pass.RenderState.setBits(1, 19, 1, 1);
    pass.RenderState.setBits(0, 27, 3, ECF_ALWAYS);
    technique.Passes.push_back(pass);
    boost::intrusive_ptr<CMaterialRenderer> renderer =
        CMaterialRenderer::allocate(driver.get(), 1, "test", {technique});
    ASSERT_NE(renderer, nullptr);
    // The commit takes its pass from the current technique, so the index has to be set before it.
    driver->setCurrentTechnique(0);
    driver->commitMaterialRenderer(renderer.get());
    EXPECT_EQ(getInteger(GL_DEPTH_FUNC), GL_ALWAYS);
    // The commit writes to the renderer as well: the pass no longer counts as changed once its
    // state has been applied.
    EXPECT_EQ(renderer->getTechnique(0)->Passes[0].RenderStateChanged, 0);
}

} // namespace
