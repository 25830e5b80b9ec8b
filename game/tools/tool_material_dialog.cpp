// The material editor's dialog: its controls, the control groups, the swatches and colour dialog, the
// texture pickers and the material list's selection.
#include <cstring>
#include <iterator>
#include <vector>

#include "core/vxc_filestring.h"
#include "core/vxc_format.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "core/vxc_window.h"
#include "game/shell/shell_settings.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_material_internal.h"
#include "platform/plat_dialog.h"

// Builds and runs the material editor dialog. BuildControls lays out every control through Layout
// into a list, and G_CreateMaterialEditor hands that list to G_CreateEditorDialog, then subclasses
// the material and blending combos and fills the drop lists. All state lives in the single
// g_MaterialEditor record reached through E(): the window, the two list handles and their first
// procedures, the swatch brushes and colours, and the material records with the current index.
// G_MaterialEditorProc routes clicks through OnClick to the colour dialog, the texture pickers,
// group enabling and the Apply/OK/Cancel handlers, paints the swatches, and frees the brushes and
// records when the window is destroyed. The kGroups table lets one checkbox enable or disable a
// whole set of controls, nested animation groups included.
MATERIAL_EDITOR_TYPE g_MaterialEditor = {};

namespace {

constexpr const char* kTitle = "Material Editor";
constexpr const char* kErrorTitle = "Material Error";
constexpr int kWidth = 515, kHeight = 305;
constexpr int kMaterialDropHeight = 320;
constexpr int kListDropHeight = 100;
// Size of the path a texture picker returns; the starting folder buffer is twice this so it can
// hold a directory plus a map title.
constexpr int kPathSize = 260;
// Open-dialog filter as description/pattern pairs separated by nulls; the literal's own terminator
// supplies the second null that ends the list.
constexpr const char kTextureFilter[] = "Truevision Targa Files (*.tga)\0*.tga\0";

constexpr uint32_t kGlAdd = 0x0104;
constexpr uint32_t kGlAddSigned = 0x8574;
constexpr uint32_t kGlDecal = 0x2101;
constexpr uint32_t kGlModulate = 0x2100;
constexpr uint32_t kGlSubtract = 0x84E7;
// A blend list index is the position in this array, and the same index names the entry in
// kBlendNames, so the two arrays must keep the same order and length.
constexpr uint32_t kBlendModes[] = {kGlAdd, kGlAddSigned, kGlDecal, kGlModulate, kGlSubtract};
constexpr const char* kBlendNames[] = {"Add", "Add Signed", "Decal", "Modulate", "Subtract"};

constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr uint32_t kReadOnly = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
constexpr uint32_t kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr uint32_t kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr uint32_t kSwatch = SS_NOTIFY | SS_CENTER | SS_SUNKEN;
constexpr uint32_t kButton = BS_PUSHBUTTON | WS_TABSTOP;

// Control ids for the two texture maps, so that layout, click handling and group enabling run the
// same code for either map; P_MaterialMapIds picks an entry from here.
const MATERIAL_MAP_IDS_TYPE kMaps[2] = {
    {"Map #1", "Material #1", IDC_MTL_MAP1_GROUP, IDC_MTL_MAP1_LABEL, IDC_MTL_MAP1_FILE, IDC_MTL_MAP1_BROWSE,
     IDC_MTL_MAP1_ENABLE, IDC_MTL_MAP1_BLUR_LABEL, IDC_MTL_MAP1_BLUR, IDC_MTL_MAP1_ROTATION_LABEL,
     IDC_MTL_MAP1_ROTATION, IDC_MTL_MAP1_OPACITY_LABEL, IDC_MTL_MAP1_OPACITY, IDC_MTL_MAP1_OFFSET_LABEL,
     IDC_MTL_MAP1_OFFSET_U, IDC_MTL_MAP1_OFFSET_V_LABEL, IDC_MTL_MAP1_OFFSET_V, IDC_MTL_MAP1_SCALE_LABEL,
     IDC_MTL_MAP1_SCALE_U, IDC_MTL_MAP1_SCALE_V_LABEL, IDC_MTL_MAP1_SCALE_V, IDC_MTL_MAP1_MOTION_LABEL,
     IDC_MTL_MAP1_TRANSLATE, IDC_MTL_MAP1_ROTATE, IDC_MTL_MAP1_SCALE, IDC_MTL_MAP1_T_WINDING_LABEL,
     IDC_MTL_MAP1_T_WINDING, IDC_MTL_MAP1_T_INC_LABEL, IDC_MTL_MAP1_T_INC_U, IDC_MTL_MAP1_T_INC_V,
     IDC_MTL_MAP1_T_MIN_LABEL, IDC_MTL_MAP1_T_MIN_U, IDC_MTL_MAP1_T_MIN_V, IDC_MTL_MAP1_T_MAX_LABEL,
     IDC_MTL_MAP1_T_MAX_U, IDC_MTL_MAP1_T_MAX_V, IDC_MTL_MAP1_R_WINDING_LABEL, IDC_MTL_MAP1_R_WINDING,
     IDC_MTL_MAP1_R_INC_LABEL, IDC_MTL_MAP1_R_INC, IDC_MTL_MAP1_R_MIN_LABEL, IDC_MTL_MAP1_R_MIN,
     IDC_MTL_MAP1_R_MAX_LABEL, IDC_MTL_MAP1_R_MAX, IDC_MTL_MAP1_S_WINDING_LABEL, IDC_MTL_MAP1_S_WINDING,
     IDC_MTL_MAP1_S_INC_LABEL, IDC_MTL_MAP1_S_INC, IDC_MTL_MAP1_S_MIN_LABEL, IDC_MTL_MAP1_S_MIN,
     IDC_MTL_MAP1_S_MAX_LABEL, IDC_MTL_MAP1_S_MAX, {1042, 1043, 1044, 1049}, MTL_GROUP_MAP1,
     MTL_GROUP_MAP1_TRANSLATE, MTL_GROUP_MAP1_ROTATE, MTL_GROUP_MAP1_SCALE},
    {"Map #2", "Material #2", IDC_MTL_MAP2_GROUP, IDC_MTL_MAP2_LABEL, IDC_MTL_MAP2_FILE, IDC_MTL_MAP2_BROWSE,
     IDC_MTL_MAP2_ENABLE, IDC_MTL_MAP2_BLUR_LABEL, IDC_MTL_MAP2_BLUR, IDC_MTL_MAP2_ROTATION_LABEL,
     IDC_MTL_MAP2_ROTATION, IDC_MTL_MAP2_OPACITY_LABEL, IDC_MTL_MAP2_OPACITY, IDC_MTL_MAP2_OFFSET_LABEL,
     IDC_MTL_MAP2_OFFSET_U, IDC_MTL_MAP2_OFFSET_V_LABEL, IDC_MTL_MAP2_OFFSET_V, IDC_MTL_MAP2_SCALE_LABEL,
     IDC_MTL_MAP2_SCALE_U, IDC_MTL_MAP2_SCALE_V_LABEL, IDC_MTL_MAP2_SCALE_V, IDC_MTL_MAP2_MOTION_LABEL,
     IDC_MTL_MAP2_TRANSLATE, IDC_MTL_MAP2_ROTATE, IDC_MTL_MAP2_SCALE, IDC_MTL_MAP2_T_WINDING_LABEL,
     IDC_MTL_MAP2_T_WINDING, IDC_MTL_MAP2_T_INC_LABEL, IDC_MTL_MAP2_T_INC_U, IDC_MTL_MAP2_T_INC_V,
     IDC_MTL_MAP2_T_MIN_LABEL, IDC_MTL_MAP2_T_MIN_U, IDC_MTL_MAP2_T_MIN_V, IDC_MTL_MAP2_T_MAX_LABEL,
     IDC_MTL_MAP2_T_MAX_U, IDC_MTL_MAP2_T_MAX_V, IDC_MTL_MAP2_R_WINDING_LABEL, IDC_MTL_MAP2_R_WINDING,
     IDC_MTL_MAP2_R_INC_LABEL, IDC_MTL_MAP2_R_INC, IDC_MTL_MAP2_R_MIN_LABEL, IDC_MTL_MAP2_R_MIN,
     IDC_MTL_MAP2_R_MAX_LABEL, IDC_MTL_MAP2_R_MAX, IDC_MTL_MAP2_S_WINDING_LABEL, IDC_MTL_MAP2_S_WINDING,
     IDC_MTL_MAP2_S_INC_LABEL, IDC_MTL_MAP2_S_INC, IDC_MTL_MAP2_S_MIN_LABEL, IDC_MTL_MAP2_S_MIN,
     IDC_MTL_MAP2_S_MAX_LABEL, IDC_MTL_MAP2_S_MAX, {1087, 1088, 1089, 1093}, MTL_GROUP_MAP2,
     MTL_GROUP_MAP2_TRANSLATE, MTL_GROUP_MAP2_ROTATE, MTL_GROUP_MAP2_SCALE},
};

// Every winding drop list; creation fills each with the same two entries and selects the first,
// and WM_INITDIALOG sets each one's drop height.
constexpr int kWindingLists[] = {IDC_MTL_FADE_WINDING,   IDC_MTL_MAP1_T_WINDING, IDC_MTL_MAP2_T_WINDING,
                                 IDC_MTL_MAP1_R_WINDING, IDC_MTL_MAP2_R_WINDING, IDC_MTL_MAP1_S_WINDING,
                                 IDC_MTL_MAP2_S_WINDING};

// The control groups (groups 2 and 3 also take in the controls of their animation groups).
struct GROUP_TYPE {
    int nGroup;
    std::vector<int> anIds;
    // Groups whose controls follow this group's state; EnableGroupControls looks them up with
    // FindGroup and recurses into them.
    std::vector<int> anSubGroups;
};
// The Enable Map, Opacity Fade and Terrain Style boxes belong to no group, so a group switched off
// can always be switched back on from its own box.
const GROUP_TYPE kGroups[] = {
    {MTL_GROUP_FADE, {IDC_MTL_FADE_MIN, IDC_MTL_FADE_MAX, IDC_MTL_FADE_INC, IDC_MTL_FADE_WINDING}, {}},
    {MTL_GROUP_MAP1,
     {IDC_MTL_MAP1_BROWSE, IDC_MTL_MAP1_BLUR, IDC_MTL_MAP1_ROTATION, IDC_MTL_MAP1_OFFSET_U, IDC_MTL_MAP1_OFFSET_V,
      IDC_MTL_MAP1_SCALE_U, IDC_MTL_MAP1_SCALE_V, IDC_MTL_MAP1_TRANSLATE, IDC_MTL_MAP1_ROTATE, IDC_MTL_MAP1_SCALE},
     {MTL_GROUP_MAP1_TRANSLATE, MTL_GROUP_MAP1_ROTATE, MTL_GROUP_MAP1_SCALE}},
    {MTL_GROUP_MAP2,
     {IDC_MTL_MAP2_BROWSE, IDC_MTL_BLOT_BROWSE, IDC_MTL_MAP2_BLUR, IDC_MTL_MAP2_ROTATION, IDC_MTL_MAP2_OFFSET_U,
      IDC_MTL_MAP2_OFFSET_V, IDC_MTL_MAP2_SCALE_U, IDC_MTL_MAP2_SCALE_V, IDC_MTL_MAP2_TRANSLATE, IDC_MTL_MAP2_ROTATE,
      IDC_MTL_MAP2_SCALE},
     {MTL_GROUP_MAP2_TRANSLATE, MTL_GROUP_MAP2_ROTATE, MTL_GROUP_MAP2_SCALE}},
    {MTL_GROUP_MAP1_TRANSLATE,
     {IDC_MTL_MAP1_T_WINDING, IDC_MTL_MAP1_T_INC_U, IDC_MTL_MAP1_T_INC_V, IDC_MTL_MAP1_T_MIN_U, IDC_MTL_MAP1_T_MIN_V,
      IDC_MTL_MAP1_T_MAX_U, IDC_MTL_MAP1_T_MAX_V},
     {}},
    {MTL_GROUP_MAP2_TRANSLATE,
     {IDC_MTL_MAP2_T_WINDING, IDC_MTL_MAP2_T_INC_U, IDC_MTL_MAP2_T_INC_V, IDC_MTL_MAP2_T_MIN_U, IDC_MTL_MAP2_T_MIN_V,
      IDC_MTL_MAP2_T_MAX_U, IDC_MTL_MAP2_T_MAX_V},
     {}},
    {MTL_GROUP_MAP1_ROTATE, {IDC_MTL_MAP1_R_WINDING, IDC_MTL_MAP1_R_INC, IDC_MTL_MAP1_R_MIN, IDC_MTL_MAP1_R_MAX}, {}},
    {MTL_GROUP_MAP2_ROTATE, {IDC_MTL_MAP2_R_WINDING, IDC_MTL_MAP2_R_INC, IDC_MTL_MAP2_R_MIN, IDC_MTL_MAP2_R_MAX}, {}},
    {MTL_GROUP_MAP1_SCALE, {IDC_MTL_MAP1_S_WINDING, IDC_MTL_MAP1_S_INC, IDC_MTL_MAP1_S_MIN, IDC_MTL_MAP1_S_MAX}, {}},
    {MTL_GROUP_MAP2_SCALE, {IDC_MTL_MAP2_S_WINDING, IDC_MTL_MAP2_S_INC, IDC_MTL_MAP2_S_MIN, IDC_MTL_MAP2_S_MAX}, {}},
    {MTL_GROUP_TERRAIN, {IDC_MTL_HEIGHT_BROWSE}, {}},
};

// The one access point to the editor state; every function here reads and writes g_MaterialEditor
// through it.
MATERIAL_EDITOR_TYPE& E() { return g_MaterialEditor; }

// Keeps the editor's own flag and the global g_bMtlEditActive in step; any nonzero argument counts
// as active.
void SetActive(uint8_t bActive) {
    E().bActive = bActive;
    g_bMtlEditActive = bActive != 0;
}

// ----- Layout (dialog units; where the controls sit is ours) -----

class Layout {
public:
    // Records a control spec only; nothing is created until the list reaches G_CreateEditorDialog.
    void Add(const char* szClass, const char* szText, int nId, uint32_t nStyle, int x, int y, int cx, int cy) {
        m_a.push_back({szClass, szText, nId, nStyle, x, y, cx, cy});
    }
    // Labels sit 2 units lower and are 8 high, so their text lines up with the 11-high edits on
    // the same row.
    void Label(const char* szText, int nId, int x, int y, int cx) { Add(PLAT_CLASS_STATIC, szText, nId, SS_LEFT, x, y + 2, cx, 8); }
    void Edit(int nId, int x, int y, int cx, uint32_t nStyle = kEdit) { Add(PLAT_CLASS_EDIT, "", nId, nStyle, x, y, cx, 11); }
    void Drop(int nId, int x, int y, int cx) { Add(PLAT_CLASS_COMBOBOX, "", nId, kDrop, x, y, cx, 12); }
    void Check(const char* szText, int nId, int x, int y, int cx) { Add(PLAT_CLASS_BUTTON, szText, nId, kCheck, x, y, cx, 10); }
    void Group(const char* szText, int nId, int x, int y, int cx, int cy) {
        Add(PLAT_CLASS_BUTTON, szText, nId, BS_GROUPBOX, x, y, cx, cy);
    }
    void Line(int nId, int x, int y, int cx) { Add(PLAT_CLASS_STATIC, "", nId, SS_ETCHEDHORZ, x, y, cx, 1); }
    // A file row: label, read-only name and "..." button.
    void File(const char* szLabel, int nLabel, int nFile, int nBrowse, int x, int y, int cx) {
        // For a width of 154 the label takes 38, the read-only edit starts 40 in and is 90 wide
        // (ending at x+130), and the 20-wide button starts at x+134, leaving a 4-unit gap.
        Label(szLabel, nLabel, x, y, 38);
        Edit(nFile, x + 40, y, cx - 64, kReadOnly);
        Add(PLAT_CLASS_BUTTON, "...", nBrowse, kButton, x + cx - 20, y, 20, 11);
    }
    // A texture-map group at x, y, cx wide; with the blot map row for the second map.
    void Map(const MATERIAL_MAP_IDS_TYPE& m, int x0, int y0, int cx, int cy, bool bBlot) {
        Group(m.szCaption, m.nGroup, x0, y0, cx, cy);
        const int x = x0 + 6, w = cx - 12, xr = x0 + 84;
        // Rows advance by hand. For map 1 (y0 4, no blot row) the file row is at 15, the first
        // separator at 41, the rotation section at 176 and the scale section at 226, whose last
        // edit ends at 274, inside the box ending at 300. The blot row pushes every later row of
        // map 2 down by 13.
        int y = y0 + 11;
        File("Map:", m.nLabel, m.nFile, m.nBrowse, x, y, w);
        y += 13;
        Check("Enable Map", m.nEnable, x, y, 60);
        y += 12;
        if (bBlot) {
            File("Blot Map:", IDC_MTL_BLOT_LABEL, IDC_MTL_BLOT_FILE, IDC_MTL_BLOT_BROWSE, x, y, w);
            y += 13;
        }
        Line(m.anSeparators[0], x, y + 1, w);
        y += 4;
        Pair("Blur:", m.nBlurLabel, m.nBlur, "Rotation:", m.nRotationLabel, m.nRotation, x, xr, y);
        y += 12;
        Label("Opacity:", m.nOpacityLabel, x, y, 42);
        Edit(m.nOpacity, x + 42, y, 32, kEdit | WS_DISABLED);
        y += 12;
        Pair("Offset (X):", m.nOffsetLabel, m.nOffsetU, "(Y):", m.nOffsetVLabel, m.nOffsetV, x, xr, y);
        y += 12;
        Pair("Scale (X):", m.nScaleLabel, m.nScaleU, "(Y):", m.nScaleVLabel, m.nScaleV, x, xr, y);
        y += 12;
        Line(m.anSeparators[1], x, y + 1, w);
        y += 4;
        Label("Transformations:", m.nMotionLabel, x, y, 80);
        y += 11;
        Check("Translate", m.nTranslate, x, y, 52);
        Check("Rotate", m.nRotate, x + 54, y, 46);
        Check("Scale", m.nScale, x + 102, y, 46);
        y += 12;
        Line(m.anSeparators[2], x, y + 1, w);
        y += 4;
        Label("Winding:", m.nTWindingLabel, x, y, 70);
        Drop(m.nTWinding, x + 80, y, 60);
        y += 13;
        Triple("Inc (X,Y):", m.nTIncLabel, m.nTIncU, m.nTIncV, x, y);
        y += 12;
        Triple("Min (X,Y):", m.nTMinLabel, m.nTMinU, m.nTMinV, x, y);
        y += 12;
        Triple("Max (X,Y):", m.nTMaxLabel, m.nTMaxU, m.nTMaxV, x, y);
        y += 12;
        Line(m.anSeparators[3], x, y + 1, w);
        y += 4;
        Section(m.nRWindingLabel, m.nRWinding, "Rotation Increment:", m.nRIncLabel, m.nRInc, "Minimum Rotation:",
                m.nRMinLabel, m.nRMin, "Maximum Rotation:", m.nRMaxLabel, m.nRMax, x, y);
        // A Section is four rows (winding, then 13, 25 and 37 below it), so 50 leaves a gap before
        // the scale section.
        y += 50;
        Section(m.nSWindingLabel, m.nSWinding, "Scale Increment:", m.nSIncLabel, m.nSInc, "Minimum XYZ Scale:",
                m.nSMinLabel, m.nSMin, "Maximum XYZ Scale:", m.nSMaxLabel, m.nSMax, x, y);
    }
    // The finished list, in the order the controls were added.
    const std::vector<EDITOR_CONTROL_TYPE>& Controls() const { return m_a; }

private:
    // Two label/edit pairs on one row: the first at x, the second at the right column xr.
    void Pair(const char* szA, int nLabelA, int nA, const char* szB, int nLabelB, int nB, int x, int xr, int y) {
        Label(szA, nLabelA, x, y, 42);
        Edit(nA, x + 42, y, 32);
        Label(szB, nLabelB, xr, y, 36);
        Edit(nB, xr + 38, y, 32);
    }
    // One label with the X and Y edits side by side at x+80 and x+118.
    void Triple(const char* szLabel, int nLabel, int nU, int nV, int x, int y) {
        Label(szLabel, nLabel, x, y, 70);
        Edit(nU, x + 80, y, 34);
        Edit(nV, x + 118, y, 34);
    }
    // Winding drop list and three labelled edits stacked at fixed offsets below y.
    void Section(int nWindingLabel, int nWinding, const char* szInc, int nIncLabel, int nInc, const char* szMin,
                 int nMinLabel, int nMin, const char* szMax, int nMaxLabel, int nMax, int x, int y) {
        Label("Winding:", nWindingLabel, x, y, 70);
        Drop(nWinding, x + 80, y, 60);
        Label(szInc, nIncLabel, x, y + 13, 78);
        Edit(nInc, x + 80, y + 13, 34);
        Label(szMin, nMinLabel, x, y + 25, 78);
        Edit(nMin, x + 80, y + 25, 34);
        Label(szMax, nMaxLabel, x, y + 37, 78);
        Edit(nMax, x + 80, y + 37, 34);
    }

