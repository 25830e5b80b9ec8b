// The program's window images: icon group 106 (the moon, 16 x 16, 32 x 32 and 48 x 48) and cursor 114 (a
// 32 x 32 black and white arrow), kept as XPM pictures beside this file and built into the program.
#ifndef SHELL_IMAGES_H
#define SHELL_IMAGES_H

#include <cstdint>
#include <vector>

// One picture decoded to 4 bytes a pixel (red, green, blue, alpha; "None" is alpha 0), with the hot spot
// the picture names (0, 0 when it names none).
struct SHELL_IMAGE_TYPE {
    int nWidth = 0;
    int nHeight = 0;
    int nHotX = 0;
    int nHotY = 0;
    std::vector<uint8_t> pixels;
};

// Decodes an XPM picture (one or two characters a pixel, colours "#rrggbb" or "None"); false when the
// picture is malformed.
bool G_DecodeXPM(const char* const* pLines, int nLines, SHELL_IMAGE_TYPE* pImage);

// Gives a registered window class the icons of group 106 and cursor 114; false when the platform refuses
// them (the window then shows the window system's own).
bool G_SetClassImages(const char* szClassName);

#endif
