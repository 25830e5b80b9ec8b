/*
 * Turns a format text and a list of typed arguments into pieces handed to a receiver.
 * G_StrFormat_Walk calls G_StrFormat_NextToken starting just past the previous token and pairs
 * each token with the next argument in order, and TokenText produces the token's text. The
 * receiver gets the literal run before each token, then that token's text, and finally the
 * remaining tail. Number texts are written into one conversion buffer reused by every token of a
 * walk, so a receiver must copy each piece before returning. G_StrFormatArgs plugs in BufferPiece
 * to fill a fixed, terminated output buffer.
 */
#include "core/vxc_format.h"

#include <cstring>
#include <string_view>

#include "core/vxc_strfunc.h"

namespace {

// Token names; index + 1 is the token kind.
constexpr std::string_view s_aTokenNames[] = {"y",  "c",   "sc",   "uc",   "ss", "us", "n", "sn", "un", "u", "l", "sl",
                                              "ul", "n64", "sn64", "un64", "f",  "d",  "b", "bt", "p",  "s", "sz"};
// There are 23 names, in the same order as STRFORMAT_Y through STRFORMAT_SZ.
const int s_nTokenNameCount = static_cast<int>(sizeof(s_aTokenNames) / sizeof(s_aTokenNames[0]));

// Size of the conversion buffer a token's text is produced in.
const int s_nConvertSize = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Kind of the token name that is exactly the nLength characters at szName, or 0.
int MatchName(const char* szName, int nLength) {
    for (int i = 0; i < s_nTokenNameCount; ++i) {
        if (s_aTokenNames[i] == std::string_view(szName, static_cast<size_t>(nLength))) return i + 1;
    }
    return 0;
}

// szText points into the conversion buffer, a string literal or the argument's own text. It is not
// cut to the piece, so receivers read exactly nLength characters.
struct PIECE_TYPE {
    const char* szText;
    int nLength;
    bool bMarker;  // a missing or mismatch marker in place of the token's text
};

PIECE_TYPE MakePiece(const char* szText) { return {szText, static_cast<int>(strlen(szText)), false}; }
PIECE_TYPE MakeMarker(const char* szText) { return {szText, static_cast<int>(strlen(szText)), true}; }

// Produces the text of one token from its argument. Number texts go into szBuffer (s_nConvertSize + 1 bytes);
// a text argument is handed on as it is.
PIECE_TYPE TokenText(const STRFORMAT_TOKEN_TYPE& token, const VXC_FORMAT_ARG_TYPE* pArg, char* szBuffer) {
    // A token past the last argument gets the missing marker, and no argument memory is read.
    if (!pArg) return MakeMarker(VXC_FORMAT_MISSING_TEXT);
    const int nRadix = token.nHex ? 16 : 10;
    szBuffer[0] = '\0';

    switch (token.nKind) {
    case STRFORMAT_F:
    case STRFORMAT_D:
        if (pArg->nClass != VXC_FORMAT_ARG_TYPE::CLASS_FLOAT) return MakeMarker(VXC_FORMAT_MISMATCH_TEXT);
        // The token's number goes to the converter as its last argument. When the number is 0 or
        // absent, f uses 3 and d uses 15.
        if (token.nKind == STRFORMAT_F) {
            float fValue = static_cast<float>(pArg->fFloat);
            G_FloatToStr(&fValue, szBuffer, s_nConvertSize, token.nNumber ? token.nNumber : 3);
        } else {
            double fValue = pArg->fFloat;
            G_DoubleToStr(&fValue, szBuffer, s_nConvertSize, token.nNumber ? token.nNumber : 15);
        }
        return MakePiece(szBuffer);
    case STRFORMAT_P: {
        if (pArg->nClass != VXC_FORMAT_ARG_TYPE::CLASS_POINTER && pArg->nClass != VXC_FORMAT_ARG_TYPE::CLASS_TEXT)
            return MakeMarker(VXC_FORMAT_MISMATCH_TEXT);
        // For a text argument, %p writes the address of the text, not its characters.
        const void* pValue = pArg->nClass == VXC_FORMAT_ARG_TYPE::CLASS_TEXT ? pArg->szText : pArg->pPointer;
        G_PtrToStr(&pValue, szBuffer, s_nConvertSize, nRadix);
        return MakePiece(szBuffer);
    }
    case STRFORMAT_S:
    case STRFORMAT_SZ:
        // A null pointer argument such as nullptr, like a null char pointer, gives an empty piece
        // rather than a marker. Any non-null non-text pointer is a mismatch.
        if (pArg->nClass == VXC_FORMAT_ARG_TYPE::CLASS_POINTER && !pArg->pPointer) return {"", 0, false};
        if (pArg->nClass != VXC_FORMAT_ARG_TYPE::CLASS_TEXT) return MakeMarker(VXC_FORMAT_MISMATCH_TEXT);
        if (!pArg->szText) return {"", 0, false};
        return MakePiece(pArg->szText);
    default:
        break;
    }

    // Every other token takes an integer.
    if (pArg->nClass != VXC_FORMAT_ARG_TYPE::CLASS_INTEGER) return MakeMarker(VXC_FORMAT_MISMATCH_TEXT);
    // The integer is cut to the token's width before it is converted. In radix 10, %uc with 300
    // gives 44 and %c with 200 gives -56.
    const uint64_t nValue = pArg->nInteger;
    switch (token.nKind) {
    case STRFORMAT_Y:
    case STRFORMAT_UC: {
        uint8_t n = static_cast<uint8_t>(nValue);
        G_UCharToStr(&n, szBuffer, s_nConvertSize, nRadix);
        break;
    }
    case STRFORMAT_C:
    case STRFORMAT_SC: {
        int8_t n = static_cast<int8_t>(nValue);
        G_SCharToStr(&n, szBuffer, s_nConvertSize, nRadix);
        break;
    }
    case STRFORMAT_SS: {
        int16_t n = static_cast<int16_t>(nValue);
        G_SShortToStr(&n, szBuffer, s_nConvertSize, nRadix);
        break;
    }
    case STRFORMAT_US: {
        uint16_t n = static_cast<uint16_t>(nValue);
        G_UShortToStr(&n, szBuffer, s_nConvertSize, nRadix);
        break;
    }
    case STRFORMAT_N:
    case STRFORMAT_SN: {
        int32_t n = static_cast<int32_t>(nValue);
        G_SIntToStr(&n, szBuffer, s_nConvertSize, nRadix);
        break;
    }
    case STRFORMAT_UN:
    case STRFORMAT_U:
    case STRFORMAT_UL: {
        uint32_t n = static_cast<uint32_t>(nValue);
        G_UIntToStr(&n, szBuffer, s_nConvertSize, nRadix);
        break;
    }
    case STRFORMAT_L:
    case STRFORMAT_SL: {
        int32_t n = static_cast<int32_t>(nValue);
        G_SLongToStr(&n, szBuffer, s_nConvertSize, nRadix);
        break;
    }
    case STRFORMAT_N64:
    case STRFORMAT_SN64: {
        int64_t n = static_cast<int64_t>(nValue);
        G_SInt64ToStr(&n, szBuffer, s_nConvertSize, nRadix);
        break;
    }
    case STRFORMAT_UN64: {
        uint64_t n = nValue;
        G_UInt64ToStr(&n, szBuffer, s_nConvertSize, nRadix);
        break;
    }
    case STRFORMAT_B:
        // Only the low byte counts here, so 256 prints "0", and %bt with 256 prints "false".
        return MakePiece(static_cast<uint8_t>(nValue) ? "1" : "0");
    case STRFORMAT_BT:
        return MakePiece(static_cast<uint8_t>(nValue) ? "true" : "false");
    default:
        break;
    }
    return MakePiece(szBuffer);
}

// Receiver of G_StrFormat: appends whole pieces to a fixed buffer while they fit.
struct BUFFER_SINK_TYPE {
    char* szOut;
    int nSize;
    int nWritten;
};

bool BufferPiece(void* pContext, const char* szPiece, int nLength, bool bUpper) {
    BUFFER_SINK_TYPE* pSink = static_cast<BUFFER_SINK_TYPE*>(pContext);
    // Pieces go in whole only, and one byte is kept for the terminator. With nSize 8 and 5
    // written, a 3-character piece is refused. That refusal stops the walk, so no later, shorter
    // piece is tried.
    if (pSink->nWritten + nLength >= pSink->nSize) return false;
    G_StrFormat_CopyPiece(pSink->szOut + pSink->nWritten, szPiece, nLength, bUpper);
    pSink->nWritten += nLength;
    pSink->szOut[pSink->nWritten] = '\0';
    return true;
}

}  // namespace

