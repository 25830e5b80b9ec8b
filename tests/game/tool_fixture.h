// Harness of the editor tests: the memory host selected, every dialog answered by a hook that records it
// (an unexpected message box fails the test), and a small map built in memory as the current map, with
// sectors, spawn points, lights and named objects, kept in a temporary map folder for saving.
#ifndef TOOL_FIXTURE_H
#define TOOL_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "game/play/play_logic.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_editors.h"
#include "game/entities/ent_set.h"
#include "game/shell/shell_settings.h"
#include "game/world/world_map.h"
#include "platform/plat_dialog.h"
#include "platform/plat_file.h"
#include "platform/plat_window.h"
#include "tests/common/test_util.h"
#include "tests/common/window_pump.h"
#include "tests/engine/test_model_scene.h"
#include "world_fixture.h"

namespace tooltest {

// One dialog the code asked for.
struct BOX_TYPE {
    int nKind;
    std::string sText;
    std::string sCaption;
    uint32_t nType;
    uint32_t nColor;
    std::string sInitialDir;
    std::string sFilter;
};

// The answers the hook gives, in order; a dialog without a queued answer fails the test (and is cancelled).
struct ANSWER_TYPE {
    int nResult;
    std::string sPath;
    uint32_t nColor;
};

inline std::vector<BOX_TYPE>& Boxes() {
    static std::vector<BOX_TYPE> s_a;
    return s_a;
}
inline std::deque<ANSWER_TYPE>& Answers() {
    static std::deque<ANSWER_TYPE> s_a;
    return s_a;
}

inline void Hook(const PLAT_DIALOG_REQUEST_TYPE* p, PLAT_DIALOG_ANSWER_TYPE* a) {
    std::string sFilter;
    if (p->szFilter)
        for (const char* s = p->szFilter; *s; s += std::strlen(s) + 1) sFilter += std::string(s) + "|";
    Boxes().push_back({p->nKind, p->szText ? p->szText : "", p->szTitle ? p->szTitle : "", p->nFlags, p->nColor,
                       p->szInitialDir ? p->szInitialDir : "", sFilter});
    if (Answers().empty()) {
        ADD_FAILURE() << "unexpected dialog: \"" << (p->szText ? p->szText : "") << "\" ("
                      << (p->szTitle ? p->szTitle : "") << ")";
        a->nResult = p->nKind == PLAT_DIALOG_MESSAGE ? IDCANCEL : 0;
        return;
    }
    ANSWER_TYPE ans = Answers().front();
    Answers().pop_front();
    a->nResult = ans.nResult;
    std::snprintf(a->szPath, sizeof(a->szPath), "%s", ans.sPath.c_str());
    a->nColor = ans.nColor;
}

struct LIGHT_SPEC {
    int nName;  // index of the object whose name the light takes
    bool bDirectional;
    float afColor[4];
    float fIntensity;
};

// A map: one mesh per object, nSectors sector boxes, the spawn points (objects "<name>%ps") and lights.
struct MAP_SPEC {
    int nSectors = 2;
    std::vector<std::string> objects = {"rock", "tree", "floor%sector1", "start%ps", "again%ps"};
    std::vector<LIGHT_SPEC> lights;
    // Every object whose name carries an entity tag gets a placement (not only the spawn points).
    bool bEveryEntity = false;
    std::vector<modeltest::MaterialSpec> materials;  // the scene's materials (none by default)
    std::vector<int> objectMaterials;                // material of object i; -1 or missing: none
};

class ToolFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Boxes().clear();
        Answers().clear();
        G_PlatSetDialogHook(Hook);
        G_PlatSetMemoryHost(true);
        m_pOldMap = g_pGameMap;
        m_bOldLoaded = g_bMapLoaded;
        m_pszOldMapDir = g_pszMapDir;
        std::strcpy(m_szOldTitle, g_szMapTitle);
        m_sMapDir = G_PlatFromPosixPath(m_Dir.Path().c_str());
        g_pszMapDir = m_sMapDir.data();
        std::strcpy(g_szMapTitle, "t");
        std::filesystem::create_directory(m_Dir.File("t"));
    }
    void TearDown() override {
        g_pGameMap = m_pOldMap;
        g_bMapLoaded = m_bOldLoaded;
        g_pszMapDir = m_pszOldMapDir;
        std::strcpy(g_szMapTitle, m_szOldTitle);
        G_PlatSetMemoryHost(false);
        G_PlatSetDialogHook(nullptr);
        EXPECT_TRUE(Answers().empty()) << "answers left for dialogs that never came";
    }

    // Builds the map of the layout and makes it the current, loaded map.
    void BuildMap(const MAP_SPEC& layout) {
        m_pMap = std::make_unique<CGameMap>();
        VMP_FILE_TYPE d = {};
        d.nSectorCount = layout.nSectors;
        if (layout.nSectors > 0) {
            d.pSectors = AllocOf<CAABB>(layout.nSectors);
            for (int i = 0; i < layout.nSectors; ++i)
                d.pSectors[i] = CAABB(CVector3(10.0f * i, 0, 0), CVector3(10.0f * i + 9, 10, 10));
        }
        std::vector<int> aSpawns;
        for (size_t i = 0; i < layout.objects.size(); ++i) {
            const uint32_t nType = G_GetEntityTypeByName(layout.objects[i].c_str());
            if (nType == 2 || (layout.bEveryEntity && nType != 0)) aSpawns.push_back(static_cast<int>(i));
        }
        d.nEntityCount = static_cast<int32_t>(aSpawns.size());
        if (!aSpawns.empty()) d.pEntities = AllocOf<VMP_ENTITY_TYPE>(aSpawns.size());
        for (size_t k = 0; k < aSpawns.size(); ++k) {
            VMP_ENTITY_TYPE& e = d.pEntities[k];
            const std::string& s = layout.objects[static_cast<size_t>(aSpawns[k])];
            e.szName = AllocOf<char>(s.size() + 1);
            std::memcpy(e.szName, s.data(), s.size());
            e.nNameLength = static_cast<uint8_t>(s.size());
            e.nType = static_cast<uint8_t>(G_GetEntityTypeByName(s.c_str()));
            e.box = CAABB(CVector3(1, 1, 1), CVector3(2, 2, 2));
        }
        std::vector<modeltest::MeshSpec> meshes;
        std::vector<modeltest::ObjectSpec> objects;
        for (size_t i = 0; i < layout.objects.size(); ++i) {
            modeltest::MeshSpec m;
            m.nKind = VX_V3D_MESH_VERTEX_LIST;
            const float x = static_cast<float>(i);
            m.vertices = {{x, 1.5f, 1}, {x + 1, 2, 2}};
            m.indices = {0, 1};
            meshes.push_back(m);
            modeltest::ObjectSpec o;
            o.sName = layout.objects[i];
            o.nMesh = static_cast<int>(i);
            o.nMaterial = i < layout.objectMaterials.size() ? layout.objectMaterials[i] : -1;
            objects.push_back(o);
        }
        modeltest::Scene scene(layout.materials, meshes, objects, 2);
        VX_V3D_SCENE_TYPE* p = scene.Get();
        if (!layout.lights.empty()) {
            p->nLightCount = static_cast<int32_t>(layout.lights.size());
            p->pLights = AllocOf<VX_V3D_LIGHT_TYPE>(layout.lights.size());
            for (size_t i = 0; i < layout.lights.size(); ++i) {
                VX_V3D_LIGHT_TYPE& l = p->pLights[i];
                l.nName = layout.lights[i].nName;
                l.vPosition = {0, 5, 0};
                std::memcpy(l.fColor, layout.lights[i].afColor, sizeof(l.fColor));
                l.fIntensity = layout.lights[i].fIntensity;
                l.fSpotCutoff = 30.0f;
                l.fSpotExponent = 2.0f;
            }
        }
        ASSERT_EQ(1, m_pMap->M_CreateGeometry(&d));
        ASSERT_EQ(1, m_pMap->M_CreateFromScene((m_Dir.Path() + "/").c_str(), p, &d, false));
        G_FreeVMP(&d);
        for (int32_t i = 0; i < m_pMap->GetLightCount(); ++i)
            m_pMap->GetLight(i)->SetType(layout.lights[static_cast<size_t>(i)].bDirectional ? 0 : 1);
        g_pGameMap = m_pMap.get();
        g_bMapLoaded = 1;
    }

    // Queues the answers of the next dialogs.
    void Answer(int nResult, const std::string& sPath = "", uint32_t nColor = 0) {
        Answers().push_back({nResult, sPath, nColor});
    }
    // The texts of the message boxes shown so far (and forgets them).
    std::vector<std::string> TakeMessages() {
        std::vector<std::string> v;
        for (const BOX_TYPE& b : Boxes())
            if (b.nKind == PLAT_DIALOG_MESSAGE) v.push_back(b.sText);
        Boxes().clear();
        return v;
    }
    static std::string Text(PLAT_HWND h) {
        char sz[512] = {};
        G_PlatGetWindowText(h, sz, sizeof(sz));
        return sz;
    }
    static std::vector<std::string> Items(PLAT_HWND hCombo) {
        std::vector<std::string> v;
        int n = static_cast<int>(G_PlatSendMessage(hCombo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char sz[512] = {};
            G_PlatSendMessage(hCombo, CB_GETLBTEXT, static_cast<PLAT_WPARAM>(i), reinterpret_cast<PLAT_LPARAM>(sz));
            v.push_back(sz);
        }
        return v;
    }
    static int Selection(PLAT_HWND hCombo) { return static_cast<int>(G_PlatSendMessage(hCombo, CB_GETCURSEL, 0, 0)); }
    static bool Checked(PLAT_HWND h) { return G_PlatSendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    std::string MapFile(const char* szExt) { return m_Dir.File("t") + "/t" + szExt; }
    // Saves the current map with the "mapsave" command, as a developer editing it would.
    void SaveWithCommand() {
        const uint8_t bOldEdit = g_bEditMode;
        g_bEditMode = 1;
        MapSave(nullptr);
        g_bEditMode = bOldEdit;
        EXPECT_NE(m_Shell.LogText().find("MapSave: The current map has been saved.\r\n"), std::string::npos)
            << m_Shell.LogText();
    }

    template <typename T>
    static T* AllocOf(size_t n) {
        return static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(n)));
    }

    // Stands in for the program's instance handle.
    void* Instance() { return &m_nInstance; }

    worldtest::ScopedShell m_Shell;
    vxtest::TempDir m_Dir;
    std::unique_ptr<CGameMap> m_pMap;
    std::string m_sMapDir;
    CGameMap* m_pOldMap = nullptr;
    uint8_t m_bOldLoaded = 0;
    char* m_pszOldMapDir = nullptr;
    char m_szOldTitle[MAP_TITLE_SIZE] = {};
    int m_nInstance = 0;
};

