// Game controllers of a test's own, attached to the SDL 2 that the game's
// own SDL 1.2 has loaded, unplugged and pressed as a test asks: plain
// functions, so that a test written against SDL 1.2's headers can use them
// (virtual_pads.cpp alone sees SDL 2's).  SDL 2 is reached through dlsym,
// never linked: its functions have the names of SDL 1.2's.
#ifndef VIRTUAL_PADS_H
#define VIRTUAL_PADS_H

// Plugs in a pad in SDL 2's game-controller layout; its number for the
// calls below, or -1.
int virtual_pad_plug(void);
// Pulls its cable.
void virtual_pad_unplug(int pad);
// Presses (down 1) or lets go of button N of SDL 2's controller layout.
void virtual_pad_button(int pad, int button, int down);

#endif
