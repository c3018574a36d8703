/*
 * Builds the invitation text and sends it through the signed-in player's message service. The
 * version without a parameter takes the recipient from the application and leaves every check to
 * `QVLSendInviteMessageTo`, which tests the name first and the service second.
 */
#include "app/QVLSendInviteMessage.h"

#include "app/Application.h"
#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Message/ZentraMessage.h"
#include "game/mp/COnline.h"
#include "game/mp/ZentraManager.h"

#include <cstdio>
#include <cstring>

// The header's `extern` declaration gives this constant external linkage; a namespace-scope
// `const` would otherwise be private to this source.
const char* const kInviteGameTitle = "Quillori";

namespace
{

/// Message type of an invitation.
constexpr int kInvitationType = 8;

} // namespace

void QVLSendInviteMessage()
{
    Application* app = Application::GetInstance();
    // A missing application becomes a null recipient, which is logged and refused like an empty
    // name.
    QVLSendInviteMessageTo(app ? app->m_inviteUserName : nullptr);
}

bool QVLSendInviteMessageTo(const char* recipient)
{
    // The service takes an empty name as given: an invitation to nobody would go out and fail.
    if (recipient == nullptr || recipient[0] == '\0')
    {
        vitrel::os::Printer::log("Invitation: no user to invite; nothing sent", vitrel::ELL_INFORMATION);
        return false;
    }
    ZentraManager* online = ZentraManager::Singleton;
    ZentraMessage* messages = online && online->m_online ? online->m_online->m_message : nullptr;
    if (messages == nullptr)
    {
        vitrel::os::Printer::log("Invitation: not signed in; nothing sent", vitrel::ELL_WARNING);
        return false;
    }
    char text[256] = {};
    // A long user name cannot overrun the buffer: the text is cut at 255 characters plus the
    // terminator.
    std::snprintf(text, sizeof text, "%s invites you to play %s", online->GetUserName(), kInviteGameTitle);
    return messages->SendOnlineMessage(recipient, kInvitationType, kInviteGameTitle, text, -1, false) == 1;
}