void G_StrFormat_CopyPiece(char* szDest, const char* szPiece, int nLength, bool bUpper) {
    // memmove allows the source and destination to overlap. Only ASCII a-z change case.
    if (nLength <= 0) return;
    memmove(szDest, szPiece, static_cast<size_t>(nLength));
    if (!bUpper) return;
    for (int i = 0; i < nLength; ++i) {
        if (szDest[i] >= 'a' && szDest[i] <= 'z') szDest[i] = static_cast<char>(szDest[i] - 'a' + 'A');
    }
}

int G_StrFormat_NextToken(const char* szText, int nLength, int nStart, STRFORMAT_TOKEN_TYPE* pToken) {
    if (!szText || nLength == 0 || !pToken) return VXC_RESULT_BAD_PARAMS;
    if (nStart < 0) nStart = 0;
    // A '%' in the last position cannot start a token, so the scan stops one character short.
    for (int p = nStart; p < nLength - 1; ++p) {
        if (szText[p] != '%') continue;
        const char* w = szText + p + 1;
        int nWindow = nLength - (p + 1);
        // At most 8 characters after the '%' are looked at: enough for a two-character prefix, two
        // digits and a four-letter name.
        if (nWindow > 8) nWindow = 8;

        int nHex = 0;
        int nPrefix = 0;
        // A prefix is read only when more than two characters follow the '%'. A lone '0' is
        // skipped and leaves nHex at 0.
        if (nWindow > 2 && w[0] == '0') {
            if (w[1] == 'x') {
                nHex = 1;
                nPrefix = 2;
            } else if (w[1] == 'X') {
                nHex = 2;
                nPrefix = 2;
            } else {
                nPrefix = 1;
            }
        }
        int nNumber = 0;
        int nDigits = 0;
        // Digits are read only when more than two characters remain after the prefix. At most two
        // are taken, so nNumber is 0 to 99.
        if (nWindow - nPrefix > 2 && IsDigit(w[nPrefix])) {
            nNumber = w[nPrefix] - '0';
            nDigits = 1;
            if (IsDigit(w[nPrefix + 1])) {
                nNumber = nNumber * 10 + (w[nPrefix + 1] - '0');
                nDigits = 2;
            }
        }
        const char* szName = w + nPrefix + nDigits;
        // Names are tried from the longest length down, so "%sn64" is sn64 rather than s.
        // "%sample" becomes an s token of length 2 followed by the literal "ample". A '%' whose
        // following text matches no name, as in "%x", is passed over and stays in the literal
        // text.
        for (int nNameLength = nWindow - nPrefix - nDigits; nNameLength >= 1; --nNameLength) {
            int nKind = MatchName(szName, nNameLength);
            if (!nKind) continue;
            pToken->nKind = nKind;
            pToken->nHex = nHex;
            pToken->nPos = p;
            pToken->nLength = 1 + nPrefix + nDigits + nNameLength;
            pToken->nNumber = nNumber;
            return VXC_RESULT_OK;
        }
    }
    *pToken = STRFORMAT_TOKEN_TYPE{};
    return VXC_RESULT_EMPTY_LIST;
}

