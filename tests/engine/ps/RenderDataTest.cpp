/*
 * Checks what particle systems hand to the renderer: the vertices they bake, the draw range over
 * them, and the quad geometry that billboard systems share. A test prepares the shared geometry,
 * sets a system's parameters, starts it, places particles by hand, and then reads corners back
 * from the baked bytes. Billboards turn each particle into a quad of four vertices, while
 * mesh-style systems copy a template mesh per particle. The shared geometry lives in static
 * members, one set per particle type, so the fixture clears the set it uses before and after each
 * test. The later tests cover the limits on how much is drawn and the release of the shared
 * buffers.
 */
#include "engine/core/SDeviceHooks.h"
#include "engine/core/VitrelMemory.h"
#include "engine/ps/PSBillboardGeometry.h"
#include "engine/ps/PSManager.h"
#include "engine/ps/PSParticleSystems.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/GeometryCreator.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CNullDriver.h"

#include "tests/engine/ps/PsTestSystems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace vitrel
{
namespace ps
{
namespace
{

using v3 = core::vector3d<float>;
using boost::intrusive_ptr;
using Shared = PSBillboardGeometry<VNPSParticle>;

// Holds one system and the plain memory it bakes into, so the tests can inspect vertices without a
// graphics device behind the driver.
class RenderDataTest : public ::testing::Test
{
protected:
    RenderDataTest() : driver(new video::CNullDriver(static_cast<IDevice*>(nullptr)))
    {
        // The shared geometry is static and only grows, so a larger buffer left by an earlier test
        // would change the limits this one expects.
        Shared::deleteSharedBuffer();
        video::CMaterialRenderer::SPassDesc pass{video::detail::renderpass::SRenderState(), nullptr};
        material = video::CMaterial::allocate(
            video::CMaterialRenderer::allocate(driver.get(), 0, "particles", {{"one", {pass}}}), "particles",
            0);
    }
    ~RenderDataTest() override
    {
        // The system was given the template mesh as a bare pointer, so it goes before the shared
        // geometry is released.
        system.reset();
        Shared::deleteSharedBuffer();
    }

    /// A billboard system of the newer kind over the shared geometry for `maxParticles` quads,
    /// no births of its own: the tests place particles by hand.
    void makeBillboards(long long quads)
    {
        // Must come first, because the mesh and index buffer passed on below are created here. A
        // failed assertion leaves this helper but not the calling test.
        ASSERT_TRUE(Shared::prepare(driver.get(), quads));
        system.reset(createVNPSParticleSystem(true));
        system->setParameter<float>("BirthRate", 0.0f);
        system->setParameter<float>("SizeScale", 1.0f);
        // The parameter's type is spelled out because the two kinds differ: the newer takes a
        // signed maximum, the older an unsigned one. The particles placed by hand are not held
        // back by this 0; the index buffer sets the limit on what is drawn.
        system->setParameter<std::int32_t>("MaxParticles", 0);
        // Named as a raw pointer type so that the parameter is set as `CMeshBuffer*` and not as a
        // smart pointer.
        system->setParameter<scene::CMeshBuffer*>("RenderMesh", Shared::BillboardMeshBuffer.get());
        system->setParameter("RenderMaterial", material);
        system->setParameter("OutIndexBuffer", Shared::OutBillboardIndexBuffer);
        // Starts the system once its mesh, material and indices are known. Without a template and
        // material it would have no vertex layout to bake into.
        system->init();
    }

    // Appends straight to the system's list, past any emitter. The returned reference is good
    // until the next call, since growing the vector may move its elements; tests that need a
    // particle later index the list again.
    VNPSParticle& add(const v3& position, float size = 1.0f)
    {
        VNPSParticle p;
        p.Position = position;
        p.Size = size;
        p.BaseSize = size;
        // Long enough for the particles to live through the updates that a test makes.
        p.Life = 100;
        system->Particles.push_back(p);
        return system->Particles.back();
    }

    /// Bakes into memory of our own; the render data.
    PRenderData* draw()
    {
        // Clears the bytes each time, so corners left by an earlier bake cannot satisfy a check.
        // One mebibyte is far more than the few quads here need, so memory does not limit the
        // draw.
        memory.assign(1 << 20, 0);
        system->setRenderBuffer(memory.data(), static_cast<unsigned>(memory.size()));
        return system->getRenderData(0);
    }

    // Finds a value through the stream's offset and stride, so it holds for whatever layout the
    // system chose. `T` must match the stored type in size, and `draw` must have run. Copying the
    // bytes avoids reading through a pointer that may not be aligned for `T`.
    template <class T>
    T attribute(video::E_VERTEX_ATTRIBUTE which, std::size_t vertex)
    {
        const video::SVertexStream* s = system->getRenderVertexStreams()->getStream(which);
        T value;
        std::memcpy(&value, memory.data() + s->Offset + vertex * s->Stride, sizeof value);
        return value;
    }
    // Quad q owns vertices 4q to 4q + 3, so vertex 4 is corner 0 of the second particle.
    v3 position(std::size_t vertex) { return attribute<v3>(video::EVA_POSITION, vertex); }

    void expectNear(const v3& a, const v3& b, const char* what)
    {
        EXPECT_NEAR(a.X, b.X, 1e-5f) << what;
        EXPECT_NEAR(a.Y, b.Y, 1e-5f) << what;
        EXPECT_NEAR(a.Z, b.Z, 1e-5f) << what;
    }

    // Members are destroyed in reverse order, so the driver, declared first, outlasts the material
    // and the system made with it.
    intrusive_ptr<video::IVideoDriver> driver;
    intrusive_ptr<video::CMaterial> material;
    std::unique_ptr<IParticleSystem<VNPSParticle>> system;
    std::vector<std::uint8_t> memory;
};

// With the identity view the camera's up is (0, 1, 0) and "toward the camera" (0, 0, −1):
// A = normalize(U × T) / 2 = (−0.5, 0, 0), B = (0, 0.5, 0).
TEST_F(RenderDataTest, CameraFacingQuad)
{
    makeBillboards(4);
    add(v3(1, 2, 3), 2.0f).Color = video::SColor(10, 20, 30, 40);
    PRenderData* data = draw();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->DrawRange.IndexCount, 6u);
    EXPECT_EQ(data->DrawRange.VertexEnd, 4u);
    EXPECT_EQ(data->DrawRange.IndexType, video::EIT_16BIT);
    EXPECT_EQ(data->RenderVertexStreams->getVertexCount(), 4u);
    // In corner order these are B − A, −A − B, A − B and A + B, times the size. For size 2 corner
    // 0 is 2 × (0.5, 0.5, 0), added to the particle's position.
    const v3 corners[4] = {v3(1 + 1, 2 + 1, 3), v3(1 + 1, 2 - 1, 3), v3(1 - 1, 2 - 1, 3),
                           v3(1 - 1, 2 + 1, 3)};
    // U follows A and V runs against B, so the texture's first row lies along the quad's upper
    // edge, at corners 0 and 3.
    const core::vector2d<float> uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (std::size_t k = 0; k < 4; ++k)
    {
        expectNear(position(k), corners[k], "corner");
        EXPECT_EQ(attribute<v3>(video::EVA_NORMAL, k), v3(0, 0, -1));
        const core::vector2d<float> t = attribute<core::vector2d<float>>(video::EVA_TEXCOORD0, k);
        EXPECT_EQ(t.X, uv[k].X);
        EXPECT_EQ(t.Y, uv[k].Y);
        EXPECT_EQ(attribute<video::SColor>(video::EVA_COLOR0, k), video::SColor(10, 20, 30, 40));
    }
}

TEST_F(RenderDataTest, SpinSenseFollowsTheAxisSign)
{
    makeBillboards(4);
    VNPSParticle& p = add(v3(0, 0, 0));
    // A quarter turn in radians, chosen because it carries A and B onto each other's lines and
    // makes a wrong sense of rotation show up as a changed sign.
    p.Angle = 1.5707964f;
    p.SpinAxis = v3(-1, 0, 0);
    draw();
    // A turns onto B's direction, B onto −A: A' = (0, 0.5, 0), B' = (0.5, 0, 0); corner 0 = B' − A'.
    expectNear(position(0), v3(0.5f, -0.5f, 0), "x ≤ 0");
    // Corners 0 and 3 together fix both axes: their half sum is B and their half difference A.
    expectNear(position(3), v3(0.5f, 0.5f, 0), "x ≤ 0");

    // Flips the sign of the axis and keeps the angle, so the opposite turn can come from nothing
    // else.
    system->Particles[0].SpinAxis = v3(1, 0, 0);
    draw();
    // Reversed: A' = (0, −0.5, 0), B' = (−0.5, 0, 0).
    expectNear(position(0), v3(-0.5f, 0.5f, 0), "x > 0");
    expectNear(position(3), v3(-0.5f, -0.5f, 0), "x > 0");
}

TEST_F(RenderDataTest, LockedAxesAndTheEmitterFrame)
{
    makeBillboards(4);
    add(v3(0, 0, 0));
    // A camera rolled a quarter turn about its view axis: its up is world −X.
    core::CMatrix4<float> view;
    view[0] = 0;
    view[1] = -1;
    view[4] = 1;
    view[5] = 0;
    system->setParameter("ViewMatrix", view);
    // Index 1 is B, the quad's upright axis, and index 0 is A. With B locked, the camera's roll no
    // longer tilts the quad.
    system->lockAxis(1, v3(0, 1, 0));
    draw();
    // U = (−1, 0, 0), T = (0, 0, −1); W = B × A from the camera's axes = (0, 0, 0.25)·…; with B
    // locked world-up, A = normalize(W × B) / 2 stays horizontal.
    const v3 b = (position(0) - position(1)) * 0.5f; // (B − A) − (−A − B) = 2B
    expectNear(b, v3(0, 0.5f, 0), "B stays world-up");
    const v3 a = (position(3) - position(0)) * 0.5f; // (A + B) − (B − A) = 2A
    // Only the height and length of A are checked, since the test leaves open which way along the
    // horizontal it points.
    EXPECT_NEAR(a.Y, 0.0f, 1e-6f);
    EXPECT_NEAR(a.getLength(), 0.5f, 1e-6f);

    // Both locked and turned with the emitter: the X–Y quad moves into the Y–Z plane.
    system->setParameter("ViewMatrix", core::CMatrix4<float>());
    // The system is given the address of this matrix, so it must stay alive through the draws
    // below.
    const core::CMatrix4<float> world = test::quarterTurnY();
    system->setWorldMatrixPtr(&world);
    system->lockAxis(0, v3(1, 0, 0));
    system->EmitterFrameAxes = true;
    draw();
    // The rotation takes x to −z, so the locked A of (0.5, 0, 0) becomes (0, 0, −0.5). B lies on
    // the axis of rotation and stays as it was.
    expectNear((position(3) - position(0)) * 0.5f, v3(0, 0, -0.5f), "A turned");
    expectNear((position(0) - position(1)) * 0.5f, v3(0, 0.5f, 0), "B turned");

    // With one axis locked the flag changes nothing: axis 1 is taken as stored.
    system->AxisLocked[0] = false;
    draw();
    const v3 unturned = (position(3) - position(0)) * 0.5f;
    EXPECT_NEAR(unturned.Z, 0.0f, 1e-6f);
    // A is back along X, as the unturned B and the camera give it. Its sign is left open.
    EXPECT_NEAR(std::fabs(unturned.X), 0.5f, 1e-6f);
}

TEST_F(RenderDataTest, MotionAlignmentCollapsesTowardTheCamera)
{
    makeBillboards(4);
    system->AlignToMotion = true;
    add(v3(0, 0, 0)).Velocity = v3(3, 0, 0);
    // This motion is parallel to the direction toward the camera, so B × T is zero. The
    // normalisation has to turn that into a zero A: a division by zero would spread NaN into the
    // corners and fail the comparisons.
    add(v3(0, 0, 0)).Velocity = v3(0, 0, -2);
    draw();
    // Moving along +X: B along the motion, A = normalize(B × T) / 2 = (0, 0.5, 0).
    expectNear((position(0) - position(1)) * 0.5f, v3(0.5f, 0, 0), "B along motion");
    expectNear((position(3) - position(0)) * 0.5f, v3(0, 0.5f, 0), "A across");
    // Moving toward the camera: A = 0, the quad is a line.
    expectNear(position(4), position(7), "collapsed");
    expectNear(position(5), position(6), "collapsed");
}

TEST_F(RenderDataTest, PivotOfANonSpinningParticleIsItsOwn)
{
    makeBillboards(4);
    // The second particle, with a zero pivot, follows one with a pivot of 1, so a value carried
    // over from particle to particle would show in its corners.
    add(v3(0, 0, 0)).PivotOffset = v3(1, 0, 0);
    add(v3(5, 0, 0)).PivotOffset = v3(0, 0, 0);
    system->Particles[0].Angle = 0;
    draw();
    // Pivot = 2 (1 × A + 0 × B) = (−1, 0, 0); corner 0 = pivot + B − A.
    expectNear(position(0), v3(-1 + 0.5f, 0.5f, 0), "pivot applied");
    expectNear(position(4), v3(5.5f, 0.5f, 0), "the next particle's own (zero) pivot");
}

TEST_F(RenderDataTest, FarthestFirstAndTheBox)
{
    makeBillboards(4);
    // The pointer is fetched once and read after both updates, so the system must keep refreshing
    // the same box and not replace it.
    core::aabbox3d<float>* box = system->getParameter<core::aabbox3d<float>>("BBox");
    ASSERT_NE(box, nullptr);
    system->update(1.0f);
    EXPECT_GT(box->MinEdge.X, box->MaxEdge.X) << "no particles: an empty box";

    // Added in the order nearest, farthest, middle, so the expected order of distances 9, 4 and 1
    // from the origin cannot come from insertion.
    add(v3(1, 0, 0), 2.0f);
    add(v3(0, 0, 9), 1.0f);
    add(v3(0, 4, 0), 1.0f);
    system->update(2.0f);
    ASSERT_EQ(system->Particles.size(), 3u);
    EXPECT_EQ(system->Particles[0].Position, v3(0, 0, 9));
    EXPECT_EQ(system->Particles[1].Position, v3(0, 4, 0));
    EXPECT_EQ(system->Particles[2].Position, v3(1, 0, 0));
    // The box takes in half of each particle's size. The size 2 particle at x = 1 spans 0 to 2 in
    // X and −1 to 1 in Y and Z, while the size 1 particles at x = 0 reach −0.5 in X.
    EXPECT_EQ(box->MinEdge, v3(-0.5f, -1, -1));
    EXPECT_EQ(box->MaxEdge, v3(2, 4.5f, 9.5f));
}

// The buffer serves systems of different sizes, so a request for fewer quads keeps the larger
// buffer and a request for more replaces it. Only a release brings the number back down.
TEST_F(RenderDataTest, SharedIndexBufferGrowsAndIsRebuilt)
{
    const int counts[3] = {50, 20, 80};
    const int expected[3] = {50, 50, 80};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(Shared::prepare(driver.get(), counts[i]));
        EXPECT_EQ(Shared::BillboardMaxParticles, expected[i]);
    }
    ASSERT_TRUE(Shared::OutBillboardIndexBuffer);
    EXPECT_EQ(Shared::OutBillboardIndexBuffer->getSize(), 480u * 2u);
    const auto* indices = static_cast<const std::uint16_t*>(Shared::OutBillboardIndexBuffer->getData());
    // Quad 79 starts at vertex 79 × 4 = 316, and its two triangles use offsets 0, 1, 2 and 0, 2,
    // 3.
    const std::uint16_t last[6] = {316, 317, 318, 316, 318, 319};
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(indices[79 * 6 + t], last[t]);

    const scene::CMeshBuffer& quad = *Shared::BillboardMeshBuffer;
    EXPECT_EQ(quad.getVertexStreams()->getVertexCount(), 4u);
    // Masking lets the template carry further attributes, as long as those the baked quads need
    // are present.
    EXPECT_EQ(quad.getVertexStreams()->getAttributeMask() & 0x60003u, 0x60003u);
    EXPECT_EQ(quad.getPrimitiveStream().IndexCount, 6u);

    // The scene manager's teardown reaches the release through the device hook.
    installDeviceHooks();
    ASSERT_NE(getDeviceHooks().deleteParticleSharedBuffers, nullptr);
    getDeviceHooks().deleteParticleSharedBuffers();
    EXPECT_EQ(Shared::BillboardMaxParticles, 0);
    EXPECT_FALSE(Shared::OutBillboardIndexBuffer);
    EXPECT_FALSE(Shared::BillboardMeshBuffer);

    ASSERT_TRUE(Shared::prepare(driver.get(), 20));
    EXPECT_EQ(Shared::BillboardMaxParticles, 20);
    // 20 quads × 6 indices × 2 bytes: after the release the size follows the new request and not
    // the earlier 80.
    EXPECT_EQ(Shared::OutBillboardIndexBuffer->getSize(), 240u);
    EXPECT_TRUE(Shared::BillboardMeshBuffer);

    ASSERT_TRUE(Shared::prepare(driver.get(), 1000000));
    // Four vertices per quad and 65536 values in a 16-bit index give 65536 / 4 = 16384, so larger
    // requests are cut to that and still succeed.
    EXPECT_EQ(Shared::BillboardMaxParticles, PS_MAX_BILLBOARD_QUADS) << "16-bit indices number 16384 quads";
}

TEST_F(RenderDataTest, TheSceneManagersTeardownReleasesBothKinds)
{
    // The scene manager reaches the particle code through this hook, so it must be installed
    // before the manager is destroyed.
    installDeviceHooks();
    ASSERT_TRUE(Shared::prepare(driver.get(), 8));
    // Static members exist once per particle type, so the older kind has geometry of its own that
    // a release must reach too.
    ASSERT_TRUE(PSBillboardGeometry<SParticle>::prepare(driver.get(), 8));
    // A node still holding the template keeps it alive; the class's references go.
    const intrusive_ptr<scene::CMeshBuffer> held = Shared::BillboardMeshBuffer;
    auto* manager = new scene::CSceneManager(nullptr, nullptr, nullptr, nullptr, nullptr);
    manager->drop();
    EXPECT_EQ(Shared::BillboardMaxParticles, 0);
    EXPECT_FALSE(Shared::BillboardMeshBuffer);
    EXPECT_EQ(PSBillboardGeometry<SParticle>::BillboardMaxParticles, 0);
    EXPECT_FALSE(PSBillboardGeometry<SParticle>::OutBillboardIndexBuffer);
    // One reference is left, the one held here, so both the class and the manager have let go of
    // the mesh.
    EXPECT_EQ(held->getReferenceCount(), 1);
}

TEST_F(RenderDataTest, NeverDrawsMoreQuadsThanTheIndexBufferHolds)
{
    makeBillboards(2);
    for (int i = 0; i < 5; ++i)
        add(v3(static_cast<float>(i), 0, 0));
    // Five particles meet indices for two quads, so the draw stops at 2 × 6 indices and 2 × 4
    // vertices.
    PRenderData* data = draw();
    EXPECT_EQ(data->DrawRange.IndexCount, 12u);
    EXPECT_EQ(data->DrawRange.VertexEnd, 8u);

    // Vertex memory for one quad only: one quad is baked, nothing is written past it.
    const std::uint32_t quadBytes = 4u * system->getRenderVertexStreams()->getStreams()[0].Stride;
    // The 16 extra bytes are a guard. The system is told of `quadBytes` only, so a change in them
    // would reveal a write past the end of its memory.
    std::vector<std::uint8_t> small(quadBytes + 16, 0xAB);
    system->setRenderBuffer(small.data(), quadBytes);
    data = system->getRenderData(0);
    EXPECT_EQ(data->DrawRange.VertexEnd, 4u);
    EXPECT_EQ(data->DrawRange.IndexCount, 6u);
    for (std::size_t i = quadBytes; i < small.size(); ++i)
        EXPECT_EQ(small[i], 0xAB);

    // A maximum of 0 prepares no quads: nothing is drawn.
    Shared::deleteSharedBuffer();
    // The shared buffer was released just before because preparing 0 quads would otherwise keep
    // the earlier two.
    makeBillboards(0);
    add(v3(0, 0, 0));
    data = draw();
    EXPECT_EQ(data->DrawRange.IndexCount, 0u);
    EXPECT_EQ(data->DrawRange.VertexEnd, 0u);
}

// An owner may hand other indices after the start (a new mesh brings its own): the draw then uses
// them, and never names more indices than the buffer it draws with holds.
TEST_F(RenderDataTest, IndicesHandedAfterTheStartAreTheOnesDrawn)
{
    makeBillboards(1);
    intrusive_ptr<video::IBuffer> larger;
    // Starts from an empty pointer, so this buffer is separate from the shared one, which holds a
    // single quad.
    ASSERT_TRUE(growQuadIndexBuffer(driver.get(), larger, 10));
    system->setParameter("OutIndexBuffer", larger);
    for (int i = 0; i < 5; ++i)
        add(v3(static_cast<float>(i), 0, 0));
    PRenderData* data = draw();
    // Five quads need 30 indices. The buffer from the start holds 6, so a limit remembered from
    // then would give one quad.
    EXPECT_EQ(data->DrawRange.IndexCount, 30u);
    ASSERT_TRUE(data->DrawRange.IndexBuffer);
    EXPECT_EQ(data->DrawRange.IndexBuffer.get(), larger.get());
    EXPECT_LE(data->DrawRange.IndexCount * 2u, data->DrawRange.IndexBuffer->getSize());
}

/// A template mesh of `vertices` positions, the first at (0, 0, 1), with one index per vertex.
intrusive_ptr<scene::CMeshBuffer> templateMesh(video::IVideoDriver* driver, std::uint32_t vertices,
                                               intrusive_ptr<video::IBuffer>& data)
{
    // The vertex buffer also goes back to the caller, which holds a reference to it for as long as
    // the mesh is in use.
    data = driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(0x1u);
    const std::uint16_t stride = streams->setupStreams(data, 0x1u);
    void* bytes = VitrelAlloc(std::size_t(stride) * vertices, memory::EMH_DEFAULT);
    // Zeroed so that the vertices after the first sit at the origin and the first alone shows how
    // a copy was turned.
    std::memset(bytes, 0, std::size_t(stride) * vertices);
    const v3 first(0, 0, 1);
    std::memcpy(bytes, &first, 12);
    data->reset(stride * vertices, bytes, true);
    streams->setVertexCount(vertices);
    intrusive_ptr<video::IBuffer> indices;
    growQuadIndexBuffer(driver, indices, 1);
    const video::CPrimitiveStream primitives(indices, 0, 3, 0, vertices, video::EIT_16BIT,
                                             video::EPT_TRIANGLES);
    // The `false` given to the smart pointer makes it take over the new object without adding a
    // reference.
    return intrusive_ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, primitives, false), false);
}

