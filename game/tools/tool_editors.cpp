// What the four editors share with the shell: their activity flags, and refreshing and destroying them
// all together.
#include "game/tools/tool_editors.h"

#include "game/tools/tool_atmosphere.h"
#include "game/tools/tool_entity_editor.h"
#include "game/tools/tool_map_editor.h"
#include "game/tools/tool_material.h"

// Each editor's procedure sets its own flag on activation; the entity editor sets
// g_bEntityEditActive through its SetActiveFlag.
bool g_bAtmosphereEditActive = false;
bool g_bEntityEditActive = false;
bool g_bMapPropEditActive = false;
bool g_bMtlEditActive = false;

// Only open editors are refreshed, and a refresh that fails hides the editor. Material and
// atmosphere then reselect their first item; the entity refresh selects entity 0 itself.
void G_RefreshEditors() {
    if (g_MaterialEditor.hWnd) {
        if (G_RefreshMaterialEditor() == 1)
            G_SelectEditorMaterial(0, false);
        else
            G_HideMaterialEditor();
    }
    if (g_AtmosphereEditor.hWnd) {
        if (G_RefreshAtmosphereEditor() == 1) {
            G_SelectAtmosphereLight(0, 0);
            G_FillAtmosphereColors();
            G_FillAtmosphereFog();
        } else {
            G_HideAtmosphereEditor();
        }
    }
    if (g_EntityEditor.hWnd && G_RefreshEntityEditor() != 1) G_HideEntityEditor();
    if (g_MapPropertyEditor.hWnd && G_RefreshMapPropertyEditor() != 1) G_HideMapPropertyEditor();
}

// Calls all four destroy functions unconditionally, in this order.
void G_DestroyEditors() {
    G_DestroyMaterialEditor();
    G_DestroyAtmosphereEditor();
    G_DestroyEntityEditor();
    G_DestroyMapPropertyEditor();
}
