// A map save onto a disk that refuses the last bytes of one of its three files (the map, its materials or
// its atmosphere): the save is reported as not done, naming that file and why, and every map file keeps
// its old bytes; no temporary file is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/shell_commands.h"
#include "game/shell/shell_settings.h"
#include "game/tools/tool_builder.h"
#include "game/tools/tool_editors.h"
#include "game/world/world_map.h"
#include "game/world/world_vmp.h"
#include "tests/common/test_util.h"
#include "tests/game/map_folder_fixture.h"
#include "tests/game/map_writer.h"

namespace {

namespace fs = std::filesystem;

// Which file of the save is refused, and how the export is grown so that this file is the first one too
// large for a limit the files written before it fit under (they are written in this order).
enum SAVED_FILE_ENUM { SAVED_MAP, SAVED_MATERIALS, SAVED_ATMOSPHERE, SAVED_FILE_COUNT };
constexpr const char* kExt[SAVED_FILE_COUNT] = {".vmp", ".vxm", ".vlf"};

struct RefusedCase {
    const char* szName;
    SAVED_FILE_ENUM nRefused;
};
void PrintTo(const RefusedCase& c, std::ostream* pOut) { *pOut << c.szName; }

// The small test map, with many long-named scenery boxes (a large materials file) or many long-named
// lights (a large atmosphere file) for the file to be refused.
vxase::AseScene GrownExport(SAVED_FILE_ENUM nLarge) {
    vxase::AseScene scene = maptest::SmallExport(false);
    for (int i = 0; i < 400; ++i) {
        const std::string sName = "n" + std::to_string(i) + std::string(56, 'x');  // names hold 63 characters
        if (nLarge == SAVED_MATERIALS) scene.aObjects.push_back(maptest::BoxAt(sName, 0.0f, -6.0f, 0.0f, 0.5f));
        if (nLarge == SAVED_ATMOSPHERE && i < 150) {
            vxase::AseLight light;
            light.sName = sName;
            scene.aLights.push_back(light);
        }
    }
    return scene;
}

class SaveRefused : public gametest::MapFolderFixture, public ::testing::WithParamInterface<RefusedCase> {
protected:
    std::string Folder() { return m_Dir.File("maps/t"); }
    std::string File(int i) { return Folder() + "/t" + kExt[i]; }
};

TEST_P(SaveRefused, TheSaveIsReportedNotDoneAndTheOldFilesStay) {
    const RefusedCase& c = GetParam();
    maptest::WriteMap(Folder(), "t", GrownExport(c.nRefused));
    ASSERT_EQ(Run(MapEdit, "t").find("MapEdit"), std::string::npos) << LogText();
    ASSERT_EQ(Run(MapSave, nullptr), "MapSave: The current map has been saved.\r\n");
    size_t anSize[SAVED_FILE_COUNT];
    for (int i = 0; i < SAVED_FILE_COUNT; ++i) anSize[i] = vxtest::ReadFileBytes(File(i)).size();
    const size_t nSize = anSize[c.nRefused];
    // The last byte refused (it goes to the disk when the file is closed, or in its last write), and the
    // last whole 4 kB block with the rest (a write that goes straight to the disk).
    for (int i = 0; i < c.nRefused; ++i) ASSERT_LT(anSize[i], nSize) << "the files before it must fit: " << kExt[i];
    std::vector<size_t> aLimits = {nSize - 1};
    size_t nBefore = 0;
    for (int i = 0; i < c.nRefused; ++i) nBefore = std::max(nBefore, anSize[i]);
    if (nSize % 4096 != 0 && nSize - nSize % 4096 > nBefore + 1) aLimits.push_back(nSize - nSize % 4096 - 1);
    for (const size_t nLimit : aLimits) {
        SCOPED_TRACE("limit " + std::to_string(nLimit) + " of " + std::to_string(nSize));
        // Old files of other bytes, each of its new size.
        std::vector<std::string> aOld;
        for (int i = 0; i < SAVED_FILE_COUNT; ++i) {
            aOld.push_back(std::string(anSize[i], static_cast<char>('a' + i)));
            ASSERT_TRUE(vxtest::WriteFileBytes(File(i), aOld.back()));
        }
        std::string sReport;
        {
            vxtest::FileSizeLimit limit(nLimit);
            sReport = Run(MapSave, nullptr);
        }
        EXPECT_EQ(sReport, "MapSave: An error occured while trying to save the current map.\r\n"
                           "MapSave: Cannot write \"" +
                               G_PlatFromPosixPath(File(c.nRefused).c_str()) +
                               "\" (File too large); the map files were kept.\r\n");
        for (int i = 0; i < SAVED_FILE_COUNT; ++i)
            EXPECT_TRUE(vxtest::ReadFileBytes(File(i)) == aOld[static_cast<size_t>(i)]) << kExt[i] << " was changed";
        for (const auto& entry : fs::directory_iterator(Folder()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SaveRefused,
                         ::testing::Values(RefusedCase{"Map", SAVED_MAP}, RefusedCase{"Materials", SAVED_MATERIALS},
                                           RefusedCase{"Atmosphere", SAVED_ATMOSPHERE}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.szName); });

}  // namespace
