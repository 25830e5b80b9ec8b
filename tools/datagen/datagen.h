// The demo-data generator's stages. Each writes its part of the tree below the root folder and returns
// false (after printing what failed to stderr) when a file cannot be made.
#ifndef DATAGEN_H
#define DATAGEN_H

#include <string>

#include "tools/datagen/datagen_canvas.h"

namespace datagen {

struct Context {
    std::string sRoot;       // the folder beside the program (POSIX path)
    const FontFace* pFace;  // the face every text is rasterised from

    std::string Path(const std::string& sRelative) const { return sRoot + "/" + sRelative; }
};

// Prints the failure and returns false.
bool Fail(const std::string& sWhat);

// gui/tessivar_256.tga, gui/tessivar_256.fnt, gui/tessivar_512.tga, gui/tessivar_512.fnt.
bool WriteFonts(const Context& ctx);
// The six interface sheets, the HUD skin and the particle sprites in gui/; default.tga and
// cannon_shot.tga in textures/.
bool WritePictures(const Context& ctx);
// The 25 effects and the music pieces in sounds/.
bool WriteSounds(const Context& ctx);
// The menu models in gui/, the character and guide profiles and the enemy models in profiles/.
bool WriteModels(const Context& ctx);

}  // namespace datagen

#endif