TEST_F(RenderDataTest, MeshStyleTurnsPlusZOntoTheMotion)
{
    intrusive_ptr<video::IBuffer> vertexData;
    intrusive_ptr<scene::CMeshBuffer> mesh = templateMesh(driver.get(), 3, vertexData);
    intrusive_ptr<video::IBuffer> indices;
    // 64 quads give 384 indices, far more than two copies of this mesh need, so the index buffer
    // does not limit the draw.
    growQuadIndexBuffer(driver.get(), indices, 64);
    system.reset(createVNPSParticleSystem(false));
    system->setParameter<std::int32_t>("MaxParticles", 0);
    system->setParameter<scene::CMeshBuffer*>("RenderMesh", mesh.get());
    system->setParameter("RenderMaterial", material);
    system->setParameter("OutIndexBuffer", indices);
    system->init();
    add(v3(10, 0, 0), 5.0f).Velocity = v3(4, 0, 0);
    add(v3(0, 0, 0), 5.0f).Velocity = v3(0, 0, 2);
    PRenderData* data = draw();
    EXPECT_EQ(data->DrawRange.VertexEnd, 6u);
    EXPECT_EQ(data->DrawRange.IndexCount, 6u);
    // The template vertex (0, 0, 1) turns to (1, 0, 0) and moves to the particle at x = 10. If the
    // size of 5 counted, it would land at 15.
    expectNear(position(0), v3(11, 0, 0), "+Z onto +X, size ignored");
    // Vertex 3 is the first vertex of the second copy, since the template has three.
    expectNear(position(3), v3(0, 0, 1), "along +Z: unturned");
}

