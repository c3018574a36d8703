/*
 * Stub models are combined with the real emitter and force models into one particle system, and
 * the tests check how that system drives them. The stubs inherit one shared context virtually, so
 * the particle array, the time step and the parameter table are common to all of them. Their init
 * and apply hooks append a name to a global call log, which tests clear and then compare after
 * init() or update(). Where a test needs parameters or lifetimes for a run, it sets them before
 * init(). update() takes an absolute time, and the system derives the step length from the
 * previous one.
 */
#include "engine/ps/PEmitterModel.h"
#include "engine/ps/PForcesModel.h"
#include "engine/ps/PSManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vitrel
{
namespace ps
{
namespace
{

/// A particle kind of the tests: the fields the framework reads plus an id.
struct TParticle
{
    core::vector3d<float> Position;
    float Age = 0;
    float Life = 0;
    int Id = 0;
};

using Context = IParticleContext<TParticle>;
using It = Context::iterator;

// Shared by all tests in the process, so it must be emptied before a stretch of calls is compared;
// otherwise entries of an earlier phase or test would be counted too.
std::vector<std::string> g_calls;

/// Births `BirthsPerStep` particles each step with ids counting up, lifetimes from `Lives`.
struct TGeneration : virtual Context
{
    TGeneration() { registerPParameter(BirthsPerStep, "BirthsPerStep"); }
    void initGenerationModel() override
    {
        g_calls.push_back("initGeneration");
        // Swapping with an empty temporary drops the particles and also releases their storage,
        // which clear() would keep. NextId is left alone, so ids go on counting after a restart.
        ParticleArray().swap(Particles);
    }
    It generateParticles() override
    {
        g_calls.push_back("generate");
        // Remembers the old size rather than an iterator, because push_back may reallocate and
        // invalidate iterators.
        const std::size_t count = Particles.size();
        for (int i = 0; i < BirthsPerStep; ++i)
        {
            TParticle p;
            p.Id = NextId++;
            Particles.push_back(p);
        }
        // The result marks the first newborn: with 3 old particles and 2 births it points at index
        // 3. With no births it equals end(), an empty range.
        return Particles.begin() + static_cast<std::ptrdiff_t>(count);
    }
    // Neither counter has an initialiser here; both rely on the system being created
    // value-initialised, which the start order test checks through NextId.
    int BirthsPerStep;
    int NextId;
};

struct TSize : virtual Context
{
    // Registers the same name as TColor on purpose, so that a write shows which of the two
    // registrations is in effect.
    TSize() { registerPParameter(Size, "Shared"); }
    void initPSizeModel() override { g_calls.push_back("initSizeModel"); }
    void initPSize(It, It) override { g_calls.push_back("initSize"); }
    void applyPSize(It, It) override { g_calls.push_back("applySize"); }
    float Size;
};

struct TColor : virtual Context
{
    TColor() { registerPParameter(Other, "Shared"); }
    bool hasColorAnimationTrack() override { return false; }
    void initPColorModel() override { g_calls.push_back("initColorModel"); }
    void initPColor(It, It) override { g_calls.push_back("initColor"); }
    void applyPColor(It first, It last) override
    {
        g_calls.push_back("applyColor");
        // Keeps a copy of the range as the colour step received it, so a test can still inspect it
        // after the array has changed.
        Seen.assign(first, last);
    }
    float Other;
    std::vector<TParticle> Seen;
};

struct TMotion : virtual Context
{
    void initPMotionModel() override { g_calls.push_back("initMotionModel"); }
    void initPMotion(It, It) override { g_calls.push_back("initMotion"); }
    void applyPMotion(It, It) override { g_calls.push_back("applyMotion"); }
};

struct TSpin : virtual Context
{
    void initPSpinModel() override { g_calls.push_back("initSpinModel"); }
    void initPSpin(It, It) override { g_calls.push_back("initSpin"); }
    void applyPSpin(It, It) override { g_calls.push_back("applySpin"); }
};

/// Gives newborns the lifetimes in `Lives` in turn and ages everyone.
struct TLife : virtual Context
{
    void initPLifeModel() override { g_calls.push_back("initLifeModel"); }
    void initPLife(It first, It last) override
    {
        // Lifetimes are picked by id, not by position in the range, and wrap around: with five
        // entries, id 6 takes Lives[1]. An empty list gives everyone 1.0.
        g_calls.push_back("initLife");
        for (It p = first; p != last; ++p)
            p->Life = Lives.empty() ? 1.0f : Lives[static_cast<std::size_t>(p->Id) % Lives.size()];
    }
    void applyPLife(It first, It last) override
    {
        // Adds the shared context's step to the whole range it is given, newborns included, which
        // is why a particle already has an age after its first update.
        g_calls.push_back("applyLife");
        for (It p = first; p != last; ++p)
            p->Age += TimeStep;
    }
    std::vector<float> Lives;
};

struct TRender : virtual Context
{
    PRenderData* getRenderData(int) override { return nullptr; }
    boost::intrusive_ptr<video::CVertexStreams> getRenderVertexStreams() override { return nullptr; }
    std::uint32_t getRenderBufferSizeNeeded() const override { return 0; }
    void setRenderBuffer(void*, unsigned) override {}
    void initPRenderDataModel() override { g_calls.push_back("initRenderModel"); }
    void initPRenderData(It, It) override { g_calls.push_back("initRender"); }
    void applyPRenderData(It, It) override { g_calls.push_back("applyRender"); }
};

/// Appends its name to the call log when applied.
struct TForce : PForce<TParticle>
{
    // The counter is optional: forces built without one, such as the lookup keys on the stack,
    // leave the deletion count untouched when they are destroyed.
    TForce(const void* id, int priority, std::string name, int* deaths = nullptr)
        : PForce<TParticle>(id, priority), Name(std::move(name)), Deaths(deaths)
    {
    }
    ~TForce() override
    {
        if (Deaths)
            ++*Deaths;
    }
    void apply(It, It, Context&) override { g_calls.push_back(Name); }
    std::string Name;
    int* Deaths;
};

// Owns one freshly composed system per test. The order of the template arguments is the order in
// which the models' constructors and registrations run.
struct Composed
{
    Composed()
        : system(PSManager::getInstance()
                     .createParticleSystem<TParticle, TGeneration, TSize, TColor, PEmitterModel<TParticle>,
                                           TMotion, PForcesModel<TParticle>, TSpin, TLife, TRender>())
    {
        // Runs after the system has been built, so the log holds only what the test itself
        // triggers.
        g_calls.clear();
    }
    template <class M>
    M& model()
    {
        // Casts across from the system interface to one of its models. M has to be part of the
        // composition above, since the pointer is dereferenced without a check.
        return *dynamic_cast<M*>(system.get());
    }
    std::unique_ptr<IParticleSystem<TParticle>> system;
};

// Pins exact 32-bit results, so a change to the shifts, the constant or the sign handling of a
// byte fails here. The two-letter case shows the running hash being fed back.
TEST(CompositionTest, HashStringWorkedByHand)
{
    // "a": 0 XOR (97 + 0x9E3779B9 + 0 + 0) = 0x9E377A1A.
    EXPECT_EQ(Context::hashString("a"), 0x9E377A1Au);
    // "ab": h = 0x9E377A1A; h << 6 = 0x8DDE8680 (wrapped), h >> 2 = 0x278DDE86;
    // 98 + 0x9E3779B9 + 0x8DDE8680 + 0x278DDE86 = 0x53A3DF21 (wrapped); XOR h = 0xCD94A53B.
    EXPECT_EQ(Context::hashString("ab"), 0xCD94A53Bu);
    // A byte above 127 counts as negative: 0xFFFFFFE9 + 0x9E3779B9 = 0x9E3779A2 (wrapped).
    EXPECT_EQ(Context::hashString("\xE9"), 0x9E3779A2u);
    EXPECT_EQ(Context::hashString(""), 0u);
}

TEST(CompositionTest, OneContextStartOrderAndStepOrder)
{
    Composed c;
    // Every model sees the same context: a parameter registered by one is written through another.
    c.system->setParameter<int>("BirthsPerStep", 2);
    EXPECT_EQ(c.model<TGeneration>().BirthsPerStep, 2);
    EXPECT_EQ(c.model<TGeneration>().NextId, 0) << "value-initialised";

    // The emitter and force models take part in the start as well but write nothing to the log, so
    // they do not appear in the expected list.
    c.system->init();
    const std::vector<std::string> start = {"initGeneration",  "initSizeModel", "initColorModel",
                                            "initMotionModel", "initSpinModel", "initLifeModel",
                                            "initRenderModel"};
    EXPECT_EQ(g_calls, start);

    g_calls.clear();
    c.system->update(0.5f);
    // Two phases: the newborns are initialised first, then the apply hooks run over the particles.
    // Life leads both, and colour precedes size here although size was started first.
    const std::vector<std::string> step = {
        "generate",  "initLife",   "initColor", "initSize",    "initMotion", "initSpin",   "initRender",
        "applyLife", "applyColor", "applySize", "applyMotion", "applySpin",  "applyRender"};
    EXPECT_EQ(g_calls, step);
    EXPECT_EQ(c.system->TimeStep, 0.5f) << "the first step after a start spans the whole time";
    ASSERT_EQ(c.system->Particles.size(), 2u);
    EXPECT_EQ(c.system->Particles[0].Age, 0.5f) << "born and aged in the same step";
}

TEST(CompositionTest, FirstRegistrationWinsAndUnknownNamesAreSkipped)
{
    Composed c;
    c.system->setParameter<float>("Shared", 3.0f);
    EXPECT_EQ(c.model<TSize>().Size, 3.0f);
    EXPECT_EQ(c.model<TColor>().Other, 0.0f);
    c.system->setParameter<float>("Nothing", 1.0f);
    // Writing to an unregistered name must not create an entry, so the lookup afterwards still
    // gives null.
    EXPECT_EQ(c.system->getParameter<float>("Nothing"), nullptr);
    // A write of another type than the one registered is refused.
    c.system->setParameter<int>("Shared", 7);
    EXPECT_EQ(c.model<TSize>().Size, 3.0f);
    // No stub registers this name; it has to come from the framework's own part of the
    // composition.
    EXPECT_NE(c.system->getParameter<void const*>("AnimationDatabase"), nullptr);
}

TEST(CompositionTest, DeadParticlesAreSwappedOutBeforeColour)
{
    Composed c;
    // Set before the first update because lifetimes are read at birth. Quarters are exact in
    // binary, so an age of 0.25 equals a lifetime of 0.25 without rounding.
    c.model<TLife>().Lives = {1.0f, 0.25f, 1.0f, 0.5f, 0.25f};
    c.system->setParameter<int>("BirthsPerStep", 5);
    c.system->init();
    c.system->update(0.25f);
    // Ids 1 and 4 reach exactly their lifetime: dead. 1 swaps with the last live one (3), 4 goes.
    std::vector<int> ids;
    for (const TParticle& p : c.model<TColor>().Seen)
        ids.push_back(p.Id);
    // Traced: {0,1,2,3,4} loses 4 from the end, then 3 fills the slot of 1, leaving {0,3,2}.
    // Removal therefore does not preserve order.
    EXPECT_EQ(ids, (std::vector<int>{0, 3, 2}));
}

TEST(CompositionTest, NegativeAgeIsDeadAndTimeBackwardsRestarts)
{
    Composed c;
    c.system->setParameter<int>("BirthsPerStep", 1);
    c.system->init();
    c.system->update(0.5f);
    // The same time again gives a step of zero, yet the birth hook still runs and adds a second
    // particle.
    c.system->update(0.5f);
    EXPECT_EQ(c.system->TimeStep, 0.0f);
    EXPECT_EQ(c.system->Particles.size(), 2u);
    c.system->Particles[0].Age = -1.0f;
    // Moves the generator off its current state, so the check below can only pass if the restart
    // seeds it again.
    c.system->Random.Randf();
    g_calls.clear();
    c.system->update(0.25f);
    EXPECT_EQ(g_calls.front(), "initGeneration") << "the clock went backwards: restart";
    // Re-seeded: the one newborn's three box draws leave the third state from 123456789.
    EXPECT_EQ(c.system->Random.State, 1523151587);
    ASSERT_EQ(c.system->Particles.size(), 1u) << "the array was emptied by the restart";
    // After the restart the step is counted from zero again, not from the old time of 0.5, which
    // would give -0.25.
    EXPECT_EQ(c.system->TimeStep, 0.25f);
}

TEST(CompositionTest, ForcesRunByPriorityAndRemoveByIdentity)
{
    Composed c;
    int deaths = 0;
    int deflectorId = 0, gravityId = 0;
    // Added in reverse of the expected order: the lower priority value runs first, whatever the
    // order of insertion. The system takes ownership of both forces.
    c.system->addPForce(new TForce(&deflectorId, 1, "deflector", &deaths));
    c.system->addPForce(new TForce(&gravityId, 0, "gravity", &deaths));
    c.system->init();
    g_calls.clear();
    c.system->update(0.1f);
    std::vector<std::string> forces;
    for (const std::string& call : g_calls)
        if (call == "gravity" || call == "deflector")
            forces.push_back(call);
    EXPECT_EQ(forces, (std::vector<std::string>{"gravity", "deflector"}));

    // The key is only compared: the held force with its identity goes.
    TForce key(&deflectorId, 5, "key");
    // The key has priority 5 and the held force 1, so a match shows that priority plays no part in
    // the comparison.
    c.system->removePForce(&key);
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(c.model<PForcesModel<TParticle>>().Forces.size(), 1u);
    EXPECT_EQ(c.model<PForcesModel<TParticle>>().Forces[0]->Priority, 0);
    // Same priority as the remaining force but another identity, so nothing may be removed.
    TForce stranger(&key, 0, "stranger");
    c.system->removePForce(&stranger);
    c.system->removePForce(1);
    c.system->removePForce(-1);
    EXPECT_EQ(deaths, 1) << "no match and indices outside the list do nothing";
    c.system->removePForce(0);
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(c.model<PForcesModel<TParticle>>().Forces.empty());

    c.system->addPForce(new TForce(&gravityId, 0, "gravity", &deaths));
    // Destroys the system while the counter is still in scope, so the deletion can be observed.
    c.system.reset();
    EXPECT_EQ(deaths, 3) << "the system deletes the forces it holds";
}

TEST(CompositionTest, LockAxisNormalisesAndHalves)
{
    Composed c;
    c.system->lockAxis(0, core::vector3d<float>(0, 4, 0));
    EXPECT_TRUE(c.system->AxisLocked[0]);
    // (0,4,0) has length 4, becomes (0,1,0) and is then halved.
    EXPECT_EQ(c.system->Axis[0], core::vector3d<float>(0, 0.5f, 0));
    // A zero axis has no direction: it stays zero instead of turning into NaN, and still counts as
    // locked.
    c.system->lockAxis(1, core::vector3d<float>(0, 0, 0));
    EXPECT_TRUE(c.system->AxisLocked[1]);
    EXPECT_EQ(c.system->Axis[1], core::vector3d<float>(0, 0, 0));
}

TEST(CompositionTest, EmitterDomainsByTypeAndAPointForOthers)
{
    struct SCase
    {
        int type;
        int domain;
    };
    // The last two types match no known emitter shape and must fall back to a point.
    for (const SCase& k :
         {SCase{0, PDomain::EDT_BOX}, SCase{1, PDomain::EDT_SPHERE}, SCase{2, PDomain::EDT_CYLINDER},
          SCase{7, PDomain::EDT_POINT}, SCase{-1, PDomain::EDT_POINT}})
    {
        Composed c;
        c.system->setParameter<std::int32_t>("EmitterType", k.type);
        c.system->setParameter<float>("Width", 4.0f);
        c.system->setParameter<float>("Height", 2.0f);
        c.system->setParameter<float>("RadiusLength", 6.0f);
        c.system->setParameter<int>("BirthsPerStep", 3);
        core::CMatrix4<float> world;
        world.setTranslation(core::vector3d<float>(5, 0, 0));
        c.system->setWorldMatrixPtr(&world);
        c.system->init();
        ASSERT_NE(c.model<PEmitterModel<TParticle>>().Domain, nullptr);
        EXPECT_EQ(c.model<PEmitterModel<TParticle>>().Domain->getType(), k.domain) << k.type;
        c.system->update(0.1f);
        // A second step shows that the emitter offset is not added again to older particles: x
        // stays 5 rather than becoming 10.
        c.system->update(0.2f);
        for (const TParticle& p : c.system->Particles)
        {
            if (k.domain == PDomain::EDT_POINT)
            {
                EXPECT_EQ(p.Position, core::vector3d<float>(5, 0, 0)) << "placed at the emitter, every step";
            }
            else if (k.domain == PDomain::EDT_BOX)
            {
                // Width 4 reaches 2 to either side of the emitter at x = 5, so x lies in 3 to 7.
                EXPECT_LE(std::fabs(p.Position.X - 5), 2.0f);
            }
        }
    }
}

} // namespace
} // namespace ps
} // namespace vitrel