// Ends the editors of a test in real GTK windows: their windows are gone, and their last events handled,
// before the next test.
inline void CloseGtkEditors() {
    G_DestroyEditors();
    vxtest::PumpUntil([] { return false; }, 50);
}

// The shell state the editor commands read (program mode, game data and edit flags, main window and
// instance): Save keeps it and points the commands at the desktop window and the given instance, with
// bEditing also at a loaded game in edit mode; Restore puts it back.
struct SHELL_STATE_TYPE {
    uint8_t nMode = 0, bData = 0, bEdit = 0;
    PLAT_HWND hMain = nullptr;
    void* hInstance = nullptr;

    void Save(void* hNewInstance, bool bEditing) {
        nMode = g_ProgramMode;
        bData = g_bGameDataLoaded;
        bEdit = g_bEditMode;
        hMain = g_hMainWnd;
        hInstance = g_hInstance;
        g_hMainWnd = G_PlatGetDesktopWindow();
        g_hInstance = hNewInstance;
        if (!bEditing) return;
        g_ProgramMode = PROGRAM_MODE_GAME;
        g_bGameDataLoaded = 1;
        g_bEditMode = 1;
    }
    void Restore() const {
        g_ProgramMode = nMode;
        g_bGameDataLoaded = bData;
        g_bEditMode = bEdit;
        g_hMainWnd = hMain;
        g_hInstance = hInstance;
    }
};

}  // namespace tooltest

#endif