// The older kind's mesh-style node asks for vertex memory of Position, TexCoord0 and Normal only,
// while its cube and sphere templates also carry Color0 (a wider vertex): each copied vertex still
// starts from its own template vertex.
TEST_F(RenderDataTest, MeshStyleCopiesEachTemplateVertexIntoANarrowerLayout)
{
    intrusive_ptr<scene::CMesh> cube = scene::createCubeMesh(0x60003u, driver.get(), 1.0f);
    ASSERT_TRUE(cube);
    intrusive_ptr<scene::CMeshBuffer> mesh = cube->getMeshBuffer(0);
    const video::CVertexStreams& source = *mesh->getVertexStreams();
    const std::uint32_t vertices = source.getVertexCount();
    intrusive_ptr<video::IBuffer> indices;
    growQuadIndexBuffer(driver.get(), indices, 64);
    std::unique_ptr<IParticleSystem<SParticle>> older(createSParticleSystem(false));
    older->setParameter<std::uint32_t>("MaxParticles", 0);
    older->setParameter<scene::CMeshBuffer*>("RenderMesh", mesh.get());
    older->setParameter("RenderMaterial", material);
    older->setParameter("OutIndexBuffer", indices);
    older->init();
    SParticle p;
    p.Position = v3(10, 0, 0);
    // Motion along +Z leaves the template unturned, so the expected result is a plain shift.
    p.Velocity = v3(0, 0, 1);
    p.Life = 100;
    older->Particles.push_back(p);

    const intrusive_ptr<video::CVertexStreams> streams = older->getRenderVertexStreams();
    // Binds driver memory with the narrower layout to the system's own streams, taking the place
    // of `setRenderBuffer` in the other tests.
    ASSERT_EQ(driver->getProcessBuffer(video::EPBT_SCRATCH, 0, vertices, 0x20003u, streams, nullptr, true),
              video::EDAR_SUCCESS);
    PRenderData* data = older->getRenderData(0);
    ASSERT_EQ(data->DrawRange.VertexEnd, vertices);
    const video::SVertexStream* in = source.getStream(video::EVA_POSITION);
    const video::SVertexStream* out = streams->getStream(video::EVA_POSITION);
    const auto* inBytes = static_cast<const std::uint8_t*>(in->Buffer->getData());
    const auto* outBytes = static_cast<const std::uint8_t*>(out->Buffer->getData());
    // Goes through the whole cube, because a copy that stepped through the template with the wrong
    // stride would still get vertex 0 right and drift from vertex 1 on.
    for (std::uint32_t k = 0; k < vertices; ++k)
    {
        v3 t, baked;
        std::memcpy(&t, inBytes + in->Offset + k * in->Stride, 12);
        std::memcpy(&baked, outBytes + out->Offset + k * out->Stride, 12);
        expectNear(baked, t + v3(10, 0, 0), "template vertex moved to the particle");
    }
    driver->releaseProcessBuffer(video::EPBT_SCRATCH, streams, 0, 0x20003u, nullptr);
}