    std::vector<EDITOR_CONTROL_TYPE> m_a;
};

// 515 x 305: the material list, general settings, shared objects, blending and the height map down the
// left, the two texture maps in the middle and at the right, the buttons at the bottom left.
std::vector<EDITOR_CONTROL_TYPE> BuildControls() {
    Layout l;
    // Left column origin and width, shared by every group box down the left side.
    const int x = 7, w = 160;
    l.Label("Material:", IDC_MTL_LIST_LABEL, x, 6, 34);
    l.Add(PLAT_CLASS_COMBOBOX, "", IDC_MTL_LIST, kDrop, x + 36, 6, w - 36, 12);

    l.Group("General", IDC_MTL_GENERAL, x, 22, w, 114);
    const int gx = x + 6;
    int y = 33;
    l.Label("Ambient && Diffuse:", IDC_MTL_DIFFUSE_LABEL, gx, y, 80);
    l.Add(PLAT_CLASS_STATIC, "", IDC_MTL_DIFFUSE, kSwatch, gx + 82, y, 40, 11);
    y += 12;
    l.Label("Specular:", IDC_MTL_SPECULAR_LABEL, gx, y, 80);
    l.Add(PLAT_CLASS_STATIC, "", IDC_MTL_SPECULAR, kSwatch, gx + 82, y, 40, 11);
    y += 12;
    l.Label("Softness:", IDC_MTL_SOFTNESS_LABEL, gx, y, 70);
    l.Edit(IDC_MTL_SOFTNESS, gx + 82, y, 40);
    y += 12;
    l.Label("Opacity:", IDC_MTL_OPACITY_LABEL, gx, y, 70);
    l.Edit(IDC_MTL_OPACITY, gx + 82, y, 40);
    y += 13;
    l.Check("Opacity Fade", IDC_MTL_FADE, gx, y, 60);
    l.Drop(IDC_MTL_FADE_WINDING, gx + 82, y, 60);
    y += 13;
    l.Label("Minimum:", IDC_MTL_FADE_MIN_LABEL, gx, y, 40);
    l.Edit(IDC_MTL_FADE_MIN, gx + 40, y, 32);
    l.Label("Maximum:", IDC_MTL_FADE_MAX_LABEL, gx + 76, y, 40);
    l.Edit(IDC_MTL_FADE_MAX, gx + 116, y, 32);
    y += 12;
    l.Label("Increment:", IDC_MTL_FADE_INC_LABEL, gx, y, 40);
    l.Edit(IDC_MTL_FADE_INC, gx + 40, y, 32);
    y += 13;
    l.Check("Two Sided", IDC_MTL_TWO_SIDED, gx, y, 60);
    l.Check("Terrain Style", IDC_MTL_TERRAIN, gx + 76, y, 66);
    // Separators here and below are given fixed ids because nothing else refers to them.
    l.Line(1068, gx, 133, w - 12);

    l.Group("Shared Objects", IDC_MTL_SHARED_GROUP, x, 139, w, 62);
    l.Add(PLAT_CLASS_LISTBOX, "", IDC_MTL_SHARED, WS_BORDER | WS_VSCROLL | WS_TABSTOP, gx, 150, w - 12, 46);
    l.Group("Blending", IDC_MTL_BLENDING_GROUP, x, 203, w, 27);
    l.Drop(IDC_MTL_BLENDING, gx, 214, w - 12);
    l.Group("Height Map", IDC_MTL_HEIGHT_GROUP, x, 232, w, 52);
    l.File("Map:", IDC_MTL_HEIGHT_LABEL, IDC_MTL_HEIGHT_FILE, IDC_MTL_HEIGHT_BROWSE, gx, 243, w - 12);
    l.Label("Terrain Offset (Y):", IDC_MTL_TERRAIN_OFFSET_LABEL, gx, 256, 80);
    l.Edit(IDC_MTL_TERRAIN_OFFSET, gx + 82, 256, 40);
    l.Label("Terrain Scale (Y):", IDC_MTL_TERRAIN_SCALE_LABEL, gx, 268, 80);
    l.Edit(IDC_MTL_TERRAIN_SCALE, gx + 82, 268, 40);
    l.Line(1075, x, 286, w);
    l.Add(PLAT_CLASS_BUTTON, "&Apply", IDC_MTL_APPLY, kButton, x, 289, 50, 13);
    l.Add(PLAT_CLASS_BUTTON, "&OK", IDC_MTL_OK, kButton, x + 55, 289, 50, 13);
    l.Add(PLAT_CLASS_BUTTON, "&Cancel", IDC_MTL_CANCEL, kButton, x + 110, 289, 50, 13);

    // Both maps are 166 wide and 296 high; map 2 starts at 342, leaving 4 units between the boxes
    // and ending at 508 inside the 515-wide dialog.
    l.Map(kMaps[0], 172, 4, 166, 296, false);
    l.Map(kMaps[1], 342, 4, 166, 296, true);
    // The separators left over sit under the group boxes' captions.
    l.Line(1110, 178, 14, 154);
    l.Line(1119, 348, 14, 154);
    l.Line(1131, 13, 31, 148);
    l.Line(1135, 13, 241, 148);
    return l.Controls();
}

// Reads the live box on the dialog, not a record value.
bool IsChecked(int nId) { return G_IsDlgButtonChecked(E().hWnd, nId); }

// Linear search; an id with no entry gives null, and callers then do nothing.
const GROUP_TYPE* FindGroup(int nGroup) {
    for (const GROUP_TYPE& g : kGroups)
        if (g.nGroup == nGroup) return &g;
    return nullptr;
}

// Disabling a map group also disables its animation groups through the recursion; enabling it
// enables them all, whatever their boxes say.
void EnableGroupControls(const GROUP_TYPE& g, bool bEnable) {
    for (int nId : g.anIds) G_EnableDlgItem(E().hWnd, nId, bEnable);
    for (int nSub : g.anSubGroups)
        if (const GROUP_TYPE* p = FindGroup(nSub)) EnableGroupControls(*p, bEnable);
}

// A map's "Enable Map" (or the terrain style switching the second map on): the map's group follows the
// box; a map switched on gets its animation groups from their boxes.
void FollowMapBox(const MATERIAL_MAP_IDS_TYPE& m) {
    // Because enabling the map group switches every animation group on, each is then set back from
    // its own box; without this, a map switched on would show animation fields that are unticked.
    const bool bOn = IsChecked(m.nEnable);
    G_EnableMaterialGroup(m.nMapGroup, bOn);
    if (!bOn) return;
    G_EnableMaterialGroup(m.nTranslateGroup, IsChecked(m.nTranslate));
    G_EnableMaterialGroup(m.nRotateGroup, IsChecked(m.nRotate));
    G_EnableMaterialGroup(m.nScaleGroup, IsChecked(m.nScale));
}

// Switching terrain style on forces map 2 on, ticks its Enable Map box and sets its animation
// groups from their boxes. Switching it off clears the blot and height file names but leaves map 2
// as it is.
void OnTerrainStyle() {
    const bool bOn = IsChecked(IDC_MTL_TERRAIN);
    G_EnableMaterialGroup(MTL_GROUP_TERRAIN, bOn);
    if (bOn) {
        const MATERIAL_MAP_IDS_TYPE& m = kMaps[1];
        G_EnableMaterialGroup(MTL_GROUP_MAP2, true);
        G_EnableMaterialGroup(m.nTranslateGroup, IsChecked(m.nTranslate));
        G_EnableMaterialGroup(m.nRotateGroup, IsChecked(m.nRotate));
        G_EnableMaterialGroup(m.nScaleGroup, IsChecked(m.nScale));
        G_CheckDlgButton(E().hWnd, IDC_MTL_MAP2_ENABLE, true);
    } else {
        G_SetDlgItemText(E().hWnd, IDC_MTL_BLOT_FILE, "");
        G_SetDlgItemText(E().hWnd, IDC_MTL_HEIGHT_FILE, "");
    }
}

// The colour dialog over the editor on a record colour; a chosen colour repaints the swatch and becomes
// the record's colour.
void OnSwatch(int nId) {
    // Does nothing without records or with the current index outside 0..nCount-1.
    if (!E().pRecords || E().nCurrent < 0 || E().nCurrent >= E().nCount) return;
    MATERIAL_EDIT_TYPE& r = E().pRecords[E().nCurrent];
    float* pColor = nId == IDC_MTL_DIFFUSE ? r.afDiffuse : r.afSpecular;
    COLORREF_TYPE nColor = 0;
    // Only a return of 1 counts as a choice; anything else leaves both the swatch and the record
    // unchanged. The custom colours persist in the editor state between calls.
    if (ColorDialog(E().hWnd, G_EditorColor(pColor), E().anCustomColors, &nColor) != 1) return;
    if (nId == IDC_MTL_DIFFUSE)
        G_SetDiffuseSwatch(nColor);
    else
        G_SetSpecularSwatch(nColor);
    float afRGBA[4] = {};
    G_EditorColorToFloats(nColor, afRGBA);
    // Only red, green and blue are written back; the record's fourth component is left as it was.
    std::memcpy(pColor, afRGBA, 3 * sizeof(float));
}

// A texture picker: the chosen file's name and extension into the read-only edit.
void OnBrowse(int nFileEdit, bool bMapFolder) {
    // Map textures start in the map directory followed by the map title; blot and height maps
    // start in the texture directory. A null directory is replaced by an empty string.
    char szFolder[kPathSize * 2] = {};
    if (bMapFolder)
        G_StrFormat("%s\\%s", -1, szFolder, sizeof(szFolder), nullptr, g_pszMapDir ? g_pszMapDir : "", g_szMapTitle);
    else
        G_StrCopy(g_pszTextureDir ? g_pszTextureDir : "", szFolder, static_cast<int>(sizeof(szFolder)) - 1);
    char szPath[kPathSize] = {};
    if (OpenDialog(E().hWnd, "Load Texture", szFolder, kTextureFilter, szPath, sizeof(szPath)) != 1) return;
    FILE_STRING_PARSE_TYPE parse;
    // Sized beyond the longest name the length check lets through, so the formatted name always
    // fits.
    char szName[MTL_FILE_NAME_SIZE * 2 + 2] = {};
    // The record's name field holds 255 characters: a longer name and extension is refused too.
    if (!G_IsFileStringValid(szPath) || G_ParseFileString(szPath, &parse) != 1 ||
        G_StrLen(parse.szFileName) + 1 + G_StrLen(parse.szExtension) > MTL_FILE_NAME_SIZE - 1) {
        P_MaterialError(E().hWnd, "Error parsing selected file string.");
        return;
    }
    // Only the file name and extension are kept, not the folder.
    G_StrFormat("%s.%s", -1, szName, sizeof(szName), nullptr, parse.szFileName, parse.szExtension);
    G_SetDlgItemText(E().hWnd, nFileEdit, szName);
}

// Returns true when the id belongs to a control handled here, so the dialog procedure reports the
// command as processed.
bool OnClick(int nId) {
    switch (nId) {
        case IDC_MTL_DIFFUSE:
        case IDC_MTL_SPECULAR: OnSwatch(nId); return true;
        case IDC_MTL_FADE: G_EnableMaterialGroup(MTL_GROUP_FADE, IsChecked(IDC_MTL_FADE)); return true;
        case IDC_MTL_TERRAIN: OnTerrainStyle(); return true;
        case IDC_MTL_MAP1_ENABLE: FollowMapBox(kMaps[0]); return true;
        case IDC_MTL_MAP2_ENABLE: FollowMapBox(kMaps[1]); return true;
        case IDC_MTL_MAP1_BROWSE: OnBrowse(IDC_MTL_MAP1_FILE, true); return true;
        case IDC_MTL_MAP2_BROWSE: OnBrowse(IDC_MTL_MAP2_FILE, true); return true;
        case IDC_MTL_BLOT_BROWSE: OnBrowse(IDC_MTL_BLOT_FILE, false); return true;
        case IDC_MTL_HEIGHT_BROWSE: OnBrowse(IDC_MTL_HEIGHT_FILE, false); return true;
        case IDC_MTL_APPLY: G_OnMaterialApply(); return true;
        case IDC_MTL_OK: G_OnMaterialOK(); return true;
        case IDC_MTL_CANCEL: G_OnMaterialCancel(); return true;
        default: break;
    }
    // The Translate, Rotate and Scale boxes of either map each switch just their own animation
    // group.
    for (const MATERIAL_MAP_IDS_TYPE& m : kMaps) {
        if (nId == m.nTranslate) return G_EnableMaterialGroup(m.nTranslateGroup, IsChecked(nId)), true;
        if (nId == m.nRotate) return G_EnableMaterialGroup(m.nRotateGroup, IsChecked(nId)), true;
        if (nId == m.nScale) return G_EnableMaterialGroup(m.nScaleGroup, IsChecked(nId)), true;
    }
    return false;
}

// Frees the old brush before making the new one, so each swatch owns at most one brush; the stored
// colour is what WM_CTLCOLORSTATIC paints with.
void SetSwatch(PLAT_HBRUSH* phBrush, uint32_t* pnColor, int nId, uint32_t nColor) {
    if (*phBrush) G_PlatDeleteObject(*phBrush);
    *phBrush = G_PlatCreateSolidBrush(nColor);
    *pnColor = nColor;
    // The redraw makes the swatch ask for its colours again and pick up the new brush; with no
    // dialog it is skipped.
    if (PLAT_HWND h = P_MaterialItem(nId)) G_PlatRedrawWindow(h);
}

}  // namespace

