#pragma once

#include <vector>

namespace Menus
{

/// The string ids of the help screens' 21 pages, heading first, shared by the main menu's and the
/// in-game help. The controls page (the 11th) carries the gyroscope line only when the device has
/// a gyroscope. String 1225 belongs to no page; pages 13 and 14 share their heading.
std::vector<std::vector<int>> HelpPages(bool withGyroscopeLine);

} // namespace Menus
