// The run-script component over object records written with the template-library writer: the
// source runs when the object is made, the death handler is bound on initialisation and started by
// the health component's death report, re-initialising keeps one registration and gives the
// replaced reference back once no thread runs it; damaged records, precompiled chunks and scripts
// that fail half-way.

#include "ScriptFixture.h"

#include "engine/io/CMemoryStream.h"
#include "game/actors/ActorComponents.h"
#include "game/actors/HealthComponent.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CComponentRunScript.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObjectManager.h"
#include "game/script/CRunScriptComponent.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/gol/GolWriter.h"
#include "tools/gol/HealthRecordWriter.h"
#include "tools/lvc/LvcWriter.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <memory>
#include <string>

using namespace scripttest;
using testsupport::GolBytes;
using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;
using vitrel::test::LogCapture;

namespace
{

/// Per-instance records: the object's base record, then the script.
constexpr int kWithHealth = 900;
/// The same without a health component.
constexpr int kWithoutHealth = 901;
/// The script comes from the library record (a fixed component).
constexpr int kLibraryScript = 902;
const char kLibrarySource[] = "libraryRan = (libraryRan or 0) + 1";

GolComponent Component(std::int16_t type, bool fixed, GolBytes record = GolBytes())
{
    GolComponent component;
    component.type = type;
    component.fixed = fixed;
    component.record = std::move(record);
    return component;
}

std::vector<std::uint8_t> Library()
{
    GolLibraryWriter writer;
    GolBytes emptyScript;
    emptyScript.Str("");
    GolBytes librarySource;
    librarySource.Str(kLibrarySource);
    writer.Add({kWithHealth,
                "scripted",
                {},
                {Component(0, false, lvc::HeadBytes(lvc::HeadWithId(0))),
                 Component(17, true, testsupport::HealthRecord(100.0f)), Component(20, false, emptyScript)}});
    writer.Add(
        {kWithoutHealth,
         "scripted prop",
         {},
         {Component(0, false, lvc::HeadBytes(lvc::HeadWithId(0))), Component(20, false, emptyScript)}});
    writer.Add(
        {kLibraryScript,
         "library script",
         {},
         {Component(0, false, lvc::HeadBytes(lvc::HeadWithId(0))),
          Component(17, true, testsupport::HealthRecord(100.0f)), Component(20, true, librarySource)}});
    return writer.Write();
}

class RunScriptComponentTest : public ScriptTest
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ACTORS_RegisterComponents();
        SCRIPT_RegisterComponents();
        host->RegisterCFunction("Wait", &HostWait);
        m_libraryBytes = Library();
        CMemoryStream stream(m_libraryBytes.data(), static_cast<unsigned>(m_libraryBytes.size()), false);
        ASSERT_TRUE(m_objects.Load(&stream));
    }
    void TearDown() override
    {
        host.reset();
        m_made.clear();
    }

    /// An object of `templateId` with id `id` from a level record carrying `script` (the bytes of
    /// its run-script record; by default `source` as a string). Null when it could not be made.
    CGameObject* Make(int templateId, int id, const GolBytes& script)
    {
        GolBytes instance = lvc::HeadBytes(lvc::HeadWithId(id));
        instance.Append(script);
        CMemoryStream stream(instance.Data().data(), static_cast<unsigned>(instance.Size()), false);
        CGameObject* object = m_objects.CreateObject(templateId, &stream, nullptr);
        if (object != nullptr)
            m_made.emplace_back(object);
        return object;
    }
    CGameObject* Make(int templateId, int id, const std::string& source)
    {
        GolBytes script;
        script.Str(source);
        return Make(templateId, id, script);
    }

    static CRunScriptComponent* RunScript(CGameObject* object)
    {
        return dynamic_cast<CRunScriptComponent*>(object->GetComponent(CRunScriptComponent::kType));
    }
    static CComponentListenerArray& DeathListeners(CGameObject* object)
    {
        return static_cast<CHealthComponent*>(object->GetComponent(CHealthComponent::kType))
            ->GetDeathListeners();
    }
    static int Registrations(CGameObject* object)
    {
        const CComponentListenerArray& listeners = DeathListeners(object);
        int count = 0;
        for (int i = 0; i < listeners.GetCount(); ++i)
            count += listeners.GetListener(i) == RunScript(object) ? 1 : 0;
        return count;
    }
    static void Kill(CGameObject* object)
    {
        CDamage damage;
        damage.m_amount = 1000.0f;
        object->ReceiveDamage(damage);
    }

    std::vector<std::uint8_t> m_libraryBytes;
    CGameObjectManager m_objects{nullptr};
    std::vector<std::unique_ptr<CGameObject>> m_made;
};

