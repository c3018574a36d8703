#pragma once

namespace platform
{

/// Opens a web address in the system's browser (the tablet's invoke service). The address is
/// handed to the desktop's opener directly, never through a shell, and only "http://" and
/// "https://" addresses are handed over; any other is refused with a log line. True when the
/// address was handed over and the opener accepted it. The desktop's opener refuses addresses of
/// the reserved "example" domain, which never resolve. Main thread.
bool OpenWebAddress(const char* address);

/// What actually opens an accepted address; true when it did.
using WebAddressOpener = bool (*)(const char* address);

/// Replaces the opener (tests record the address instead of starting a browser); null restores
/// the desktop's opener.
void SetWebAddressOpener(WebAddressOpener opener);

} // namespace platform
