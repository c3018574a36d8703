/*
 * Checks how components are made by kind id and how listeners are collected by kind. The factory
 * is reached through static calls, so a registered maker outlives the test's locals; the first
 * test therefore takes its maker out again at the end. The second test offers one array both
 * acceptable and refused listeners, then sends an event and reads the order of delivery from a
 * shared log.
 */
#include "ObjectFakes.h"

#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CComponentBase.h"

#include <gtest/gtest.h>

using namespace fakes;

namespace
{

IComponent* MakeHealth(CGameObject* owner)
{
    return new FakeComponent(owner, 17);
}

TEST(ComponentFactoryTest, MakesOnlyRegisteredKindsWithTheirTemplateRecord)
{
    CGameObject owner(1);
    CComponentBase record;
    for (int id : {-1, 0, 1, 2, 17, 76, 77, 127, 128})
        EXPECT_EQ(CComponentFactory::CreateComponent(id, &owner, &record), nullptr) << id;

    // Ids that never name a component kind cannot get one.
    for (int id : {-1, 0, 1, 2, 22, 76, 128})
        EXPECT_FALSE(CComponentFactory::RegisterMaker(id, &MakeHealth)) << id;

    ASSERT_TRUE(CComponentFactory::RegisterMaker(17, &MakeHealth));
    // The maker receives only the owner, so CreateComponent itself has to attach the record that
    // GetTemplate returns. The caller owns the result.
    IComponent* component = CComponentFactory::CreateComponent(17, &owner, &record);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetType(), 17);
    EXPECT_EQ(component->GetOwner(), &owner);
    EXPECT_EQ(component->GetTemplate(), &record);
    delete component;
    // A null maker empties the slot and still counts as success.
    EXPECT_TRUE(CComponentFactory::RegisterMaker(17, nullptr));
    EXPECT_EQ(CComponentFactory::CreateComponent(17, &owner, &record), nullptr);
}

class KindListener : public IComponentEventListener
{
public:
    explicit KindListener(int kind, std::vector<int>* log = nullptr) : m_kind(kind), m_log(log) {}
    int GetType() const override { return m_kind; }
    void OnEvent(int eventId, const void* data) override
    {
        // Kind 45 with event 2 logs 4502, and kind 0 logs plain 2.
        if (m_log != nullptr)
            m_log->push_back(m_kind * 100 + eventId);
    }
    int m_kind;
    std::vector<int>* m_log;
};

TEST(ComponentListenerArrayTest, OneListenerPerKindAtMostEightInRegistrationOrder)
{
    std::vector<int> log;
    CComponentListenerArray array;
    array.SendEvent(1, nullptr); // empty: nothing

    KindListener soldier(45, &log);
    KindListener otherSoldier(45, &log);
    KindListener outOfRange(128, &log);
    KindListener noKind(-1, &log);
    array.AddComponent(&soldier);
    array.AddComponent(&otherSoldier);
    array.AddComponent(&outOfRange);
    array.AddComponent(&noKind);
    EXPECT_EQ(array.GetCount(), 1);

    // The vector is filled before any address is taken, because growth would move the elements and
    // leave dangling pointers in the array.
    std::vector<KindListener> more;
    for (int kind : {127, 0, 48, 3, 4, 5, 6, 7})
        more.emplace_back(kind, &log);
    for (KindListener& listener : more)
        array.AddComponent(&listener);
    EXPECT_EQ(array.GetCount(), 8);
    EXPECT_EQ(array.GetListener(7)->GetType(), 6) << "the ninth and later are ignored";

    array.SendEvent(2, nullptr);
    EXPECT_EQ(log, (std::vector<int>{4502, 12702, 2, 4802, 302, 402, 502, 602}));
}

} // namespace