// ----- Shared helpers -----

const MATERIAL_MAP_IDS_TYPE& P_MaterialMapIds(int nMap) { return kMaps[nMap == 1 ? 1 : 0]; }

// Gives null while no dialog exists, so callers may ask for items at any time.
PLAT_HWND P_MaterialItem(int nId) { return E().hWnd ? G_PlatGetDlgItem(E().hWnd, nId) : nullptr; }

CGameMap* P_MaterialEditedMap() {
    // Only the map the editor was opened for counts: when no map is loaded, or the loaded map
    // differs from E().pMap, there is nothing to edit.
    if (!g_bMapLoaded || !g_pGameMap || g_pGameMap != E().pMap) return nullptr;
    return g_pGameMap;
}

// True only with the edited map, a dialog and at least one record.
bool P_MaterialReady() { return P_MaterialEditedMap() && E().hWnd && E().pRecords && E().nCount > 0; }

void P_MaterialError(PLAT_HWND hOwner, const char* szText) {
    G_EditorMessage(hOwner, szText, kErrorTitle, MB_OK | MB_ICONEXCLAMATION);
}

// Also resets the count and the current index; a second call finds no records and only resets them
// again.
void P_FreeMaterialRecords() {
    if (E().pRecords) G_GetMemoryManager()->Free(E().pRecords);
    E().pRecords = nullptr;
    E().nCount = 0;
    E().nCurrent = 0;
}

