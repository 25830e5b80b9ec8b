// The game screen (program mode 3): the loaded map seen from the current camera with its lights and fog,
// the entities culled against the view, the character and its shots, the HUD, the developer overlays, the
// frame-rate text and the overlay of the current game state. Without a loaded map it shows
// "No Map Loaded".
//
// Overlays are laid out on the virtual 1024 x 768 screen (x scaled by width / 1024, y by height / 768); a
// text position is the lower left corner of its first line, counted from the top. Main thread only.
#ifndef PLAY_SCREEN_H
#define PLAY_SCREEN_H

// The frame driver's program-mode-3 draw routine: nothing in game state 6, else G_RenderGameScreen.
void G_RenderGame();
// Draws one game frame.
void G_RenderGameScreen();
// "FPS: " and the frame rate, when the GUI data is loaded and draw_text is on.
void G_DrawFrameRate();
// The developer drawings (track, normals, boxes, collision maps, the entity editor's selection); 1.
int G_RenderDebugOverlays();
// A map is loaded, the character's sector requires the lantern and the Lantern is not owned.
bool G_IsCharacterSectorDark();
// The world step's drop-tube flag (the sector entered by the last transition holds a drop tube).
bool G_IsDropTubeSector();
// Forgets the culling memory (camera position, time, frusta) and the pose-update time, as at the
// program's start.
void G_ResetGameScreen();

#endif
