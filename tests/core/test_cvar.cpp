/*
 * Tests for the variable table: each record points at storage the caller owns and at a default to
 * reset from, and carries a type, a size in bytes, a range or maximum length and a read-only flag.
 * Writes through G_WriteInt, G_WriteFloat, G_WriteString and G_WriteBool are checked against the
 * record before the storage changes, and GetVar and CopyVar read the bytes back out. The helpers
 * below build zeroed records with only the fields each kind uses. Several tests put a guard byte
 * right after the storage to show that writes stay inside the stored size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/vxc_cvar.h"
#include "core/vxc_log.h"

namespace {

CVAR_TYPE IntVar(const char* szName, void* pValue, const void* pDefault, uint8_t nSize, int32_t nMin,
                 int32_t nMax) {
    CVAR_TYPE var{};
    var.pValue = pValue;
    var.pDefault = pDefault;
    var.szName = szName;
    var.nType = VALUE_TYPE_INT;
    var.nSize = nSize;
    var.nMin = nMin;
    var.nMax = nMax;
    return var;
}

CVAR_TYPE FloatVar(const char* szName, float* pValue, const float* pDefault, float fMin, float fMax) {
    CVAR_TYPE var{};
    var.pValue = pValue;
    var.pDefault = pDefault;
    var.szName = szName;
    var.nType = VALUE_TYPE_FLOAT;
    var.nSize = 4;
    var.fMin = fMin;
    var.fMax = fMax;
    return var;
}

// nSize stays 0 for strings and registration still accepts it; the length limit comes from nMax.
CVAR_TYPE StringVar(const char* szName, char* szValue, const char* szDefault, int32_t nDefaultLength,
                    int32_t nMax) {
    CVAR_TYPE var{};
    var.pValue = szValue;
    var.pDefault = szDefault;
    var.nDefaultLength = nDefaultLength;
    var.szName = szName;
    var.nType = VALUE_TYPE_STRING;
    var.nMax = nMax;
    return var;
}

CVAR_TYPE BoolVar(const char* szName, bool* pValue, const bool* pDefault) {
    CVAR_TYPE var{};
    var.pValue = pValue;
    var.pDefault = pDefault;
    var.szName = szName;
    var.nType = VALUE_TYPE_BOOL;
    var.nSize = 1;
    var.nMax = 1;
    return var;
}

}  // namespace

TEST(CVar, RegisteringChecksTheRecord) {
    int32_t nValue = 0;
    CVarManager manager(2);
    ASSERT_TRUE(manager.IsInit());

    struct CASE_TYPE {
        const char* szWhat;
        CVAR_TYPE var;
    };
    CVAR_TYPE good = IntVar("a", &nValue, &nValue, 4, 0, 10);
    // Each case breaks one field of a valid record; all five give 3 and none takes a slot, so the
    // count stays 0.
    CASE_TYPE aBad[] = {{"null name", good}, {"null storage", good}, {"type 4", good},
                        {"read-only 2", good}, {"size 0", good}};
    aBad[0].var.szName = nullptr;
    aBad[1].var.pValue = nullptr;
    aBad[2].var.nType = 4;
    aBad[3].var.bReadOnly = 2;
    aBad[4].var.nSize = 0;
    for (const CASE_TYPE& c : aBad) EXPECT_EQ(manager.RegisterVar(&c.var), 3) << c.szWhat;
    EXPECT_EQ(manager.RegisterVar(nullptr), 3);
    EXPECT_EQ(manager.GetCVarCount(), 0);

    EXPECT_EQ(manager.RegisterVar(&good), 1);
    // The same name again gives 5.
    EXPECT_EQ(manager.RegisterVar(&good), 5);
    CVAR_TYPE other = IntVar("b", &nValue, &nValue, 4, 0, 10);
    EXPECT_EQ(manager.RegisterVar(&other), 1);
    EXPECT_EQ(manager.RegisterVar(&other), 17);  // full, also when the name is taken
    CVAR_TYPE third = IntVar("c", &nValue, &nValue, 4, 0, 10);
    EXPECT_EQ(manager.RegisterVar(&third), 17);

    EXPECT_TRUE(manager.IsRegistered("a"));
    // Names match case-sensitively, and a null name is not found.
    EXPECT_FALSE(manager.IsRegistered("A"));
    EXPECT_FALSE(manager.IsRegistered(nullptr));
    // Unregistering blanks the slot's name but keeps the slot: the count stays 2 and slot 0 is
    // still returned, with a null name.
    manager.UnregisterVar("a");
    EXPECT_FALSE(manager.IsRegistered("a"));
    EXPECT_EQ(manager.GetCVarCount(), 2);
    ASSERT_NE(manager.GetCVar(0), nullptr);
    EXPECT_EQ(manager.GetCVar(0)->szName, nullptr);
    EXPECT_EQ(manager.GetCVar(2), nullptr);
    manager.ClearVars();
    EXPECT_EQ(manager.GetCVarCount(), 0);
    // ClearVars drops the records but keeps the capacity, so registering works again.
    EXPECT_EQ(manager.RegisterVar(&good), 1);

    CVarManager none(0);
    EXPECT_FALSE(none.IsInit());
    // A capacity of 0 leaves the manager uninitialised: registrations give 17 and lookups find
    // nothing until ReInit.
    EXPECT_EQ(none.RegisterVar(&good), 17);
    EXPECT_FALSE(none.IsRegistered("a"));
    EXPECT_EQ(none.GetCVar(0), nullptr);
    EXPECT_TRUE(none.ReInit(4));
    EXPECT_EQ(none.RegisterVar(&good), 1);
}

TEST(CVar, IntegerWritesCheckTheRangeAndKeepTheSize) {
    int32_t nValue = 3;
    const int32_t nDefault = 3;
    uint8_t aSmall[2] = {0, 0x5a};  // the byte after the 1-byte variable must stay
    const uint8_t nSmallDefault = 7;
    CVarManager manager;
    CVAR_TYPE v = IntVar("v", &nValue, &nDefault, 4, 0, 10);
    CVAR_TYPE small = IntVar("small", &aSmall[0], &nSmallDefault, 1, 0, 1000);
    ASSERT_EQ(manager.RegisterVar(&v), 1);
    ASSERT_EQ(manager.RegisterVar(&small), 1);

    // 11 and -1 lie outside 0..10; each gives 7 and leaves the value as it was.
    EXPECT_EQ(G_WriteInt(&manager, "v", 11), 7);
    EXPECT_EQ(nValue, 3);
    EXPECT_EQ(G_WriteInt(&manager, "v", -1), 7);
    EXPECT_EQ(G_WriteInt(&manager, "v", 10), 1);
    EXPECT_EQ(nValue, 10);
    manager.ResetVar("v");
    EXPECT_EQ(nValue, 3);

    // 300 is inside small's range of 0..1000, but its storage is one byte, so only 300 mod 256 =
    // 44 is kept and the guard byte 0x5a after it stays.
    EXPECT_EQ(G_WriteInt(&manager, "small", 300), 1);
    EXPECT_EQ(aSmall[0], 44);
    EXPECT_EQ(aSmall[1], 0x5a);
    manager.ResetVar("small");
    EXPECT_EQ(aSmall[0], 7);

    // GetVar gives the value's own bytes, zero-extended.
    aSmall[0] = 200;
    // All bits set beforehand, so the check shows the three upper bytes are cleared rather than
    // left.
    uint32_t nOut = 0xffffffff;
    EXPECT_EQ(manager.GetVar("small", &nOut), 1);
    EXPECT_EQ(nOut, 200u);
    EXPECT_EQ(manager.GetVar("v", &nOut), 1);
    EXPECT_EQ(nOut, 3u);
    EXPECT_EQ(manager.GetVar("nothing", &nOut), 4);
    EXPECT_EQ(manager.GetVar(nullptr, &nOut), 3);

    uint8_t aBuffer[4] = {};
    // A buffer smaller than the variable's size gives 8, a null buffer or a size of 0 gives 3, and
    // a buffer of at least the size works.
    EXPECT_EQ(manager.CopyVar("v", aBuffer, 2), 8);
    EXPECT_EQ(manager.CopyVar("v", aBuffer, 4), 1);
    EXPECT_EQ(aBuffer[0], 3);
    EXPECT_EQ(manager.CopyVar("small", aBuffer, 1), 1);
    EXPECT_EQ(aBuffer[0], 200);
    EXPECT_EQ(manager.CopyVar("nothing", aBuffer, 4), 4);
    EXPECT_EQ(manager.CopyVar("v", nullptr, 4), 3);
    EXPECT_EQ(manager.CopyVar("v", aBuffer, 0), 3);

    EXPECT_EQ(G_WriteInt(nullptr, "v", 1), 3);
    EXPECT_EQ(G_WriteInt(&manager, nullptr, 1), 3);
    EXPECT_EQ(G_WriteInt(&manager, "nothing", 1), 4);
}

TEST(CVar, FloatWritesRefuseNaNAndOutOfRange) {
    float fValue = 1.0f;
    const float fDefault = 1.0f;
    CVarManager manager;
    CVAR_TYPE gamma = FloatVar("video_gamma", &fValue, &fDefault, 0.0f, 2.0f);
    ASSERT_EQ(manager.RegisterVar(&gamma), 1);

    // NaN and infinity are refused along with values outside 0..2, each with 7 and the value
    // unchanged; 2.0 itself is accepted.
    const float aRefused[] = {std::numeric_limits<float>::quiet_NaN(), -0.5f, 2.01f,
                              std::numeric_limits<float>::infinity()};
    for (float f : aRefused) {
        EXPECT_EQ(G_WriteFloat(&manager, "video_gamma", f), 7) << f;
        EXPECT_EQ(fValue, 1.0f);
    }
    EXPECT_EQ(G_WriteFloat(&manager, "video_gamma", 2.0f), 1);
    EXPECT_EQ(fValue, 2.0f);
    manager.ResetVar("video_gamma");
    EXPECT_EQ(fValue, 1.0f);
}

TEST(CVar, StringWritesStayInsideTheStorage) {
    // A directory variable: 260 bytes of storage, maximum 260, its own storage as the default.
    struct DIR_TYPE {
        char szText[260];
        char aGuard[4];
    } dir;
    // The guard "GRD" sits right after the 260 bytes, so a write past them would show in it.
    memset(&dir, 0, sizeof(dir));
    memcpy(dir.aGuard, "GRD", 4);
    strcpy(dir.szText, "Z:\\opt\\somnara");
    CVarManager manager;
    CVAR_TYPE base = StringVar("base_dir", dir.szText, dir.szText, 260, 260);
    ASSERT_EQ(manager.RegisterVar(&base), 1);

    // A text of the full maximum, as a settings value of 260 bytes without terminator would hand it over.
    std::string sFull(260, 'p');
    // 260 characters and a terminator do not fit in 260 bytes, so 259 are kept and the last byte
    // becomes the terminator.
    EXPECT_EQ(G_WriteString(&manager, "base_dir", sFull.c_str(), 260), 1);
    EXPECT_EQ(std::string(dir.szText), std::string(259, 'p'));
    EXPECT_STREQ(dir.aGuard, "GRD");

    // Only up to the first terminator.
    const char aValue[12] = {'a', 'b', 'c', '\0', 'g', 'a', 'r', 'b', 'a', 'g', 'e', '!'};
    // The length given is 12, but copying stops at the embedded terminator, so byte 4 still holds
    // a 'p' from the previous text.
    EXPECT_EQ(G_WriteString(&manager, "base_dir", aValue, 12), 1);
    EXPECT_STREQ(dir.szText, "abc");
    EXPECT_EQ(dir.szText[4], 'p');  // nothing past the terminator was written

    // A length above the maximum of 260, or a negative one, gives 8 and leaves the text as it was.
    EXPECT_EQ(G_WriteString(&manager, "base_dir", "x", 261), 8);
    EXPECT_EQ(G_WriteString(&manager, "base_dir", "x", -1), 8);
    EXPECT_STREQ(dir.szText, "abc");
    manager.ResetVar("base_dir");  // the default is the storage itself: unchanged
    EXPECT_STREQ(dir.szText, "abc");

    char szDevice[256] = "old";
    const char szNoDevice[] = "";
    CVAR_TYPE device = StringVar("audio_device", szDevice, szNoDevice, 0, 254);
    ASSERT_EQ(manager.RegisterVar(&device), 1);
    EXPECT_EQ(G_WriteString(&manager, "audio_device", "abc", 3), 1);
    EXPECT_STREQ(szDevice, "abc");
    manager.ResetVar("audio_device");  // a default length of 0 copies nothing
    EXPECT_STREQ(szDevice, "abc");

    // Copying a full-length text always terminates it.
    std::string sLong(253, 'q');
    ASSERT_EQ(G_WriteString(&manager, "audio_device", sLong.c_str(), 253), 1);
    char szCopy[254];
    memset(szCopy, 'Z', sizeof(szCopy));
    // The 253 characters and a terminator need 254 bytes; a buffer of 253 gives 8 instead of a cut
    // text.
    EXPECT_EQ(manager.CopyVar("audio_device", szCopy, 253), 8);
    EXPECT_EQ(manager.CopyVar("audio_device", szCopy, 254), 1);
    EXPECT_EQ(std::string(szCopy), sLong);
    memset(dir.szText, 'r', sizeof(dir.szText));  // its owner filled it to the last byte
    char szDir[260];
    // All 260 bytes are 'r' with no terminator, yet the copy into 260 bytes holds 259 of them and
    // a terminator.
    EXPECT_EQ(manager.CopyVar("base_dir", szDir, sizeof(szDir)), 1);
    EXPECT_EQ(std::string(szDir), std::string(259, 'r'));
}

TEST(CVar, BoolsAndReadOnlyVariables) {
    bool bValue = false;
    const bool bDefault = true;
    CVarManager manager;
    CVAR_TYPE flag = BoolVar("draw_axes", &bValue, &bDefault);
    ASSERT_EQ(manager.RegisterVar(&flag), 1);
    EXPECT_EQ(G_WriteBool(&manager, "draw_axes", true), 1);
    EXPECT_TRUE(bValue);
    EXPECT_EQ(G_WriteInt(&manager, "draw_axes", 0), 1);
    EXPECT_FALSE(bValue);
    // A settings value of 2 still leaves a valid bool.
    EXPECT_EQ(G_WriteInt(&manager, "draw_axes", 2), 1);
    uint8_t nByte;
    memcpy(&nByte, &bValue, 1);
    // The value 2 is stored as the byte 1.
    EXPECT_EQ(nByte, 1);
    manager.ResetVar("draw_axes");
    EXPECT_TRUE(bValue);

    bool bAudio = true;
    const bool bAudioDefault = false;
    CVAR_TYPE audio = BoolVar("audio_enable", &bAudio, &bAudioDefault);
    audio.bReadOnly = 1;
    ASSERT_EQ(manager.RegisterVar(&audio), 1);
    // A write to a read-only variable gives 6, and ResetVar leaves it alone too: bAudio stays true
    // although its default is false.
    EXPECT_EQ(G_WriteBool(&manager, "audio_enable", false), 6);
    manager.ResetVar("audio_enable");
    EXPECT_TRUE(bAudio);
    uint8_t aCopy[1] = {};
    // Reading a read-only variable still works.
    EXPECT_EQ(manager.CopyVar("audio_enable", aCopy, 1), 1);
    EXPECT_EQ(aCopy[0], 1);

    CVAR_TYPE copied;
    // Given a record, GetCVar fills in a copy of the registered fields, the storage pointer and
    // read-only flag included.
    EXPECT_EQ(manager.GetCVar("audio_enable", &copied), 1);
    EXPECT_EQ(copied.pValue, &bAudio);
    EXPECT_EQ(copied.bReadOnly, 1);
    EXPECT_EQ(manager.GetCVar("nothing", &copied), 4);
    EXPECT_EQ(manager.GetCVar(nullptr, &copied), 3);
}

TEST(CVar, InfoLines) {
    int16_t nFps = 75;
    const int16_t nFpsDefault = 75;
    float fGamma = 1.5f;
    const float fGammaDefault = 1.0f;
    char szDevice[256] = "Null Output";
    const char szNoDevice[] = "";
    bool bDraw = true;
    const bool bDrawDefault = false;
    // shade's info line shows 200, so only its one byte is read and the 0x5a after it is left out.
    uint8_t aShade[2] = {200, 0x5a};  // a 1-byte value with another byte after it
    const uint8_t nShadeDefault = 255;
    int32_t nOffset = -5;
    CVarManager manager;
    CLog log;
    manager.PrintVarInfo(&log, "desired_fps");
    manager.PrintVars(&log, false);
    // An empty table prints the same notice for one variable's info and for the list.
    EXPECT_STREQ(log.GetTextCStr(), "No variables registered.\r\nNo variables registered.\r\n");
    log.ClearText();

    CVAR_TYPE aVars[] = {
        IntVar("desired_fps", &nFps, &nFpsDefault, 2, 1, 99999),
        FloatVar("video_gamma", &fGamma, &fGammaDefault, 0.0f, 2.0f),
        StringVar("audio_device", szDevice, szNoDevice, 0, 254),
        BoolVar("draw_text", &bDraw, &bDrawDefault),
        IntVar("shade", &aShade[0], &nShadeDefault, 1, 0, 1000),
        IntVar("offset", &nOffset, &nOffset, 4, -10, 10),
    };
    for (const CVAR_TYPE& var : aVars) ASSERT_EQ(manager.RegisterVar(&var), 1);

    // Formats in the expected text: integers show Range and Size, floats one decimal place,
    // strings a Max Length instead of a range, and bools their two values after a doubled tab.
    manager.PrintVars(&log, true);
    manager.PrintVarInfo(&log, "nothing");
    manager.PrintVars(&log, false);
    // Without a log nothing is printed, so the expected text ends with the list.
    manager.PrintVarInfo(nullptr, "draw_text");
    EXPECT_EQ(std::string(log.GetTextCStr()),
              "desired_fps = 75\tDefault: 75\tRange: (1-99999)\tType: Integer\tSize: 2\r\n"
              "video_gamma = 1.5\tDefault: 1.0\tRange: (0.0-2.0)\tType: Floating Point Integer\tSize: 4\r\n"
              "audio_device = Null Output\tDefault: \tMax Length: (254)\tType: String\r\n"
              "draw_text = true\t\tDefault: false\tValues: (false, true)\tType: Boolean\r\n"
              "shade = 200\tDefault: 255\tRange: (0-1000)\tType: Integer\tSize: 1\r\n"
              "offset = -5\tDefault: -5\tRange: (-10-10)\tType: Integer\tSize: 4\r\n"
              "Unknown variable: nothing\r\n"
              "- desired_fps\r\n- video_gamma\r\n- audio_device\r\n- draw_text\r\n- shade\r\n- offset\r\n");
}

TEST(CVar, CopiesHaveTheirOwnTable) {
    int32_t nValue = 1;
    CVarManager manager(3);
    CVAR_TYPE v = IntVar("v", &nValue, &nValue, 4, 0, 10);
    ASSERT_EQ(manager.RegisterVar(&v), 1);
    // The copy has its own table: clearing it leaves the original's record in place.
    CVarManager copy(manager);
    EXPECT_TRUE(copy.IsInit());
    EXPECT_TRUE(copy.IsRegistered("v"));
    copy.ClearVars();
    EXPECT_TRUE(manager.IsRegistered("v"));
    CVarManager assigned(1);
    assigned = manager;
    EXPECT_EQ(assigned.GetCVarCount(), 1);
    CVAR_TYPE w = IntVar("w", &nValue, &nValue, 4, 0, 10);
    CVAR_TYPE x = IntVar("x", &nValue, &nValue, 4, 0, 10);
    EXPECT_EQ(assigned.RegisterVar(&w), 1);
    EXPECT_EQ(assigned.RegisterVar(&x), 1);  // the other's capacity of 3
    EXPECT_EQ(manager.GetCVarCount(), 1);
}