// ----- Dialog -----

int G_CreateMaterialEditor(PLAT_HWND hParent, void* hInstance) {
    // Returns 3 for a missing parent or instance, 0 when the dialog or its lists cannot be made,
    // and 1 on success.
    if (!hParent || !hInstance) return 3;
    // Any existing dialog is destroyed first, so there is only ever one editor window.
    if (E().hWnd) G_DestroyMaterialEditor();
    const std::vector<EDITOR_CONTROL_TYPE> aControls = BuildControls();
    PLAT_HWND h = G_CreateEditorDialog(kTitle, kWidth, kHeight, aControls.data(), static_cast<int>(aControls.size()),
                                       hParent, G_MaterialEditorProc);
    if (!h) return 0;
    E().hWnd = h;
    E().bVisible = 0;
    E().hMaterialList = G_PlatGetDlgItem(h, IDC_MTL_LIST);
    E().hBlendingList = G_PlatGetDlgItem(h, IDC_MTL_BLENDING);
    // Without both combos the editor cannot run, so the half-made dialog is torn down.
    if (!E().hMaterialList || !E().hBlendingList) {
        G_DestroyMaterialEditor();
        return 0;
    }
    // Both combos share G_MaterialListProc; the first procedures saved here are what it forwards
    // to, so they must be stored before the combos receive further messages.
    E().pfnMaterialListProc = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(E().hMaterialList, GWLP_WNDPROC, reinterpret_cast<intptr_t>(G_MaterialListProc)));
    E().pfnBlendingListProc = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(E().hBlendingList, GWLP_WNDPROC, reinterpret_cast<intptr_t>(G_MaterialListProc)));
    // The entries are added in kBlendNames order, so a list index converts to a mode through
    // G_ListIndexToBlendMode.
    G_ComboReset(E().hBlendingList);
    for (const char* sz : kBlendNames) G_ComboAdd(E().hBlendingList, sz);
    // Each winding list holds Wrap at index 0 and Reverse at index 1, with Wrap selected.
    for (int nId : kWindingLists) {
        PLAT_HWND hList = G_PlatGetDlgItem(h, nId);
        G_ComboReset(hList);
        G_ComboAdd(hList, "Wrap");
        G_ComboAdd(hList, "Reverse");
        G_ComboSelect(hList, 0);
    }
    return 1;
}

