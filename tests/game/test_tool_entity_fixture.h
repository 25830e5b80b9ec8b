// Harness of the entity editor tests: the editor harness's memory host and dialog hook over a map that
// places one entity of every type (one sector), the platform with a half-transparent material, the real
// enemy kinds bound, and helpers to pick an entity and reach the controls of its panel in creation order.
#ifndef TEST_TOOL_ENTITY_FIXTURE_H
#define TEST_TOOL_ENTITY_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/enemy_table.h"
#include "game/entities/ent_services.h"
#include "game/entities/ent_set.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_entity_editor.h"
#include "tool_fixture.h"

namespace tooltest {

// One object per type, in type order, each tagged.
inline const std::vector<std::string>& EveryTypeObjects() {
    static const std::vector<std::string> s_a = {
        "plat%pf", "start%ps", "exit%pe", "climb%cb", "tele%te",  "check%ch", "give%gv", "float%fl", "door%dr",
        "hurt%hu", "bounce%bo", "emit%pt", "break%br", "cut%cs",  "enemy%es", "trig%tg", "guide%gd", "shoot%sh",
        "lock%la", "switch%sw", "again%ps"};
    return s_a;
}

class EntityEditorTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        m_SavedServices = *G_GetEntityServices();
        G_InstallEnemyServices();
        MAP_SPEC layout;
        layout.nSectors = 1;
        layout.objects = EveryTypeObjects();
        layout.bEveryEntity = true;
        modeltest::MaterialSpec half;
        half.fOpacity = 0.5f;
        layout.materials = {half};
        layout.objectMaterials = {0};
        BuildMap(layout);
    }
    void TearDown() override {
        G_DestroyEditors();
        if (m_pMap) m_pMap->Destroy();
        G_SetEntityServices(&m_SavedServices);
        ToolFixture::TearDown();
    }

    void Open() {
        ASSERT_EQ(1, G_CreateEntityEditor(G_PlatGetDesktopWindow(), Instance()));
        ASSERT_EQ(1, G_ShowEntityEditor());
    }
    PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(g_EntityEditor.hWnd, nId); }
    void Click(int nId) { ASSERT_TRUE(G_PlatUserClick(Item(nId))); }
    void Type(int nId, const std::string& s) { ASSERT_TRUE(G_PlatUserType(Item(nId), s.c_str())); }

    // The first entity of a type and its index in the set.
    CEntity* Entity(int nType) { return m_pMap->GetEntitySet()->GetTypeEntity(nType, 0); }
    int IndexOfType(int nType) {
        CEntitySet* pSet = m_pMap->GetEntitySet();
        for (int32_t i = 0; i < pSet->GetCount(); ++i)
            if (pSet->GetEntity(i) == Entity(nType)) return i;
        ADD_FAILURE() << "no entity of type " << nType;
        return -1;
    }
    void Select(int nType) { G_SelectEditorEntity(IndexOfType(nType)); }
    CEntity* Shown() { return m_pMap->GetEntitySet()->GetEntity(g_EntityEditor.nSelected); }

    // The panel's controls in creation order.
    std::vector<PLAT_HWND> PanelControls() {
        std::vector<PLAT_HWND> a;
        for (PLAT_HWND h = G_PlatGetWindow(g_EntityEditor.hPanel, GW_CHILD); h; h = G_PlatGetWindow(h, GW_HWNDNEXT))
            a.push_back(h);
        return a;
    }
    PLAT_HWND Panel(size_t n) {
        std::vector<PLAT_HWND> a = PanelControls();
        if (n >= a.size()) {
            ADD_FAILURE() << "the panel has no control " << n;
            return nullptr;
        }
        return a[n];
    }
    void PanelType(size_t n, const std::string& s) { ASSERT_TRUE(G_PlatUserType(Panel(n), s.c_str())); }
    std::vector<std::string> PanelTexts() {
        std::vector<std::string> v;
        for (PLAT_HWND h : PanelControls()) v.push_back(Text(h));
        return v;
    }
    static std::vector<std::string> ListItems(PLAT_HWND hList) {
        std::vector<std::string> v;
        const int n = static_cast<int>(G_PlatSendMessage(hList, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char sz[1200] = {};
            G_PlatSendMessage(hList, LB_GETTEXT, static_cast<PLAT_WPARAM>(i), reinterpret_cast<PLAT_LPARAM>(sz));
            v.push_back(sz);
        }
        return v;
    }
    // Applies the shown entity; the texts of the boxes shown (forgotten afterwards), answered with OK.
    std::vector<std::string> ApplyAnswering(int nExpectedResult, int nBoxes) {
        for (int i = 0; i < nBoxes; ++i) Answer(IDOK);
        EXPECT_EQ(G_OnEntityApply(), nExpectedResult);
        return TakeMessages();
    }

    ENTITY_SERVICES_TYPE m_SavedServices = {};
};

// The same with the editors in real GTK windows (not the memory host's): the shell's state is kept and put
// back, and the windows are gone, with their last events handled, before the next test.
class EntityEditorOnGtkTest : public EntityEditorTest {
protected:
    void SetUp() override {
        G_PlatSetMemoryHost(false);
        EntityEditorTest::SetUp();
        G_PlatSetMemoryHost(false);
        m_Saved.Save(Instance(), true);
    }
    void TearDown() override {
        CloseGtkEditors();
        m_Saved.Restore();
        EntityEditorTest::TearDown();
    }
    SHELL_STATE_TYPE m_Saved;
};

}  // namespace tooltest

#endif