int G_StrFormat_Walk(const char* szFormat, int nLength, const VXC_FORMAT_ARG_TYPE* pArgs, int nArgCount,
                     STRFORMAT_PIECE_FUNC pfnPiece, void* pContext) {
    if (!szFormat || !pfnPiece) return VXC_RESULT_BAD_PARAMS;
    // A given length never reaches past the terminator.
    nLength = nLength < 0 ? static_cast<int>(strlen(szFormat))
                          : static_cast<int>(strnlen(szFormat, static_cast<size_t>(nLength)));
    // A null argument list counts as empty, and every token then writes the missing marker.
    if (!pArgs) nArgCount = 0;

    char szBuffer[s_nConvertSize + 1];
    int nPos = 0;
    int nNextArg = 0;
    STRFORMAT_TOKEN_TYPE token;
    while (G_StrFormat_NextToken(szFormat, nLength, nPos, &token) == VXC_RESULT_OK) {
        // nNextArg keeps advancing past nArgCount, so every token beyond the list is missing.
        // Arguments left over after the last token are ignored.
        const VXC_FORMAT_ARG_TYPE* pArg = nNextArg < nArgCount ? &pArgs[nNextArg] : nullptr;
        ++nNextArg;
        PIECE_TYPE piece = TokenText(token, pArg, szBuffer);
        // Only real token texts take the upper-case form; a marker stays as it is.
        const bool bUpper = token.nHex == 2 && !piece.bMarker;
        // The literal run before the token is sent first. If the receiver stops there, the walk
        // ends with 1 and nothing more is sent.
        if (!pfnPiece(pContext, szFormat + nPos, token.nPos - nPos, false)) return VXC_RESULT_OK;
        // nPos moves past the token, so the next search starts right after it.
        nPos = token.nPos + token.nLength;
        if (!pfnPiece(pContext, piece.szText, piece.nLength, bUpper)) return VXC_RESULT_OK;
    }
    // The tail after the last token is sent last, even when it is empty. A refusal here does not
    // change the result.
    pfnPiece(pContext, szFormat + nPos, nLength - nPos, false);
    return VXC_RESULT_OK;
}

