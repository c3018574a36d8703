/*
 * Checks the camera's projection, view and frustum numbers against values worked out by hand, then
 * its behaviour inside a scene. The first tests build a camera on the stack without a manager and
 * call onRegisterSceneNode themselves before reading the view matrix or frustum. The later ones
 * take a manager, driver and event log from the fixture, add a heap camera under the root node and
 * follow its aspect ratio, reference count and event routing. Reference counting matters there:
 * creating a camera gives the test one reference, and the test must drop it.
 */
#include "SceneManagerTestSupport.h"

#include "engine/core/SEvent.h"
#include "engine/io/CAttributes.h"
#include "engine/scene/CCameraSceneNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;

// Tangent of half the default field of view of 72 degrees, about 0.7265. Its reciprocal, 1.3764,
// is the vertical focal factor expected in p[5].
const double Tan36 = std::tan(36.0 * 3.14159265358979323846 / 180.0);

TEST(CameraSceneNodeTest, ProjectionForms)
{
    CCameraSceneNode camera(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
    // Held by reference on purpose: the checks below read the results of later setters through p
    // without fetching the matrix again.
    const CMatrix4<float>& p = camera.getProjectionMatrix();
    EXPECT_NEAR(p[0], 1.0 / Tan36 / (4.0 / 3.0), 1e-6);
    EXPECT_NEAR(p[5], 1.0 / Tan36, 1e-6);
    // With near 1 and far 3000, depth runs from 0 to 1: at z = 1, 3000/2999 − 3000/2999 is 0, and
    // at z = 3000 the sum is 3000, which divided by w = z gives 1.
    EXPECT_FLOAT_EQ(p[10], 3000.0f / 2999.0f);
    EXPECT_EQ(p[11], 1.0f);
    EXPECT_FLOAT_EQ(p[14], -3000.0f / 2999.0f);
    EXPECT_EQ(p[15], 0.0f);
    EXPECT_FALSE(p.getIdentityFlag());
    EXPECT_EQ(camera.getAutomaticCulling(), EAC_OFF);
    {
        // The finite form is single precision throughout: at 2 degrees 1 / tanf(fov / 2) is
        // 57.289959, where a focal factor taken in double would round to 57.2899628.
        CCameraSceneNode narrow(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
        narrow.setFOV(static_cast<float>(2.0 * 3.14159265358979323846 / 180.0));
        // Compared exactly, since a tolerance of 1e-6 relative or looser could hide a change of
        // precision in the calculation.
        EXPECT_EQ(narrow.getProjectionMatrix()[5], 57.289959f);
        EXPECT_EQ(narrow.getProjectionMatrix()[0], 42.9674683f);
    }
    EXPECT_EQ(camera.getType(), ESNT_CAMERA);

    camera.setNearValue(2.0f);
    camera.setFarToInifinity(true);
    // The limit of far / (far − near) as far grows is 1, and the offset in p[14] tends to −near,
    // here −2.
    EXPECT_EQ(p[10], 1.0f);
    EXPECT_EQ(p[11], 1.0f);
    EXPECT_EQ(p[14], -2.0f);
    EXPECT_EQ(p[15], 0.0f);
    EXPECT_NEAR(p[5], 1.0 / Tan36, 1e-6);

    CMatrix4<float> given;
    given[3] = 7.0f;
    camera.setProjectionMatrix(given, true);
    EXPECT_EQ(p, given) << "kept as given until a parameter changes";
    EXPECT_TRUE(camera.isOrthogonal());
    // In orthogonal mode the field of view does not enter the matrix. The call matters because it
    // changes a parameter, which discards the given matrix and rebuilds it, so the 7 in p[3] is
    // gone below.
    camera.setFOV(1.0f);
    // MAG 1, aspect 4/3, near 2, far 3000.
    EXPECT_FLOAT_EQ(p[0], 0.75f);
    EXPECT_FLOAT_EQ(p[5], 1.0f);
    // The orthogonal form uses the finite far value of 3000 although infinity was switched on
    // above. Depth at z = 2 is 2/2998 − 2/2998 = 0, and at z = 3000 it is 2998/2998 = 1.
    EXPECT_FLOAT_EQ(p[10], 1.0f / 2998.0f);
    EXPECT_FLOAT_EQ(p[14], 2.0f / -2998.0f);
    EXPECT_EQ(p[15], 1.0f);
    EXPECT_EQ(p[3], 0.0f);
    camera.setMAG(4.0f);
    EXPECT_FLOAT_EQ(p[5], 0.25f);
}

TEST(CameraSceneNodeTest, ViewMatrixAlongTheUpVectorAndAtTheTarget)
{
    // Looking straight up: the up copy becomes (0.5, 1, 0), so s = (0, 0, −1) and u = (1, 0, 0).
    CCameraSceneNode up(-1, vector3df(0, 0, 0), vector3df(0, 100, 0));
    up.onRegisterSceneNode();
    // The axes lie across the rows: s in elements 0, 4, 8, u in 1, 5, 9 and the view direction (0,
    // 1, 0) in 2, 6, 10. Elements 12 to 14 are zero because the camera stands at the origin.
    const float expected[16] = {0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(up.getViewMatrix()[i], expected[i], 1e-6) << i;
    EXPECT_EQ(up.getUpVector(), vector3df(0, 1, 0)) << "the stored up vector is untouched";

    // Position and target coincide, so there is no view direction. The axes and the translation
    // must come out as zeros, not NaN.
    CCameraSceneNode same(-1, vector3df(1, 2, 3), vector3df(1, 2, 3));
    same.onRegisterSceneNode();
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(same.getViewMatrix()[i], 0.0f) << i;
    EXPECT_EQ(same.getViewMatrix()[15], 1.0f);
}

TEST(CameraSceneNodeTest, MatricesAndFrustumOfAMovedCamera)
{
    CCameraSceneNode camera(-1, vector3df(5, 0, 0), vector3df(5, 0, 100));
    camera.onRegisterSceneNode();
    const SViewFrustum& f = *camera.getViewFrustum();
    EXPECT_EQ(f.CameraPosition, vector3df(5, 0, 0));
    // View: a translation by −5 on x (s = (−1, 0, 0) flips x, so +5 in the view's row 3).
    EXPECT_FLOAT_EQ(camera.getViewMatrix()[12], 5.0f);
    // The inverse maps view space back to the world, so its translation is the camera position
    // itself.
    const CMatrix4<float>& inverse = f.Matrices[SViewFrustum::ETS_VIEW_INVERSE];
    EXPECT_FLOAT_EQ(inverse[12], 5.0f);
    EXPECT_FLOAT_EQ(inverse[0], -1.0f);
    // Near plane z = 1 facing −z; far plane z = 3000 facing +z.
    EXPECT_NEAR(f.Planes[SViewFrustum::VF_NEAR_PLANE].Normal.Z, -1.0f, 1e-6);
    // Planes satisfy Normal · P + D = 0 and face outwards: −z + 1 is 0 at z = 1 and −9 at z = 10,
    // so points inside give negative values.
    EXPECT_NEAR(f.Planes[SViewFrustum::VF_NEAR_PLANE].D, 1.0f, 1e-5);
    EXPECT_NEAR(f.Planes[SViewFrustum::VF_FAR_PLANE].Normal.Z, 1.0f, 1e-6);
    // The far plane is the difference of two columns near 1, so single precision leaves it about
    // 1e-4 off (relative) there.
    EXPECT_NEAR(f.Planes[SViewFrustum::VF_FAR_PLANE].D, -3000.0f, 0.5);
    // Half the far plane's width is 3000 · 0.7265 · 4/3, about 2906, measured from the camera's x
    // of 5, so the edge is near −2901.
    EXPECT_NEAR(f.BoundingBox.MinEdge.X, 5 - 3000 * Tan36 * 4 / 3, 0.5);
    EXPECT_NEAR(f.BoundingBox.MaxEdge.Y, 3000 * Tan36, 0.5);
    // The box starts at the camera position, z = 0, and not at the near plane, z = 1.
    EXPECT_NEAR(f.BoundingBox.MinEdge.Z, 0.0f, 1e-6);
    EXPECT_NEAR(f.BoundingBox.MaxEdge.Z, 3000.0f, 0.5);
    EXPECT_EQ(camera.getBoundingBox(), f.BoundingBox);
}

TEST(CameraSceneNodeTest, DegenerateFrustumAddsTheOrigin)
{
    // Its left and right planes are parallel to the far plane, so no far corner exists.
    CCameraSceneNode camera(-1, vector3df(10, 10, 10), vector3df(10, 10, 110));
    CMatrix4<float> projection(CMatrix4<float>::EM4CONST_NOTHING);
    for (float& e : projection.M)
        e = 0.0f;
    // Clip x and clip z both equal view z here and w is 1, which makes the left, right and far
    // planes parallel. The missing corners count as (0, 0, 0), so the box spans the origin and the
    // camera position.
    projection[8] = 1.0f;
    projection[5] = 1.0f;
    projection[10] = 1.0f;
    projection[15] = 1.0f;
    camera.setProjectionMatrix(projection);
    camera.onRegisterSceneNode();
    EXPECT_EQ(camera.getViewFrustum()->BoundingBox, aabbox3d<float>(0, 0, 0, 10, 10, 10));
}

class CameraInSceneTest : public ::testing::Test, public SceneManagerFixture
{
};

TEST_F(CameraInSceneTest, AspectComesFromTheCurrentRenderTarget)
{
    auto* camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 1));
    camera->setAspectRatio(2.5f);
    manager->getRootSceneNode()->addChild(camera);
    EXPECT_EQ(camera->getAspectRatio(), 2.5f) << "a target without height keeps the aspect";

    driver->pushRenderTarget(new video::CNullDriver::CFramebuffer(driver.get(), {1024, 600}));
    io::CAttributes attributes;
    camera->serializeAttributes(&attributes);
    attributes.setAttribute("Aspect", 2.0f);
    attributes.setAttribute("ZFar", 500.0f);
    camera->deserializeAttributes(&attributes);
    // The target's ratio, 1024 / 600 or about 1.707, wins over the 2.0 read from the attributes,
    // while the far value from the same set is kept.
    EXPECT_EQ(camera->getAspectRatio(), 1024.0f / 600.0f);
    EXPECT_EQ(camera->getFarValue(), 500.0f);
    EXPECT_FLOAT_EQ(camera->getProjectionMatrix()[0], static_cast<float>(1.0 / Tan36 / (1024.0 / 600.0)));

    auto* other = new CSceneManager(nullptr, nullptr, nullptr, nullptr, nullptr);
    camera->setSceneManager(other);
    EXPECT_EQ(camera->getAspectRatio(), 1.3333334f) << "no driver";
    // The camera goes back to the fixture's manager before the other one is released, so it is not
    // left attached to a dead manager.
    camera->setSceneManager(manager);
    other->drop();
    camera->drop();
}

TEST_F(CameraInSceneTest, RemovingTheActiveCameraClearsIt)
{
    auto* camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 1));
    manager->getRootSceneNode()->addChild(camera);
    manager->setActiveCamera(camera);
    // One reference each for the test, the parent node and the manager's active camera. remove()
    // must give back the last two, which leaves the test's own and keeps the pointer valid for the
    // checks after it.
    EXPECT_EQ(camera->getReferenceCount(), 3);
    camera->remove();
    EXPECT_EQ(manager->getActiveCamera(), nullptr);
    EXPECT_EQ(camera->getReferenceCount(), 1);
    EXPECT_EQ(camera->getParent(), nullptr);
    camera->drop();
}

