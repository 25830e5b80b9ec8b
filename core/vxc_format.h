// The library's own format tokens and formatting into a fixed buffer.
//
// A token is '%', an optional "0x" (hexadecimal), "0X" (hexadecimal, upper-case) or lone "0", an optional
// one- or two-digit number, then a name: y c sc uc ss us n sn un u l sl ul n64 sn64 un64 f d b bt p s sz.
// "%%" is no escape, and a '%' that starts no token is copied as it stands.
//
// The formatting entry points (G_StrFormat, CString::Format, CLog::PrintF) are variadic templates: every
// argument travels with its type, so a token that finds no argument, or an argument of the wrong kind,
// writes a visible marker instead of reading memory it does not own. Text that comes from outside the
// program belongs in an argument ("%s"), never in the format.
#ifndef VXC_FORMAT_H
#define VXC_FORMAT_H

#include <concepts>
#include <cstddef>
#include <type_traits>

#include "core/vxc_api.h"

// What the token finder reports about one token.
struct STRFORMAT_TOKEN_TYPE {
    int32_t nKind;    // 1..23, the row of the token table
    int32_t nHex;     // 0 none, 1 "0x", 2 "0X"
    int32_t nPos;     // position of the '%'
    int32_t nLength;  // characters from the '%' through the end of the name
    int32_t nNumber;  // the one- or two-digit number, 0 when absent
};

// Token kinds (rows of the token table).
enum STRFORMAT_KIND_ENUM : int32_t {
    STRFORMAT_Y = 1,
    STRFORMAT_C,
    STRFORMAT_SC,
    STRFORMAT_UC,
    STRFORMAT_SS,
    STRFORMAT_US,
    STRFORMAT_N,
    STRFORMAT_SN,
    STRFORMAT_UN,
    STRFORMAT_U,
    STRFORMAT_L,
    STRFORMAT_SL,
    STRFORMAT_UL,
    STRFORMAT_N64,
    STRFORMAT_SN64,
    STRFORMAT_UN64,
    STRFORMAT_F,
    STRFORMAT_D,
    STRFORMAT_B,
    STRFORMAT_BT,
    STRFORMAT_P,
    STRFORMAT_S,
    STRFORMAT_SZ,
};

// Texts written in place of a token whose argument is missing or of the wrong kind.
#define VXC_FORMAT_MISSING_TEXT "<missing>"
#define VXC_FORMAT_MISMATCH_TEXT "<mismatch>"

// Finds the next token at or after nStart. 1 with the record filled; 2 with the record zeroed when there is
// none; 3 for a null text, a length of 0 or a null record.
VXC_API int G_StrFormat_NextToken(const char* szText, int nLength, int nStart, STRFORMAT_TOKEN_TYPE* pToken);

// One formatting argument with the kind of value it carries.
struct VXC_FORMAT_ARG_TYPE {
    enum CLASS_ENUM : uint8_t {
        CLASS_INTEGER = 1,  // every integer type, bool and enumerations
        CLASS_FLOAT = 2,    // float and double
        CLASS_POINTER = 3,  // any other pointer, nullptr
        CLASS_TEXT = 4,     // char pointers and arrays, and strings offering CStr()
    };
    uint8_t nClass;
    union {
        uint64_t nInteger;  // signed values sign-extended
        double fFloat;
        const void* pPointer;
        const char* szText;
    };
};

