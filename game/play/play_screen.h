// The game screen: what the frame driver draws in program mode 3.
#ifndef PLAY_SCREEN_H
#define PLAY_SCREEN_H

// The program-mode-3 draw routine of the frame driver; its result becomes the frame's.
int G_RenderGame();

#endif