int G_DestroyMaterialEditor() {
    // Returns 0 when there is no dialog, 1 after destroying it.
    if (!E().hWnd) return 0;
    G_PlatDestroyWindow(E().hWnd);
    E().hWnd = nullptr;
    E().bVisible = 0;
    // The handle is cleared only after the destroy call, so a WM_DESTROY delivered during it still
    // matches hDlg and releases the brushes and records.
    SetActive(0);
    return 1;
}

int G_HideMaterialEditor() {
    if (!E().hWnd) return 0;
    G_PlatShowWindow(E().hWnd, SW_HIDE);
    E().bVisible = 0;
    return 1;
}

int G_ShowMaterialEditor() {
    if (!E().hWnd) return 0;
    // The model's material list is reset before the window shows, but only when the edited map is
    // still the loaded one.
    if (CGameMap* pMap = P_MaterialEditedMap()) pMap->GetModel()->ResetMaterialList();
    G_PlatShowWindow(E().hWnd, SW_SHOWNORMAL);
    E().bVisible = 1;
    return 1;
}

const char* G_GetMaterialEditorMapTitle() { return E().szMapTitle; }

// Returns 1 whenever a dialog exists, even for a group id that is not in kGroups.
int G_EnableMaterialGroup(int nGroup, bool bEnable) {
    if (!E().hWnd) return 0;
    if (const GROUP_TYPE* p = FindGroup(nGroup)) EnableGroupControls(*p, bEnable);
    return 1;
}

