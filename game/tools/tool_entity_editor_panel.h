// What the entity types' parameter panels share: building and removing their controls inside the entity
// editor's panel (pixel positions inside the panel), reading and showing fields, the lists several types
// show, and the editor's message boxes. The panel's controls are children of the panel, found by id.
#ifndef TOOL_ENTITY_EDITOR_PANEL_H
#define TOOL_ENTITY_EDITOR_PANEL_H

#include <cstdint>
#include <string>

#include "platform/plat_window.h"

// Ids of panel controls start here (the dialog's own ids lie below).
inline constexpr int PANEL_ID_BASE = 3000;

// The standard edit: sunken, scrolling sideways.
inline constexpr uint32_t PANEL_EDIT_STYLE = ES_AUTOHSCROLL | WS_TABSTOP;
inline constexpr uint32_t PANEL_LIST_STYLE = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
inline constexpr uint32_t PANEL_CHECK_STYLE = BS_AUTOCHECKBOX | WS_TABSTOP;

// The panel's text becomes empty and the controls are made; false (with every control of the table
// removed again) when one cannot be made.
bool G_CreatePanelControls(PLAT_HWND hPanel, const PLAT_CONTROL_TEMPLATE_TYPE* pControls, int nControls);
// Destroys the controls of the table that are in the panel.
void G_DestroyPanelControls(PLAT_HWND hPanel, const PLAT_CONTROL_TEMPLATE_TYPE* pControls, int nControls);

PLAT_HWND G_PanelItem(PLAT_HWND hPanel, int nId);
// The control's whole text.
std::string G_PanelText(PLAT_HWND hPanel, int nId);
void G_PanelSetText(PLAT_HWND hPanel, int nId, const char* szText);
// A float with 3 decimals; an integer in decimal.
void G_PanelSetFloat(PLAT_HWND hPanel, int nId, float fValue);
void G_PanelSetInt(PLAT_HWND hPanel, int nId, int64_t nValue);
bool G_PanelChecked(PLAT_HWND hPanel, int nId);
void G_PanelCheck(PLAT_HWND hPanel, int nId, bool bChecked);

// The core's value classification of a text: 0 whole number, 1 decimal number with one point, 2 other,
// 3 empty.
int G_PanelValueType(const std::string& sText);
// The field read as a decimal number (true only for type 1) or a whole number (type 0, into 32 bits).
bool G_PanelReadFloat(PLAT_HWND hPanel, int nId, float* pValue);
bool G_PanelReadInt(PLAT_HWND hPanel, int nId, int32_t* pValue);

// Message boxes over the editor dialog (the panel's parent): a refusal with the exclamation icon
// ("Entity Editor Error" unless another title is given); a Yes/No question, true on Yes.
void G_PanelRefuse(PLAT_HWND hPanel, const char* szText, const char* szTitle = "Entity Editor Error");
bool G_PanelAsk(PLAT_HWND hOwner, const char* szText, const char* szTitle);

// Fills a drop-down list with every Spawn Point of the loaded map (scene object name, or "Unknown Entity"),
// selecting the one named szSelected; drop-down height 100.
void G_PanelFillSpawnList(PLAT_HWND hPanel, int nId, const char* szSelected);
// The Spawn Point the list selects and its object name (null when it has none); false without one.
bool G_PanelSelectedSpawn(PLAT_HWND hPanel, int nId, int32_t* pIndex, const char** pszName);
// Fills a drop-down list with the 19 items' display names ("Unknown Item" for none), after szFirst when
// given; drop-down height nDropHeight.
void G_PanelFillItemList(PLAT_HWND hPanel, int nId, const char* szFirst, int nDropHeight);
// The particle sprite names, after szFirst when given.
void G_PanelFillSpriteList(PLAT_HWND hPanel, int nId, const char* szFirst);

#endif
