// The jump list of an animated object: which list it keeps (its own or the library's) and how a
// damaged record is refused.

#include "engine/io/CMemoryStream.h"
#include "game/actors/ActorComponents.h"
#include "game/actors/JumpComponent.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentJump.h"
#include "game/objects/CGameObject.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/lvc/TriggerRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using testsupport::GolBytes;
using vitrel::test::LogCapture;

// The stream is a local of this helper and is gone when it returns, so the jump list checked
// afterwards must have been built completely inside Load.
void LoadFrom(CJumpComponent& jump, const GolBytes& bytes)
{
    CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
    jump.Load(&stream);
}

TEST(JumpComponentTest, KeepsItsOwnListOrTheLibrarysAndStaysIdle)
{
    // The component types are registered here, before the factory is asked for one, so the test
    // does not depend on another test having run first.
    ACTORS_RegisterComponents();
    CGameObject object(1);
    CComponentJump library;
    library.m_jumps.resize(1);
    library.m_jumps[0].m_animation = "library_jump";
    std::unique_ptr<IComponent> made(
        CComponentFactory::CreateComponent(CJumpComponent::kType, &object, &library));
    auto* jump = dynamic_cast<CJumpComponent*>(made.get());
    ASSERT_NE(jump, nullptr);

    // A null stream means there is no record for this object. The check compares addresses, so a
    // copy of the library's list with equal contents would fail it.
    jump->Load(nullptr);
    EXPECT_EQ(jump->GetJumpTemplate(), &library);

    LoadFrom(*jump, lvc::JumpRecordBytes({{"jump_over", 35.0f, 1.25f}, {"jump_down", -10.0f, -1.0f}}));
    const CComponentJump* own = jump->GetJumpTemplate();
    // The two-jump record replaces the shared list with one of the component's own, leaving the
    // library object alone.
    ASSERT_NE(own, &library);
    ASSERT_EQ(own->m_jumps.size(), 2u);
    EXPECT_EQ(own->m_jumps[0].m_animation, "jump_over");
    EXPECT_EQ(own->m_jumps[0].m_trajectory, 35.0f);
    EXPECT_EQ(own->m_jumps[0].m_speed, 1.25f);
    EXPECT_EQ(own->m_jumps[1].m_animation, "jump_down");
    EXPECT_EQ(own->m_jumps[1].m_speed, -1.0f);

    jump->Init();
    jump->Update(100);
    EXPECT_EQ(jump->GetJumpState(), 0);
    EXPECT_EQ(jump->GetJumpTemplate(), own) << "nothing starts a jump or changes the list";

    // Back to the library's list: the own copy is freed (ASan sees a leak or a double free).
    jump->Load(nullptr);
    EXPECT_EQ(jump->GetJumpTemplate(), &library);
}

TEST(JumpComponentTest, ADamagedRecordKeepsTheListHeldBefore)
{
    CGameObject object(1);
    CJumpComponent jump(&object);
    LoadFrom(jump, lvc::JumpRecordBytes({{"jump_over", 35.0f, 1.0f}}));
    const CComponentJump* before = jump.GetJumpTemplate();
    ASSERT_NE(before, nullptr);

    struct Case
    {
        const char* what;
        GolBytes bytes;
    };
    GolBytes cut = lvc::JumpRecordBytes({{"jump_a", 1.0f, 1.0f}});
    GolBytes truncated;
    // Copies all but the last three bytes, which leaves one byte of the closing four-byte float.
    // Writing i + 3 < Size() instead of i < Size() - 3 keeps the unsigned arithmetic from wrapping
    // on a very short record.
    for (std::size_t i = 0; i + 3 < cut.Size(); ++i)
        truncated.Byte(cut.Data()[i]);
    // The first record announces 1000000 jumps but carries the bytes of one. The second has a
    // correct count and ends inside its last value.
    const Case cases[] = {
        {"count beyond the bytes left", lvc::JumpRecordBytes({{"jump_a", 1.0f, 1.0f}}, 1000000)},
        {"last float cut", truncated},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so a message logged for the first record cannot satisfy
        // the check for the second.
        LogCapture log;
        LoadFrom(jump, c.bytes);
        EXPECT_FALSE(log.entries.empty()) << c.what;
        EXPECT_EQ(jump.GetJumpTemplate(), before) << c.what;
    }
}

} // namespace
