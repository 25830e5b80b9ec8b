// Stand-ins for the gameplay services of the entities (ent_services.h) that record what the entities asked
// for, and a trigger script loaded into the current map whose events call a recording test command.
#ifndef ENT_SERVICES_FAKE_H
#define ENT_SERVICES_FAKE_H

#include <string>
#include <vector>

#include "engine/render/vx_model.h"
#include "game/entities/ent_services.h"
#include "game/world/world_map.h"
#include "tests/common/test_util.h"
#include "world_fixture.h"

namespace enttest {

struct DrawnItem {
    CVector3 position;
    uint8_t nItem;
    int32_t nFrame;
};

// What the entities asked of the gameplay, and what the gameplay answers.
struct ServicesLog {
    std::vector<uint8_t> given;
    std::vector<uint8_t> sounds;
    std::vector<DrawnItem> drawn;
    bool abOwned[ENTITY_ITEM_COUNT] = {};
    CModel* pStockItems = nullptr;
    CTexture* apSprites[ENTITY_SPRITE_COUNT] = {};
    bool bSprites = true;
};

inline ServicesLog* g_pServicesLog = nullptr;

inline void FakeGive(uint8_t n) { g_pServicesLog->given.push_back(n); }
inline uint8_t FakeOwns(uint8_t n) { return n < ENTITY_ITEM_COUNT && g_pServicesLog->abOwned[n] ? 1 : 0; }
inline void FakeSound(uint8_t n) { g_pServicesLog->sounds.push_back(n); }
inline int FakeDrawItem(const CVector3& p, uint8_t n, int32_t f) {
    g_pServicesLog->drawn.push_back(DrawnItem{p, n, f});
    return n < ENTITY_ITEM_COUNT ? 1 : 0;
}
inline int32_t FakeItemObject(uint8_t) { return 0; }
inline CModel* FakeStockItems() { return g_pServicesLog->pStockItems; }
inline CTexture** FakeSprites() { return g_pServicesLog->bSprites ? g_pServicesLog->apSprites : nullptr; }

// Installs the recording services for its lifetime; the placeholders come back afterwards.
class ScopedServices {
public:
    ScopedServices() {
        g_pServicesLog = &m_log;
        // Entries left null keep their placeholders.
        ENTITY_SERVICES_TYPE table{};
        table.pfnGiveItem = &FakeGive;
        table.pfnOwnsItem = &FakeOwns;
        table.pfnPlaySound = &FakeSound;
        table.pfnDrawItem = &FakeDrawItem;
        table.pfnGetItemObject = &FakeItemObject;
        table.pfnGetStockItems = &FakeStockItems;
        table.pfnGetParticleSprites = &FakeSprites;
        G_SetEntityServices(&table);
    }
    ~ScopedServices() {
        G_SetEntityServices(nullptr);
        g_pServicesLog = nullptr;
    }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;
    ServicesLog& Log() { return m_log; }

private:
    ServicesLog m_log;
};

inline std::vector<std::string> g_commands;  // parameter texts of "testcmd", in call order
inline void TestCommand(const char* szParams) { g_commands.push_back(szParams ? szParams : ""); }

// A console with the command "testcmd" and a trigger script loaded into the map from the text.
class ScopedTriggers {
public:
    ScopedTriggers(CGameMap* pMap, const std::string& sScript) {
        g_commands.clear();
        m_shell.Register("testcmd", &TestCommand);
        vxtest::WriteFileBytes(m_dir.File("triggers.txt"), sScript);
        m_nLoad = pMap->GetTriggerScript()->Load(pMap->GetEntitySet(), m_dir.File("triggers.txt").c_str());
    }
    int LoadResult() const { return m_nLoad; }

private:
    worldtest::ScopedShell m_shell;
    vxtest::TempDir m_dir;
    int m_nLoad = 0;
};

}  // namespace enttest

#endif