TEST_F(RunScriptComponentTest, TheRecordsScriptRunsWhenMadeAndItsDeathHandlerRunsOnDeath)
{
    LogCapture log;
    CGameObject* object = Make(kWithHealth, 12,
                               "deaths = 0\n"
                               "function Obj12_OnDead() deaths = deaths + 1; Wait(100) end");
    ASSERT_NE(object, nullptr);
    for (const LogCapture::SEntry& entry : log.entries)
        EXPECT_EQ(entry.text.find("no component of kind"), std::string::npos) << entry.text;
    CRunScriptComponent* component = RunScript(object);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(Global("deaths"), 0) << "the chunk ran while the object was made";
    EXPECT_EQ(component->GetDeathHandlerRef(), -1) << "bound only on initialisation";

    object->Init(nullptr);
    EXPECT_GE(component->GetDeathHandlerRef(), 0);
    EXPECT_EQ(Registrations(object), 1);
    Kill(object);
    EXPECT_EQ(Global("deaths"), 1);
    EXPECT_EQ(BusyThreads(), 1) << "the handler waits in its thread";

    // A second report while the handler still runs does not start it again.
    component->OnEvent(CHealthComponent::kEventDeath, nullptr);
    EXPECT_EQ(Global("deaths"), 1);
    host->Update(100);
    EXPECT_EQ(BusyThreads(), 0);
    component->OnEvent(CHealthComponent::kEventDeath, nullptr);
    EXPECT_EQ(Global("deaths"), 2);
    component->OnEvent(CHealthComponent::kEventHurt, nullptr);
    EXPECT_EQ(Global("deaths"), 2) << "other events are ignored";
    EXPECT_EQ(Top(), 0);
}

// Lua hands out the most recently released reference number first, so a new reference shows
// whether the replaced one has been given back.
TEST_F(RunScriptComponentTest, ReinitialisingKeepsOneRegistrationAndGivesTheOldReferenceBackOnceIdle)
{
    CGameObject* object = Make(kWithHealth, 12, "function Obj12_OnDead() Wait(100) end");
    ASSERT_NE(object, nullptr);
    CRunScriptComponent* component = RunScript(object);
    object->Init(nullptr);
    const int first = component->GetDeathHandlerRef();
    ASSERT_GE(first, 0);
    Kill(object);
    ASSERT_EQ(BusyThreads(), 1);

    object->ReInit(nullptr);
    object->ReInit(nullptr);
    EXPECT_EQ(Registrations(object), 1);
    EXPECT_EQ(DeathListeners(object).GetCount(), 1);
    const int current = component->GetDeathHandlerRef();
    EXPECT_NE(current, first);
    int handedOut = 0;
    for (int i = 0; i < 3; ++i)
        handedOut += host->GetFuncRef("Obj12_OnDead") == first ? 1 : 0;
    EXPECT_EQ(handedOut, 0) << "the running handler's number stays taken";

    host->Update(100); // the handler ends
    handedOut = 0;
    for (int i = 0; i < 4; ++i)
        handedOut += host->GetFuncRef("Obj12_OnDead") == first ? 1 : 0;
    EXPECT_EQ(handedOut, 1) << "given back once no thread runs it";

    // The current binding still starts the handler.
    component->OnEvent(CHealthComponent::kEventDeath, nullptr);
    EXPECT_EQ(BusyThreads(), 1);
}