TEST_F(RenderDataTest, MeshStyleDrawsWhatSixteenBitIndicesNumber)
{
    intrusive_ptr<video::IBuffer> vertexData;
    intrusive_ptr<scene::CMeshBuffer> mesh = templateMesh(driver.get(), 40000, vertexData);
    intrusive_ptr<video::IBuffer> indices;
    growQuadIndexBuffer(driver.get(), indices, 64);
    system.reset(createVNPSParticleSystem(false));
    system->setParameter<std::int32_t>("MaxParticles", 0);
    system->setParameter<scene::CMeshBuffer*>("RenderMesh", mesh.get());
    system->setParameter("RenderMaterial", material);
    system->setParameter("OutIndexBuffer", indices);
    system->init();
    add(v3(0, 0, 0));
    add(v3(1, 0, 0));
    // Room for three copies of 12 bytes per vertex, so the limit under test is the index range and
    // not the memory. Two copies would need 80000 vertex numbers, more than the 65536 available.
    std::vector<std::uint8_t> big(3u * 40000u * 12u);
    system->setRenderBuffer(big.data(), static_cast<unsigned>(big.size()));
    PRenderData* data = system->getRenderData(0);
    EXPECT_EQ(data->DrawRange.VertexEnd, 40000u) << "65536 / 40000 = 1 copy";
}

// A system started without its mesh and material must still answer: it asks for no memory, has no
// streams, and returns render data that describes an empty draw, not a null pointer.
TEST_F(RenderDataTest, NoTemplateOrMaterialLeavesTheModelUnshaped)
{
    system.reset(createVNPSParticleSystem(true));
    system->init();
    EXPECT_EQ(system->getRenderBufferSizeNeeded(), 0u);
    EXPECT_FALSE(system->getRenderVertexStreams());
    PRenderData* data = system->getRenderData(0);
    EXPECT_EQ(data->DrawRange.IndexCount, 0u);
    EXPECT_EQ(data->DrawRange.IndexType, video::EIT_NONE);
}

} // namespace
} // namespace ps
} // namespace vitrel
