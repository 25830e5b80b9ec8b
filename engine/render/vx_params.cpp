#include "engine/render/vx_params.h"

#include <bit>

#include "core/vxc_strfunc.h"

namespace {

constexpr float P_MILLI = 0.001f;
constexpr float P_BYTE_TO_UNIT = 0.0039215f;
static_assert(std::bit_cast<uint32_t>(P_BYTE_TO_UNIT) == 0x3B807FEDu);

// The converted text when it classes as the type, else the default.
template <typename T>
T P_Extract(const char* szText, T def, VALUE_TYPE_ENUM eType, int (*pfnConvert)(const char*, T*)) {
    VALUE_TYPE_ENUM eFound = VALUE_TYPE_NONE;
    if (!szText || G_StrValueType(szText, &eFound) != VXC_RESULT_OK || eFound != eType) return def;
    T value = def;
    pfnConvert(szText, &value);
    return value;
}

// The draw bound for a maximum: maximum x 1000 truncated to a 32-bit integer, taken as unsigned (a
// negative maximum gives a bound near 2^32). Values beyond the integer range stop at its ends.
uint32_t P_Bound(float fHigh) {
    const float f = fHigh * 1000.0f;
    int32_t n = 0;
    if (f >= 2147483647.0f) n = INT32_MAX;
    else if (f <= -2147483648.0f) n = INT32_MIN;
    else if (f == f) n = static_cast<int32_t>(f);  // NaN stays 0
    return static_cast<uint32_t>(n);
}

float P_Magnitude(CRandom* pRandom, float fHigh) {
    return static_cast<float>(pRandom->Random(P_Bound(fHigh))) * P_MILLI;
}

// Gives the magnitude its sign (drawing one when a limit is not negative) and raises it to the minimum.
float P_SignAndClamp(CRandom* pRandom, float v, float fLow, float fHigh) {
    if (fLow >= 0.0f || fHigh >= 0.0f) {
        if (pRandom->Random(1) == 0) v = -v;
    } else {
        v = -v;
    }
    return v < fLow ? fLow : v;
}

float P_Clamp(float v, float fLow, float fHigh) {
    if (v < fLow) v = fLow;
    if (v > fHigh) v = fHigh;
    return v;
}

}  // namespace

float G_ExtractFloat(const char* szText, float fDefault) {
    return P_Extract(szText, fDefault, VALUE_TYPE_FLOAT, G_StrToFloat);
}

bool G_ExtractBool(const char* szText, bool bDefault) { return P_Extract(szText, bDefault, VALUE_TYPE_BOOL, G_StrToBool); }

int G_ExtractInt(const char* szText, int nDefault) {
    return P_Extract<int32_t>(szText, nDefault, VALUE_TYPE_INT, G_StrToSInt);
}

uint64_t G_ExtractUInt64(const char* szText, uint64_t nDefault) {
    return P_Extract(szText, nDefault, VALUE_TYPE_INT, G_StrToUInt64);
}

float G_GenRandomVal(CRandom* pRandom, VX_CLAMP_TYPE<float> range) {
    if (!pRandom) return 0.0f;
    return P_SignAndClamp(pRandom, P_Magnitude(pRandom, range.max), range.min, range.max);
}

int G_GenRandomInt(CRandom* pRandom, VX_CLAMP_TYPE<int>& range) {
    if (!pRandom) return 0;
    const float fLow = static_cast<float>(range.min), fHigh = static_cast<float>(range.max);
    // A limit near the top of the int range rounds up to 2^31 as a float: the value saturates.
    const float v = P_SignAndClamp(pRandom, P_Magnitude(pRandom, fHigh), fLow, fHigh);
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v < -2147483648.0f) return INT32_MIN;
    return static_cast<int>(v);
}

CVector3 G_GenRandomVector(CRandom* pRandom, VX_CLAMP_TYPE<CVector3>& range) {
    if (!pRandom) return CVector3(0.0f, 0.0f, 0.0f);
    const float aLow[3] = {range.min.x, range.min.y, range.min.z};
    const float aHigh[3] = {range.max.x, range.max.y, range.max.z};
    float v[3];
    for (int i = 0; i < 3; ++i) v[i] = P_Magnitude(pRandom, aHigh[i]);
    for (int i = 0; i < 3; ++i) v[i] = P_SignAndClamp(pRandom, v[i], aLow[i], aHigh[i]);
    return CVector3(v[0], v[1], v[2]);
}

VX_COLOR_RGBA_TYPE G_GenRandomColor(CRandom* pRandom, VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE>& range) {
    if (!pRandom) return VX_COLOR_RGBA_TYPE{0.0f, 0.0f, 0.0f, 1.0f};
    float c[4];
    for (float& f : c) f = static_cast<float>(pRandom->Random(255)) * P_BYTE_TO_UNIT;
    return VX_COLOR_RGBA_TYPE{P_Clamp(c[0], range.min.r, range.max.r), P_Clamp(c[1], range.min.g, range.max.g),
                              P_Clamp(c[2], range.min.b, range.max.b), P_Clamp(c[3], range.min.a, range.max.a)};
}