TEST_F(RunScriptComponentTest, WithoutAHandlerOrAHealthComponentNothingListens)
{
    struct Case
    {
        const char* what;
        int templateId;
        const char* source;
        bool bound;
    };
    for (const Case& c :
         {Case{"no handler", kWithHealth, "function Obj99_OnDead() end", false},
          Case{"no health component", kWithoutHealth, "function Obj12_OnDead() ran = 1 end", true}})
    {
        SCOPED_TRACE(c.what);
        CGameObject* object = Make(c.templateId, 12, c.source);
        ASSERT_NE(object, nullptr);
        object->Init(nullptr);
        EXPECT_EQ(RunScript(object)->GetDeathHandlerRef() >= 0, c.bound);
        if (object->GetComponent(CHealthComponent::kType) != nullptr)
        {
            EXPECT_EQ(Registrations(object), 0);
            Kill(object);
        }
        EXPECT_EQ(BusyThreads(), 0);
        EXPECT_EQ(Global("ran"), -1);
    }
}

TEST_F(RunScriptComponentTest, TheLibraryRecordServesFixedComponents)
{
    CGameObject* object = Make(kLibraryScript, 5, GolBytes());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Global("libraryRan"), 1);
    ASSERT_NE(RunScript(object)->GetRecord(), nullptr);
    EXPECT_EQ(RunScript(object)->GetRecord(), m_objects.GetComponentTemplateFromObject(kLibraryScript, 20));
    m_made.emplace_back(m_objects.CreateObjectFromLibrary(kLibraryScript, nullptr, nullptr));
    EXPECT_EQ(Global("libraryRan"), 2);
}

// The record laid out by hand: a 16-bit big-endian length (4) and the source bytes "x=42", no
// terminator. Read little-endian the length would be 1024 and the record cut short.
TEST_F(RunScriptComponentTest, TheRecordIsABigEndianLengthAndTheSourceBytes)
{
    GolBytes record;
    record.Byte(0x00).Byte(0x04).Byte('x').Byte('=').Byte('4').Byte('2');
    ASSERT_NE(Make(kWithHealth, 15, record), nullptr);
    EXPECT_EQ(Global("x"), 42);
    EXPECT_EQ(Top(), 0);
}

TEST_F(RunScriptComponentTest, DamagedRecordsAndFailingScriptsAreLoggedAndKeepWhatRan)
{
    // A length past the data: the object is not made and nothing runs.
    {
        LogCapture log;
        GolBytes cut;
        cut.Short(200).Byte('x').Byte('=').Byte('1');
        EXPECT_EQ(Make(kWithHealth, 12, cut), nullptr);
        EXPECT_EQ(Global("x"), -1);
        bool named = false;
        for (const LogCapture::SEntry& entry : log.entries)
            named = named || entry.text.find("CRunScriptComponent") != std::string::npos;
        EXPECT_TRUE(named) << "the component says its record is cut short";
    }
    // A precompiled chunk is refused: the object is made with nothing defined.
    {
        LogCapture log;
        const std::string binary = std::string("\x1bLua\x51", 5) + std::string(20, '\0');
        CGameObject* object = Make(kWithHealth, 13, binary);
        ASSERT_NE(object, nullptr);
        object->Init(nullptr);
        EXPECT_EQ(RunScript(object)->GetDeathHandlerRef(), -1);
        bool named = false;
        for (const LogCapture::SEntry& entry : log.entries)
            named = named || entry.text.find("object 13") != std::string::npos;
        EXPECT_TRUE(named) << "the refused chunk is logged with the object";
    }
    // A script failing half-way keeps what it defined before the failure, handler included.
    {
        LogCapture log;
        CGameObject* object = Make(kWithHealth, 14,
                                   "early = 1\n"
                                   "function Obj14_OnDead() died = 1 end\n"
                                   "error('half-way')\n"
                                   "late = 1");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(Global("early"), 1);
        EXPECT_EQ(Global("late"), -1);
        EXPECT_FALSE(log.entries.empty());
        object->Init(nullptr);
        Kill(object);
        EXPECT_EQ(Global("died"), 1);
    }
    EXPECT_EQ(Top(), 0);
}

} // namespace
