// Front-end menu resources that the data groups prepare.
#ifndef PLAY_MENU_H
#define PLAY_MENU_H

// Looks up the stock-item objects the menus draw and resets the menu items' draw options; returns 1.
int G_InitMenuItems();

#endif
