// The program's window images, decoded from the XPM pictures kept beside this file.
#include "game/shell/shell_images.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/plat_window.h"

namespace {

#include "game/shell/shell_cursor114.xpm"
#include "game/shell/shell_icon106_16.xpm"
#include "game/shell/shell_icon106_32.xpm"
#include "game/shell/shell_icon106_48.xpm"

// Passes the array's own element count as the line count, so each built-in picture's line total is
// checked against its header without a separate number.
template <size_t N>
bool Decode(const char* const (&aLines)[N], SHELL_IMAGE_TYPE* pImage) {
    return G_DecodeXPM(aLines, static_cast<int>(N), pImage);
}

// The value of one hexadecimal digit in either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "None" into four bytes; false for anything else.
bool ParseColour(const char* sz, uint8_t* pRGBA) {
    if (strcmp(sz, "None") == 0) {
        std::memset(pRGBA, 0, 4);
        return true;
    }
    // Anything other than '#' followed by exactly six characters is refused before the digits are
    // read.
    if (sz[0] != '#' || strlen(sz) != 7) return false;
    for (int i = 0; i < 3; ++i) {
        const int nHigh = HexDigit(sz[1 + 2 * i]), nLow = HexDigit(sz[2 + 2 * i]);
        if (nHigh < 0 || nLow < 0) return false;
        // Example: "#ff8000" gives 255, 128 and 0, then alpha 255.
        pRGBA[i] = static_cast<uint8_t>(nHigh * 16 + nLow);
    }
    pRGBA[3] = 255;
    return true;
}

}  // namespace

bool G_DecodeXPM(const char* const* pLines, int nLines, SHELL_IMAGE_TYPE* pImage) {
    if (!pLines || nLines < 1 || !pImage || !pLines[0]) return false;
    int nWidth = 0, nHeight = 0, nColours = 0, nChars = 0, nHotX = 0, nHotY = 0;
    // The first line holds width, height, colour count and characters per pixel, optionally
    // followed by the hot spot. Any field count other than 4 or 6, such as 5, is refused.
    const int nFields = std::sscanf(pLines[0], "%d %d %d %d %d %d", &nWidth, &nHeight, &nColours, &nChars, &nHotX, &nHotY);
    if (nFields != 4 && nFields != 6) return false;
    // The line total must match exactly: a 32 x 32 picture with 2 colours needs 1 + 2 + 32 = 35
    // lines.
    if (nWidth < 1 || nHeight < 1 || nWidth > 256 || nHeight > 256 || nColours < 1 || nChars < 1 || nChars > 2 ||
        nLines != 1 + nColours + nHeight)
        return false;
    if (nFields == 4) nHotX = nHotY = 0;
    if (nHotX < 0 || nHotY < 0 || nHotX >= nWidth || nHotY >= nHeight) return false;
    std::string aKeys[256];
    uint8_t aColours[256][4] = {};
    if (nColours > 256) return false;
    for (int i = 0; i < nColours; ++i) {
        const char* sz = pLines[1 + i];
        // Each colour line is a key of nChars characters, then " c ", then the colour text.
        if (!sz || static_cast<int>(strlen(sz)) < nChars + 5) return false;
        aKeys[i].assign(sz, static_cast<size_t>(nChars));
        const char* szRest = sz + nChars;
        if (std::strncmp(szRest, " c ", 3) != 0 || !ParseColour(szRest + 3, aColours[i])) return false;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(nWidth) * nHeight * 4);
    for (int y = 0; y < nHeight; ++y) {
        const char* szRow = pLines[1 + nColours + y];
        if (!szRow || static_cast<int>(strlen(szRow)) != nWidth * nChars) return false;
        for (int x = 0; x < nWidth; ++x) {
            int nFound = -1;
            for (int i = 0; i < nColours && nFound < 0; ++i)
                if (aKeys[i].compare(0, std::string::npos, szRow + x * nChars, static_cast<size_t>(nChars)) == 0) nFound = i;
            if (nFound < 0) return false;
            std::memcpy(&pixels[(static_cast<size_t>(y) * nWidth + x) * 4], aColours[nFound], 4);
        }
    }
    // pImage is written only here, so a failed decode leaves it as it was.
    pImage->nWidth = nWidth;
    pImage->nHeight = nHeight;
    pImage->nHotX = nHotX;
    pImage->nHotY = nHotY;
    pImage->pixels = std::move(pixels);
    return true;
}

bool G_SetClassImages(const char* szClassName) {
    SHELL_IMAGE_TYPE aIcons[3], cursor;
    // All four pictures are decoded before anything reaches the platform, so a malformed one
    // changes no class image.
    if (!Decode(s_aIcon106_16, &aIcons[0]) || !Decode(s_aIcon106_32, &aIcons[1]) || !Decode(s_aIcon106_48, &aIcons[2]) ||
        !Decode(s_aCursor114, &cursor))
        return false;
    PLAT_IMAGE_TYPE aPlat[3];
    // The platform images borrow the decoded vectors' pixels, which live until this function
    // returns.
    for (int i = 0; i < 3; ++i) aPlat[i] = {aIcons[i].nWidth, aIcons[i].nHeight, aIcons[i].pixels.data()};
    const PLAT_IMAGE_TYPE platCursor = {cursor.nWidth, cursor.nHeight, cursor.pixels.data()};
    const bool bIcons = G_PlatSetClassIcons(szClassName, aPlat, 3);
    // The cursor is set even when the icons were refused; the result is true only when both calls
    // succeeded.
    const bool bCursor = G_PlatSetClassCursor(szClassName, &platCursor, cursor.nHotX, cursor.nHotY);
    return bIcons && bCursor;
}
