// Parameter-text values and random ranges: typed values read from the value text of key-and-value lines
// with a fallback, and random draws for a minimum-maximum range with the engine's sign and lower-bound
// rules (the particle effects and the game's parameter readers use both).
#ifndef VX_PARAMS_H
#define VX_PARAMS_H

#include "core/vxc_random.h"
#include "engine/math/vx_vector.h"

// A range: minimum, then maximum.
template <typename T>
struct VX_CLAMP_TYPE {
    T min;
    T max;
};

// The value of the text, or the default when the text is null or not of the type (the class test is
// strict: "2" is no float, "2.0" no integer, "1" no bool; bools are the words "true" and "false").
VX_API float G_ExtractFloat(const char* szText, float fDefault);
VX_API bool G_ExtractBool(const char* szText, bool bDefault);
VX_API int G_ExtractInt(const char* szText, int nDefault);
VX_API uint64_t G_ExtractUInt64(const char* szText, uint64_t nDefault);

// A value up to the maximum with a random sign (always negative when both limits are), raised to the
// minimum when below it; there is no upper clamp. Magnitudes have a resolution of 0.001. Each value uses
// two draws of the generator (one when both limits are negative). 0 for a null generator.
VX_API float G_GenRandomVal(CRandom* pRandom, VX_CLAMP_TYPE<float> range);
// The same on the integer limits, truncated toward zero and held within the int range.
VX_API int G_GenRandomInt(CRandom* pRandom, VX_CLAMP_TYPE<int>& range);
// The same per component: the three magnitudes x, y, z are drawn first, then the signs; (0, 0, 0) for a
// null generator.
VX_API CVector3 G_GenRandomVector(CRandom* pRandom, VX_CLAMP_TYPE<CVector3>& range);
// Red, green, blue and alpha drawn as 0..255 times 0.0039215, each clamped into the range; (0, 0, 0, 1) for
// a null generator.
VX_API VX_COLOR_RGBA_TYPE G_GenRandomColor(CRandom* pRandom, VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE>& range);

#endif
