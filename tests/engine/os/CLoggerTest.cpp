/*
 * Follows a message from the static Printer functions through the installed logger to an optional
 * event receiver, and from there to the printer's output sink. The logger's level is checked
 * first, then the receiver may absorb the message, and what is left is printed as one line ending
 * in a newline. Logger and sink are static state of Printer, so the fixture installs its sink
 * before each test and clears both afterwards.
 */
#include "engine/core/IEventReceiver.h"
#include "engine/core/SEvent.h"
#include "engine/os/CLogger.h"
#include "engine/os/Printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using vitrel::ELOG_LEVEL;
using vitrel::os::Printer;

struct SLogged
{
    std::string text;
    ELOG_LEVEL level;
};

// Records the log events it is handed and gives the same answer to each: true keeps the message
// from the printer's output, false lets it through.
class CRecordingReceiver : public vitrel::IEventReceiver
{
public:
    explicit CRecordingReceiver(bool absorb) : m_absorb(absorb) {}

    bool onEvent(const vitrel::SEvent& event) override
    {
        EXPECT_EQ(event.EventType, vitrel::EET_LOG_TEXT_EVENT);
        events.push_back({event.LogEvent.Text, event.LogEvent.Level});
        return m_absorb;
    }

    std::vector<SLogged> events;

private:
    bool m_absorb;
};

// The user pointer must be the string vector that SetUp registers, since the cast back from void
// is unchecked. The line is copied, so the caller's buffer may be reused afterwards.
void collectLine(const char* line, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(line);
}

// A logger installed in the printer, with the printer's terminal output collected.
class CLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override { Printer::setOutputSink(&collectLine, &m_printed); }

    // The sink holds a pointer to m_printed, a member of this fixture, so it must be cleared
    // before the fixture dies. Nulling Logger gives the next test the state without a logger that
    // WithoutLoggerNothingIsLogged expects.
    void TearDown() override
    {
        Printer::setOutputSink(nullptr, nullptr);
        if (Printer::Logger)
            Printer::Logger->drop();
        Printer::Logger = nullptr;
    }

    // Call at most once per test: TearDown drops the logger through Printer::Logger, and a second
    // call would overwrite that pointer. The returned pointer is borrowed.
    vitrel::CLogger* install(vitrel::IEventReceiver* receiver)
    {
        auto* logger = new vitrel::CLogger(receiver);
        Printer::Logger = logger;
        return logger;
    }

    std::vector<std::string> m_printed;
};

TEST_F(CLoggerTest, WithoutLoggerNothingIsLogged)
{
    EXPECT_EQ(Printer::getLogLevel(), vitrel::ELL_NONE);
    Printer::log("dropped", vitrel::ELL_ERROR);
    Printer::logf(vitrel::ELL_ERROR, "%d", 1);
    Printer::logf("%d", 2);
    Printer::log(L"wide", vitrel::ELL_ERROR);
    // With no logger there is no level to set; the call must simply return.
    Printer::setLogLevel(vitrel::ELL_DEBUG);
    EXPECT_TRUE(m_printed.empty());
}

TEST_F(CLoggerTest, MessagesBelowTheLevelAreDropped)
{
    install(nullptr);
    EXPECT_EQ(Printer::getLogLevel(), vitrel::ELL_INFORMATION);
    struct SCase
    {
        ELOG_LEVEL loggerLevel;
        ELOG_LEVEL messageLevel;
        bool passes;
    };
    // A message passes when its level is at least the logger's, so equal levels pass. ELL_NONE as
    // the logger's level blocks even errors.
    const SCase cases[] = {
        {vitrel::ELL_INFORMATION, vitrel::ELL_DEBUG, false},
        {vitrel::ELL_INFORMATION, vitrel::ELL_INFORMATION, true},
        {vitrel::ELL_INFORMATION, vitrel::ELL_WARNING, true},
        {vitrel::ELL_INFORMATION, vitrel::ELL_ERROR, true},
        {vitrel::ELL_ERROR, vitrel::ELL_WARNING, false},
        {vitrel::ELL_ERROR, vitrel::ELL_ERROR, true},
        {vitrel::ELL_NONE, vitrel::ELL_ERROR, false},
    };
    for (const SCase& c : cases)
    {
        Printer::setLogLevel(c.loggerLevel);
        const std::size_t before = m_printed.size();
        Printer::log("text", c.messageLevel);
        Printer::logf(c.messageLevel, "format %d", 7);
        Printer::log(L"wide", c.messageLevel);
        Printer::log("text", "hint", c.messageLevel);
        // Four calls, one per overload, give four lines or none. The count is taken as a
        // difference because m_printed keeps growing from case to case.
        EXPECT_EQ(m_printed.size() - before, c.passes ? 4u : 0u)
            << "logger " << c.loggerLevel << " message " << c.messageLevel;
    }
    // The form of logf without a level must still pass a logger set to ELL_INFORMATION.
    Printer::setLogLevel(vitrel::ELL_INFORMATION);
    Printer::logf("default level %s", "information");
    EXPECT_EQ(m_printed.back(), "default level information\n");
}

