// One frame of gunfire: the travel steps of 50 bullets queued on the global event manager and
// delivered to 30 targetable actors of 6 capsule bodies each, which test every step against every
// body, beside a plain loop of the same 9,000 capsule tests. The shots pass the actors closely
// without hitting, so that every body is tested and no bullet leaves the frame early.

#include "bench/BaselineRatio.h"
#include "engine/io/CMemoryStream.h"
#include "game/combat/CBulletComponent.h"
#include "game/combat/CCollisionBody.h"
#include "game/combat/CTargetableComponent.h"
#include "game/level/CZone.h"
#include "game/level/Capsule.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/IObjectPool.h"
#include "tools/gol/TargetableRecordWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

constexpr int kBullets = 50;
constexpr int kActors = 30;

/// Living hit points that ignore the hits (none lands).
class Alive : public IComponent, public IDamageReceiver, public IHealthListeners
{
public:
    using IComponent::IComponent;
    int GetType() const override { return 17; }
    void Update(int) override {}
    void ReceiveDamage(CDamage&) override {}
    bool IsDead() const override { return false; }
    CComponentListenerArray& GetDeathListeners() override { return death; }
    CComponentListenerArray& GetHurtListeners() override { return hurt; }
    float GetHealth() const override { return 100.0f; }
    void SetHealth(float) override {}
    float GetMaxHealth() const override { return 100.0f; }
    CComponentListenerArray death;
    CComponentListenerArray hurt;
};

/// Keeps handed-out objects valid: nothing is handed back during the frame.
class Pool : public IObjectPool
{
public:
    void FreeElement(CGameObject* object) override { object->Invalidate(); }
};

/// Six capsules standing like a body: legs, hips, torso, arms, neck and head.
testsupport::TargetableRecord BodyRecord()
{
    testsupport::TargetableRecord record;
    const float bodies[6][5] = {// length, radius, offset x, y, z
                                {80, 12, -12, 0, 40},  {80, 12, 12, 0, 40},  {50, 25, 0, 0, 110},
                                {60, 10, -35, 0, 115}, {60, 10, 35, 0, 115}, {20, 14, 0, 0, 165}};
    for (const auto& b : bodies)
    {
        testsupport::TargetableBodyRecord body;
        body.length = b[0];
        body.radius = b[1];
        body.offset[0] = b[2];
        body.offset[1] = b[3];
        body.offset[2] = b[4];
        record.bodies.push_back(body);
    }
    return record;
}

/// Thirty actors in a row along X, 200 apart, a shooter in an active zone and fifty bullets whose
/// steps run along Y beside the actors, 60 to 110 units away from a body.
struct Frame
{
    Frame()
    {
        events = std::make_unique<GlobalEventManager>();
        shooter.SetZone(&zone);
        zone.RegisterActive();
        const testsupport::GolBytes bytes = BodyRecord().Write();
        for (int i = 0; i < kActors; ++i)
        {
            auto actor = std::make_unique<CGameObject>(200);
            actor->SetPosition(vector3df(200.0f * static_cast<float>(i), 0, 0));
            actor->AddComponent(new Alive(actor.get()));
            auto* targetable = new CTargetableComponent(actor.get());
            actor->AddComponent(targetable);
            CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
            targetable->Load(&stream);
            targetable->Init();
            targetable->Update(33);
            actor->UpdateEvents(0);
            targetables.push_back(targetable);
            actors.push_back(std::move(actor));
        }
        for (int i = 0; i < kBullets; ++i)
        {
            auto bullet = std::make_unique<CGameObject>(7000);
            bullet->AddComponent(new CBulletComponent(bullet.get()));
            bullet->SetPool(&pool);
            bullet->Validate();
            EvBulletTravel step;
            // Above the heads of actor pairs, from behind the row to in front of it.
            const float x = 200.0f * static_cast<float>(i % kActors) + 100.0f;
            const float z = 250.0f + static_cast<float>(i % 5) * 10.0f;
            step.m_from = vector3df(x, -300, z);
            step.m_to = vector3df(x, 30, z);
            step.m_damage = 10.0f;
            step.m_damageType = 15;
            step.m_shooter = &shooter;
            step.m_bullet = bullet.get();
            steps.push_back(step);
            bullets.push_back(std::move(bullet));
        }
        events->UpdateEvents(0);
        for (const CTargetableComponent* targetable : targetables)
            for (const CCollisionBody* body : targetable->GetBodies())
                if (const auto* capsule = dynamic_cast<const CCollisionBodyCapsule*>(body))
                    capsules.push_back(capsule->GetCapsule());
    }
    ~Frame()
    {
        bullets.clear();
        actors.clear();
        shooter.SetZone(nullptr);
    }

    /// The frame through the components: every bullet queues its step, then one flush.
    void Deliver()
    {
        for (const EvBulletTravel& step : steps)
            events->raiseSync(step);
        events->UpdateEvents(0);
    }

    /// The same capsule tests in a plain loop; the number of hits, which is 0.
    int PlainLoop() const
    {
        int hits = 0;
        for (const EvBulletTravel& step : steps)
        {
            const Capsule shot(step.m_from, step.m_to, step.m_radius);
            for (const Capsule& body : capsules)
            {
                vector3df axisPoint;
                vector3df contact;
                hits += shot.TestCapsuleIntersection(body, axisPoint, contact) ? 1 : 0;
            }
        }
        return hits;
    }

    std::unique_ptr<GlobalEventManager> events;
    CZone zone;
    CGameObject shooter{201};
    Pool pool;
    std::vector<std::unique_ptr<CGameObject>> actors;
    std::vector<CTargetableComponent*> targetables;
    std::vector<std::unique_ptr<CGameObject>> bullets;
    std::vector<EvBulletTravel> steps;
    std::vector<Capsule> capsules;
};

void BM_TravelEventsOfOneFrame(benchmark::State& state)
{
    Frame frame;
    if (frame.capsules.size() != static_cast<std::size_t>(kActors * 6) || frame.PlainLoop() != 0)
    {
        state.SkipWithError("the actors' bodies are not the expected capsules, or a shot hits");
        return;
    }
    for (auto _ : state)
        frame.Deliver();
    bool allValid = true;
    for (const auto& bullet : frame.bullets)
        allValid = allValid && bullet->IsValid();
    if (!allValid)
    {
        state.SkipWithError("a bullet hit an actor");
        return;
    }
    bench::setBaselineRatio(
        state, "vs_plain_capsule_loop", [&] { frame.Deliver(); },
        [&] { benchmark::DoNotOptimize(frame.PlainLoop()); });
}
BENCHMARK(BM_TravelEventsOfOneFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainCapsuleLoop(benchmark::State& state)
{
    Frame frame;
    for (auto _ : state)
        benchmark::DoNotOptimize(frame.PlainLoop());
}
BENCHMARK(BM_PlainCapsuleLoop)->Unit(benchmark::kMicrosecond);

} // namespace
