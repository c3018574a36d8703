#pragma once

// Where the platform's touch reports enter the game: each is dropped before the first frame,
// turned by the game's screen orientation and appended to the touch queue of `TouchScreenBase`.
// Coordinates are window pixels; the touch id tells simultaneous fingers apart. Main thread.

void notifyTouchPress(int x, int y, int touchId);
void notifyTouchMoved(int x, int y, int touchId);
void notifyTouchReleased(int x, int y, int touchId);
