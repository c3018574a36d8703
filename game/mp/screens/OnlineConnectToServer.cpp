#include "game/mp/screens/OnlineConnectToServer.h"

namespace Menus
{
OnlineConnectToServer::OnlineConnectToServer() : MenuState("OnlineConnectToServer") {}
} // namespace Menus
