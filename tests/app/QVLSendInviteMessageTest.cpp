#include "app/QVLSendInviteMessage.h"

#include "app/Application.h"
#include "extern/Zentra/src/Online/Message/ZentraMessage.h"
#include "game/mp/COnline.h"
#include "game/mp/ZentraManager.h"
#include "tests/extern/Zentra/src/Online/Common/ServiceTestSupport.h"

#include <cstring>
#include <memory>

namespace
{

/// A signed-in player "Ann" (user id "uid42") whose messages component talks to the scripted web
/// service of the base fixture.
class QVLSendInviteMessageTest : public ZentraServiceTest
{
protected:
    void SetUp() override
    {
        m_manager = std::make_unique<ZentraManager>();
        // The web components take the service's address when they are made: after the base's.
        ZentraServiceTest::SetUp();
        m_manager->m_online = new COnline("uid42", 777);
        std::strcpy(m_manager->m_userName, "Ann");
    }
    void TearDown() override
    {
        m_manager.reset();
        ZentraServiceTest::TearDown();
    }

    std::unique_ptr<ZentraManager> m_manager;
};

TEST_F(QVLSendInviteMessageTest, SendsAnInvitationOfType8ToTheUserByName)
{
    int sent = 0;
    const std::string record = Exchange(
        *m_manager->m_online->m_message, [] { return QVLSendInviteMessageTo("bob") ? 1 : 0; }, "f|77|r|s|",
        &sent);
    EXPECT_EQ(sent, 1);
    // Type 8 carries neither the title nor the text.
    EXPECT_EQ(record, "f|77|i|777|u|uid42|t|8|l||o||n|bob|");
}

TEST_F(QVLSendInviteMessageTest, TheApplicationsHeldUserIsInvitedAndNobodyIsNotInvited)
{
    struct Case
    {
        const char* held;
        const char* record;
    };
    const Case cases[] = {
        {"carl", "f|77|i|777|u|uid42|t|8|l||o||n|carl|"},
        // Nothing is held: no request would reach anybody.
        {"", ""},
    };
    Application* app = Application::GetInstance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.held);
        std::strcpy(app->m_inviteUserName, c.held);
        EXPECT_EQ(Exchange(
                      *m_manager->m_online->m_message,
                      []
                      {
                          QVLSendInviteMessage();
                          return 1;
                      },
                      "f|77|r|s|"),
                  c.record);
    }
    Application::SelfDestroy();

    // Signed out: nothing to send through.
    delete m_manager->m_online;
    m_manager->m_online = nullptr;
    EXPECT_FALSE(QVLSendInviteMessageTo("bob"));
}

} // namespace