/// An animator that logs the events it is offered and takes them when told.
class EventAnimator : public TestAnimator
{
public:
    EventAnimator(const std::string& name, Log* log, bool enabled, bool takes)
        : TestAnimator(name, log), m_enabled(enabled), m_takes(takes)
    {
    }
    bool isEventReceiverEnabled() const override { return m_enabled; }
    bool onEvent(const SEvent&) override
    {
        // Logged before the answer is returned, so an animator that takes the event shows up in
        // the log too.
        note("event");
        return m_takes;
    }
    bool m_enabled;
    bool m_takes;
};

TEST_F(CameraInSceneTest, EventsReachTheReceivingAnimatorsInOrder)
{
    auto* camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 1));
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    // "off" is skipped as not receiving, "pass" sees the event and lets it go on, "take" ends the
    // walk, and "late" would take it but is not reached.
    for (auto* animator :
         {new EventAnimator("off", &log, false, true), new EventAnimator("pass", &log, true, false),
          new EventAnimator("take", &log, true, true), new EventAnimator("late", &log, true, true)})
    {
        camera->addAnimator(animator);
        animator->drop();
    }
    SEvent event{};
    event.EventType = EET_KEY_INPUT_EVENT;
    EXPECT_FALSE(manager->postEventFromUser(event)) << "no active camera";
    manager->setActiveCamera(camera);
    log.clear();
    EXPECT_TRUE(manager->postEventFromUser(event));
    EXPECT_EQ(log, (Log{"pass: event", "take: event"}));

    // With input off, the camera refuses the event even when called directly, before an animator
    // sees it.
    camera->setInputReceiverEnabled(false);
    log.clear();
    EXPECT_FALSE(camera->onEvent(event));
    EXPECT_TRUE(log.empty());
}

} // namespace