int G_UpdateMaterialGroups(int32_t n) {
    // Returns 0 when the editor is not ready and 3 for an index outside 0..nCount-1.
    if (!P_MaterialReady()) return 0;
    if (n < 0 || n >= E().nCount) return 3;
    const MATERIAL_EDIT_TYPE& r = E().pRecords[n];
    // The fade group follows the 0x200 bit of the record's flags.
    G_EnableMaterialGroup(MTL_GROUP_FADE, (r.nFlags & 0x200u) != 0);
    // Same order as FollowMapBox: the map group first, then each animation group from the record,
    // because enabling the map group switches all of them on.
    for (int k = 0; k < 2; ++k) {
        const MATERIAL_MAP_IDS_TYPE& m = kMaps[k];
        const MATERIAL_LAYER_EDIT_TYPE& l = r.aLayers[k];
        G_EnableMaterialGroup(m.nMapGroup, l.bEnabled != 0);
        if (!l.bEnabled) continue;
        G_EnableMaterialGroup(m.nTranslateGroup, l.bTranslate != 0);
        G_EnableMaterialGroup(m.nRotateGroup, l.bRotate != 0);
        G_EnableMaterialGroup(m.nScaleGroup, l.bScale != 0);
    }
    G_EnableMaterialGroup(MTL_GROUP_TERRAIN, r.bTerrainStyle != 0);
    return 1;
}

