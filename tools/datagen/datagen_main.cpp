// The demo-data generator: writes the data tree the game loads (textures, profiles, maps, sounds, gui,
// ls, game) into the folder given, then the manifest of every file written.
//
// Usage: somnara_datagen OUTPUT_FOLDER [FONT_FILE]
// With DATAGEN_LOG set in the environment, the converter's log of every model goes to standard error.
// Everything is made by code from fixed seeds; two runs give the same bytes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/datagen/datagen.h"
#include "tools/datagen/datagen_files.h"
#include "tools/datagen/datagen_levels.h"

#ifndef DATAGEN_FONT_FILE
#define DATAGEN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace datagen {

bool Fail(const std::string& sWhat) {
    std::fprintf(stderr, "somnara_datagen: cannot make %s\n", sWhat.c_str());
    return false;
}

}  // namespace datagen

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [FONT_FILE]\n", argv[0]);
        return 2;
    }
    std::error_code error;
    const std::string sRoot = std::filesystem::absolute(argv[1], error).lexically_normal().generic_string();
    const std::string sFont = argc > 2 ? argv[2] : DATAGEN_FONT_FILE;
    const datagen::FontFace face(sFont);
    if (!face.Ok()) {
        std::fprintf(stderr, "somnara_datagen: cannot read the font %s\n", sFont.c_str());
        return 1;
    }
    const datagen::Context ctx{sRoot.size() > 1 && sRoot.back() == '/' ? sRoot.substr(0, sRoot.size() - 1) : sRoot, &face};
    datagen::RemoveEarlierTree(ctx.sRoot);
    for (const char* szFolder : datagen::g_aDataFolders)
        if (!datagen::MakeFolders(ctx.Path(szFolder))) return datagen::Fail(ctx.Path(szFolder)), 1;
    if (!datagen::WriteFonts(ctx) || !datagen::WritePictures(ctx) || !datagen::WriteSounds(ctx) ||
        !datagen::WriteModels(ctx) || !datagen::WriteLevels(ctx))
        return 1;
    // The manifest goes last, so that its presence means a complete tree.
    if (!datagen::WriteFile(ctx.Path(datagen::kManifestName), datagen::BuildManifest(ctx.sRoot)))
        return datagen::Fail(datagen::kManifestName), 1;
    return 0;
}
