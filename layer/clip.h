// Clipping a rectangle to a surface, in plain ints: shared by the layer's
// fills, blits and updates and by the desktop's window (sdl2/window.cpp),
// which sees SDL 2's headers and not SDL 1.2's.
#ifndef LAYER_CLIP_H
#define LAYER_CLIP_H

// Clips x, y, w, h to a surface of s_w x s_h, on both sides of each axis;
// 0 when nothing is left.
int layer_clip(int *x, int *y, int *w, int *h, int s_w, int s_h);

#endif