bool G_StrFormat_ArgsPointInto(const VXC_FORMAT_ARG_TYPE* pArgs, int nArgCount, const char* pBegin, int nBytes) {
    if (!pArgs || !pBegin || nBytes <= 0) return false;
    for (int i = 0; i < nArgCount; ++i) {
        if (pArgs[i].nClass != VXC_FORMAT_ARG_TYPE::CLASS_TEXT || !pArgs[i].szText) continue;
        // Only each text's start address is tested against the range from pBegin up to pBegin +
        // nBytes.
        if (pArgs[i].szText >= pBegin && pArgs[i].szText < pBegin + nBytes) return true;
    }
    return false;
}

int G_StrFormatArgs(const char* szFormat, int nFormatLength, char* szOut, int nOutSize, int* pOutLength,
                    const VXC_FORMAT_ARG_TYPE* pArgs, int nArgCount) {
    if (!szFormat || !szOut || nOutSize <= 0) return VXC_RESULT_FAILED;
    // Terminating first keeps the output an empty string even when the first piece does not fit.
    szOut[0] = '\0';
    BUFFER_SINK_TYPE sink = {szOut, nOutSize, 0};
    G_StrFormat_Walk(szFormat, nFormatLength, pArgs, nArgCount, BufferPiece, &sink);
    // pOutLength gets the characters actually written, which falls short of the full text when a
    // piece was refused. The result is 1 either way.
    if (pOutLength) *pOutLength = sink.nWritten;
    return VXC_RESULT_OK;
}
