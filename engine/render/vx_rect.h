// Integer points and rectangles of the engine: mouse positions, the viewport size, image cut-outs and the
// mouse range.
#ifndef VX_RECT_H
#define VX_RECT_H

#include <cstdint>

struct POINT_TYPE {
    int32_t x;
    int32_t y;
};

struct RECT_TYPE {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

#endif