void G_SetDiffuseSwatch(uint32_t nColor) {
    SetSwatch(&E().hDiffuseBrush, &E().nDiffuseColor, IDC_MTL_DIFFUSE, nColor);
}

void G_SetSpecularSwatch(uint32_t nColor) {
    SetSwatch(&E().hSpecularBrush, &E().nSpecularColor, IDC_MTL_SPECULAR, nColor);
}

// An unknown mode gives index 0; kGlDecal, for example, gives 2.
int G_BlendModeToListIndex(uint32_t nMode) {
    for (int i = 0; i < static_cast<int>(std::size(kBlendModes)); ++i)
        if (kBlendModes[i] == nMode) return i;
    return 0;
}

// An index outside 0..4 gives kGlAdd; index 3 gives kGlModulate.
uint32_t G_ListIndexToBlendMode(int nIndex) {
    return nIndex >= 0 && nIndex < static_cast<int>(std::size(kBlendModes)) ? kBlendModes[nIndex] : kGlAdd;
}

// One procedure serves both subclassed combos; the window handle decides which first procedure the
// message goes on to.
PLAT_LRESULT G_MaterialListProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (hWnd == E().hMaterialList) {
        if (nMessage == WM_COMMAND && PLAT_HIWORD(wParam) == CBN_SELCHANGE) {
            const int nSel = G_ComboSelection(hWnd);
            // A refused store keeps the fields on the material shown: the list goes back to it as well.
            if (nSel >= 0 && G_SelectEditorMaterial(nSel, true) != 1 && E().nCurrent >= 0 && E().nCurrent < E().nCount)
                G_ComboSelect(hWnd, E().nCurrent);
        }
        // Every message, handled or not, still reaches the combo's first procedure.
        return G_PlatCallWindowProc(E().pfnMaterialListProc, hWnd, nMessage, wParam, lParam);
    }
    return G_PlatCallWindowProc(E().pfnBlendingListProc, hWnd, nMessage, wParam, lParam);
}

