// Character test fixture: the generated character scene converted into profile_dir\character\character.v3d
// of a temporary folder, a texture pool standing in for the game's, a stepped core clock, and the
// character's state put back to the program's start around every test.
#ifndef TEST_PLAY_CHAR_FIXTURE_H
#define TEST_PLAY_CHAR_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/vxc_timer.h"
#include "engine/render/vx_texture.h"
#include "engine/scene/vx_ase_convert.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_profiles.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "tests/common/char_scene_writer.h"
#include "tests/common/test_util.h"

namespace chartest {

inline uint64_t g_nNowMs = 1000;
inline uint64_t SteppedClock() { return g_nNowMs; }

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_nNowMs = 1000;
        G_TimerSetClock(&SteppedClock, 0);
        m_pOldProfileDir = g_pszProfileDir;
        m_pOldPool = g_pGameTexturePool;
        std::string sDir = "Z:" + m_Dir.Path();
        for (char& c : sDir)
            if (c == '/') c = '\\';
        std::snprintf(m_szProfileDir, sizeof(m_szProfileDir), "%s", sDir.c_str());
        g_pszProfileDir = m_szProfileDir;
        g_pGameTexturePool = &m_Pool;
        G_InitInventory(&g_Inventory);
        G_ResetCharacter();
    }

    void TearDown() override {
        G_FreeProfileSlot(&g_CharacterProfile);
        G_FreeProfileSlot(&g_GuideProfile);
        G_ResetCharacter();
        G_InitInventory(&g_Inventory);
        g_pszProfileDir = m_pOldProfileDir;
        g_pGameTexturePool = m_pOldPool;
        G_TimerSetClock(nullptr, 0);
    }

    // Writes the scene as profile_dir\<sub>\<name>.v3d; false when the converter refuses it.
    bool WriteProfile(const std::string& sSub, const std::string& sName, const std::string& sAse) {
        const std::string sFolder = m_Dir.File(sSub);
        const std::string sAsePath = sFolder + "/" + sName + ".ase";
        std::error_code error;
        std::filesystem::create_directories(sFolder, error);
        if (error) return false;
        if (!vxtest::WriteFileBytes(sAsePath, sAse)) return false;
        return G_ASEToV3D(sAsePath.c_str(), (sFolder + "/" + sName + ".v3d").c_str(), nullptr) == 1;
    }

    // Writes and loads the character profile into its slot; the loader's result.
    int LoadCharacter(const vxtest::CharacterSceneOptions& options = {}) {
        EXPECT_TRUE(WriteProfile("character", "character", vxtest::CharacterSceneAse(options)));
        return G_LoadCharacterProfile(&g_CharacterProfile);
    }

    static void Advance(uint64_t nMs) { g_nNowMs += nMs; }

    vxtest::TempDir m_Dir;
    char m_szProfileDir[SHELL_DIR_SIZE] = {};
    char* m_pOldProfileDir = nullptr;
    CTexturePool* m_pOldPool = nullptr;
    CTexturePool m_Pool{64};
};

}  // namespace chartest

#endif
