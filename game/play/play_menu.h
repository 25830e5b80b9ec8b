// Front-end menu resources that the data groups prepare.
#ifndef PLAY_MENU_H
#define PLAY_MENU_H

// Looks up the stock-item objects the menus draw and resets the menu items' draw options; returns 1.
int G_InitMenuItems();

// The front end's logic of one frame (program mode 1).
void G_ProcessMenu();
// Program mode 1 at the splash page (the logic start).
void G_EnterFrontEnd();
// The program-mode-1 draw routine of the frame driver: the splash or the current menu page; returns 0.
int G_RenderFrontEnd();

#endif