intptr_t G_MaterialEditorProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    switch (nMessage) {
        case WM_INITDIALOG:
            // The handle is stored here as well, so controls can be reached during initialisation.
            E().hWnd = hDlg;
            G_SetDropHeight(G_PlatGetDlgItem(hDlg, IDC_MTL_LIST), kMaterialDropHeight);
            G_SetDropHeight(G_PlatGetDlgItem(hDlg, IDC_MTL_BLENDING), kListDropHeight);
            // Both the blending list and every winding list start on their first entry.
            G_ComboSelect(G_PlatGetDlgItem(hDlg, IDC_MTL_BLENDING), 0);
            for (int nId : kWindingLists) {
                G_SetDropHeight(G_PlatGetDlgItem(hDlg, nId), kListDropHeight);
                G_ComboSelect(G_PlatGetDlgItem(hDlg, nId), 0);
            }
            return 1;
        // A deactivation clears the active flag; any other activation sets it.
        case WM_ACTIVATE: SetActive(PLAT_LOWORD(wParam) == WA_INACTIVE ? 0 : 1); return 1;
        // The editor counts as inactive for the whole time it is being moved or resized.
        case WM_ENTERSIZEMOVE: SetActive(0); return 1;
        case WM_EXITSIZEMOVE: SetActive(1); return 1;
        case WM_CTLCOLORSTATIC: {
            const PLAT_HWND hControl = reinterpret_cast<PLAT_HWND>(lParam);
            PLAT_HBRUSH hBrush = nullptr;
            uint32_t nColor = 0;
            // Only the two swatches are painted here, and only once a brush has been made for
            // them.
            if (hControl && hControl == P_MaterialItem(IDC_MTL_DIFFUSE)) {
                hBrush = E().hDiffuseBrush;
                nColor = E().nDiffuseColor;
            } else if (hControl && hControl == P_MaterialItem(IDC_MTL_SPECULAR)) {
                hBrush = E().hSpecularBrush;
                nColor = E().nSpecularColor;
            }
            // Returning 0 leaves every other static to default painting.
            if (!hBrush) return 0;
            PLAT_HDC hDC = reinterpret_cast<PLAT_HDC>(wParam);
            // The swatch background and its text background take the stored colour, and the
            // returned brush fills the rest.
            G_PlatSetBkMode(hDC, OPAQUE);
            G_PlatSetBkColor(hDC, nColor);
            return reinterpret_cast<intptr_t>(hBrush);
        }
        // The close box behaves exactly like the Cancel button.
        case WM_CLOSE: G_OnMaterialCancel(); return 1;
        case WM_DESTROY:
            // The check makes a destroy message for any other window leave the editor state alone.
            if (E().hWnd == hDlg) {
                E().hWnd = nullptr;
                E().hMaterialList = E().hBlendingList = nullptr;
                SetActive(0);
                // Deleting and clearing both brushes means a later SetSwatch starts with none to
                // free.
                for (PLAT_HBRUSH* p : {&E().hDiffuseBrush, &E().hSpecularBrush}) {
                    if (*p) G_PlatDeleteObject(*p);
                    *p = nullptr;
                }
                P_FreeMaterialRecords();
            }
            return 1;
        case WM_COMMAND:
            // Only click notifications reach OnClick; any other command is reported as not
            // handled.
            if (PLAT_HIWORD(wParam) != BN_CLICKED) return 0;  // STN_CLICKED has the same value
            return OnClick(PLAT_LOWORD(wParam)) ? 1 : 0;
        default: return 0;
    }
}
