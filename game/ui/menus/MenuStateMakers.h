#pragma once

class MenuState;

/// Makers of the menu states whose classes live in libraries above the Flash UI (the shop screens
/// and the multiplayer screens). `FlashManager::CreateStates` asks for them by registered name, in
/// the order of its tables; each of those libraries registers its makers at start-up. A state
/// without a maker is left out of the movie, with a log line.
using MenuStateMaker = MenuState* (*)();

/// Registers (or replaces) the maker of the state registered under `name`. Main thread.
void UI_RegisterMenuStateMaker(const char* name, MenuStateMaker maker);
/// A new state from the maker registered under `name`, or null when there is none.
MenuState* UI_MakeMenuState(const char* name);
