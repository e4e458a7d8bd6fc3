#pragma once

#include <cstdint>

// The loop runs while running is true; it is only ever cleared.
extern bool running;
// Seconds between the starts of the previous and the current pass.
extern float frameTime;

// After the shell has set up the overlay window: creates the world, loads the default save
// file or spawns a fresh scene, and shows the first frame.
void startScene();
// One pass after the message pump: klots, drag target, world step, render, present.
void runPass();
// The end of the shut-down: saves the scene to the default save file.
void saveSceneAtExit();

// Esc pressed down (a key-down message, not a system key) ends the program from anywhere.
bool isQuitKeyDown(uint32_t message, uint32_t virtualKey);