TEST_F(CLoggerTest, AbsorbingReceiverTakesEveryPassingMessage)
{
    CRecordingReceiver receiver(true);
    install(&receiver);
    Printer::log("plain", vitrel::ELL_WARNING);
    Printer::logf(vitrel::ELL_ERROR, "%s=%d", "count", 3);
    Printer::log("texture", "missing", vitrel::ELL_INFORMATION);
    Printer::log(L"wide \x00E9", vitrel::ELL_INFORMATION);
    Printer::log("below", vitrel::ELL_DEBUG);
    // Five messages are sent, but the last is ELL_DEBUG, below the new logger's ELL_INFORMATION.
    ASSERT_EQ(receiver.events.size(), 4u);
    EXPECT_EQ(receiver.events[0].text, "plain");
    EXPECT_EQ(receiver.events[0].level, vitrel::ELL_WARNING);
    EXPECT_EQ(receiver.events[1].text, "count=3");
    EXPECT_EQ(receiver.events[1].level, vitrel::ELL_ERROR);
    EXPECT_EQ(receiver.events[2].text, "texture: missing");
    // The wide character 0xE9 arrives as the single byte 0xE9, not as a two-byte UTF-8 sequence.
    EXPECT_EQ(receiver.events[3].text, "wide \xE9");
    EXPECT_TRUE(m_printed.empty());
}

TEST_F(CLoggerTest, ReceiverThatDoesNotAbsorbStillLetsThePrinterOutput)
{
    CRecordingReceiver receiver(false);
    vitrel::CLogger* logger = install(&receiver);
    Printer::log("first", vitrel::ELL_INFORMATION);
    Printer::logf(vitrel::ELL_WARNING, "%d%%", 50);
    EXPECT_EQ(receiver.events.size(), 2u);
    EXPECT_EQ(m_printed, (std::vector<std::string>{"first\n", "50%\n"}));

    // Without its receiver the logger still prints, while the recorder stays at two events.
    logger->setReceiver(nullptr);
    logger->log(L"a", L"b", vitrel::ELL_ERROR);
    EXPECT_EQ(receiver.events.size(), 2u);
    EXPECT_EQ(m_printed.back(), "a: b\n");
}

TEST_F(CLoggerTest, TextIsNeverTakenAsAFormat)
{
    install(nullptr);
    Printer::log("100% %s %n", vitrel::ELL_ERROR);
    Printer::log(static_cast<const char*>(nullptr), vitrel::ELL_ERROR);
    Printer::log(nullptr, "hint", vitrel::ELL_ERROR);
    // The percent signs come out untouched; read as a format, %s and %n would fetch arguments that
    // were not passed. A null text counts as empty, which leaves a bare newline or ": hint".
    EXPECT_EQ(m_printed, (std::vector<std::string>{"100% %s %n\n", "\n", ": hint\n"}));
}

TEST_F(CLoggerTest, LongMessagesAreCutAt3997Characters)
{
    const std::string longText(5000, 'x');
    const std::string cut(3997, 'x');

    CRecordingReceiver receiver(false);
    install(&receiver);
    Printer::logf(vitrel::ELL_ERROR, "%s", longText.c_str());
    Printer::log(longText.c_str(), vitrel::ELL_ERROR);
    ASSERT_EQ(receiver.events.size(), 2u);
    // The formatted form is cut while it is built, so the receiver already sees 3997 characters.
    EXPECT_EQ(receiver.events[0].text, cut);
    EXPECT_EQ(receiver.events[1].text, longText); // the plain form hands the text over as it is
    ASSERT_EQ(m_printed.size(), 2u);
    EXPECT_EQ(m_printed[0], cut + "\n");
    EXPECT_EQ(m_printed[1], cut + "\n");

    m_printed.clear();
    Printer::print("%s", std::string(3997, 'y').c_str());
    Printer::print("%s", std::string(3996, 'y').c_str());
    // 3997 characters are the longest text kept whole: with the newline that makes 3998, and 3996
    // gives 3997.
    EXPECT_EQ(m_printed[0].size(), 3998u);
    EXPECT_EQ(m_printed[1].size(), 3997u);
}

} // namespace