namespace vxc_format_detail {

template <typename T>
concept HasCStr = requires(const T& t) {
    { t.CStr() } -> std::convertible_to<const char*>;
};

template <typename T>
VXC_FORMAT_ARG_TYPE MakeArg(const T& value) {
    using D = std::decay_t<T>;
    VXC_FORMAT_ARG_TYPE arg{};
    if constexpr (std::is_same_v<D, bool>) {
        arg.nClass = VXC_FORMAT_ARG_TYPE::CLASS_INTEGER;
        arg.nInteger = value ? 1u : 0u;
    } else if constexpr (std::is_integral_v<D>) {
        arg.nClass = VXC_FORMAT_ARG_TYPE::CLASS_INTEGER;
        if constexpr (std::is_signed_v<D>)
            arg.nInteger = static_cast<uint64_t>(static_cast<int64_t>(value));
        else
            arg.nInteger = static_cast<uint64_t>(value);
    } else if constexpr (std::is_enum_v<D>) {
        using U = std::underlying_type_t<D>;
        return MakeArg(static_cast<U>(value));
    } else if constexpr (std::is_floating_point_v<D>) {
        arg.nClass = VXC_FORMAT_ARG_TYPE::CLASS_FLOAT;
        arg.fFloat = static_cast<double>(value);
    } else if constexpr (std::is_same_v<D, char*> || std::is_same_v<D, const char*>) {
        arg.nClass = VXC_FORMAT_ARG_TYPE::CLASS_TEXT;
        arg.szText = value;
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        arg.nClass = VXC_FORMAT_ARG_TYPE::CLASS_POINTER;
        arg.pPointer = nullptr;
    } else if constexpr (std::is_pointer_v<D> && std::is_function_v<std::remove_pointer_t<D>>) {
        arg.nClass = VXC_FORMAT_ARG_TYPE::CLASS_POINTER;
        arg.pPointer = reinterpret_cast<const void*>(static_cast<D>(value));
    } else if constexpr (std::is_pointer_v<D>) {
        arg.nClass = VXC_FORMAT_ARG_TYPE::CLASS_POINTER;
        arg.pPointer = static_cast<const void*>(value);
    } else if constexpr (HasCStr<D>) {
        arg.nClass = VXC_FORMAT_ARG_TYPE::CLASS_TEXT;
        arg.szText = value.CStr();
    } else {
        static_assert(sizeof(D) == 0, "this type cannot be formatted by a % token");
    }
    return arg;
}

}  // namespace vxc_format_detail

// Receives the formatted text piece by piece (a literal run or one token's text). bUpper asks for a-z to be
// written as A-Z. Returns false to stop the formatting.
typedef bool (*STRFORMAT_PIECE_FUNC)(void* pContext, const char* szPiece, int nLength, bool bUpper);

// Copies nLength characters (source and destination may overlap), a-z as A-Z when bUpper is set.
VXC_API void G_StrFormat_CopyPiece(char* szDest, const char* szPiece, int nLength, bool bUpper);

// Walks a format (nLength -1 = measure), producing each piece for the receiver. The arguments are read in
// token order. Returns 3 for a null format or receiver, else 1 (also when the receiver stopped).
VXC_API int G_StrFormat_Walk(const char* szFormat, int nLength, const VXC_FORMAT_ARG_TYPE* pArgs, int nArgCount,
                             STRFORMAT_PIECE_FUNC pfnPiece, void* pContext);

// True when a text argument points into the nBytes at pBegin (a receiver that moves its own buffer must then
// format into a copy).
VXC_API bool G_StrFormat_ArgsPointInto(const VXC_FORMAT_ARG_TYPE* pArgs, int nArgCount, const char* pBegin,
                                       int nBytes);

// G_StrFormat with the arguments already collected.
VXC_API int G_StrFormatArgs(const char* szFormat, int nFormatLength, char* szOut, int nOutSize, int* pOutLength,
                            const VXC_FORMAT_ARG_TYPE* pArgs, int nArgCount);

// Formats into szOut of nOutSize bytes (at most nOutSize - 1 characters, always terminated, cut only between
// whole pieces). The length written goes to pOutLength when it is not null. 1, also when the text was cut;
// 0 for a null format or output or a size of 0 (nothing written).
template <typename... Args>
int G_StrFormat(const char* szFormat, int nFormatLength, char* szOut, int nOutSize, int* pOutLength,
                const Args&... args) {
    const VXC_FORMAT_ARG_TYPE aArgs[sizeof...(Args) + 1] = {vxc_format_detail::MakeArg(args)..., {}};
    return G_StrFormatArgs(szFormat, nFormatLength, szOut, nOutSize, pOutLength, aArgs,
                           static_cast<int>(sizeof...(Args)));
}

#endif
