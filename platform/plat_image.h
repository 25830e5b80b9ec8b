// Pictures of static picture controls (SS_BITMAP): the image is given as rows of 24-bit RGB pixels.
#ifndef PLAT_IMAGE_H
#define PLAT_IMAGE_H

#include <cstdint>

#include "platform/plat_window.h"

// Shows the picture (nWidth x nHeight pixels, rows top-down, 3 bytes a pixel) in a static picture control;
// the pixels are copied. False for a bad window, a control of another kind or a bad size.
VXC_API bool G_PlatSetStaticImage(PLAT_HWND hWnd, int nWidth, int nHeight, const uint8_t* pRgb);
// The size of the picture a static picture control shows (0 x 0 without one); false for a bad window.
VXC_API bool G_PlatGetStaticImageSize(PLAT_HWND hWnd, int* pWidth, int* pHeight);

#endif
