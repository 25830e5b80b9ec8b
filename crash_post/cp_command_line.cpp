/*
 * Joins the program's arguments into one parameter text, splits that text into form address, name,
 * e-mail and report file, and maps each parse failure to its message text.
 */
#include "crash_post/cp_command_line.h"

#include "crash_post/cp_texts.h"

// Starts at 1 to skip the program name; null arguments add no text, so "a", null, "b" gives "a b".
std::string G_JoinArguments(int nArgs, const char* const* pArgs) {
    std::string sLine;
    for (int i = 1; i < nArgs; ++i) {
        if (!pArgs[i]) continue;
        if (i > 1) sLine += ' ';
        sLine += pArgs[i];
    }
    return sLine;
}

namespace {

// nEnd is one past the field's last character; an empty field or one longer than
// CP_FIELD_MAX_LENGTH is cleared, not cut short.
void CopyField(const std::string& sLine, size_t nStart, size_t nEnd, std::string* pField) {
    const size_t nLength = nEnd - nStart;
    if (nLength >= 1 && nLength <= CP_FIELD_MAX_LENGTH)
        pField->assign(sLine, nStart, nLength);
    else
        pField->clear();
}

}  // namespace

CP_PARSE_ENUM G_ParseCommandLine(const std::string& sLine, CP_COMMAND_LINE_TYPE* pOut) {
    *pOut = CP_COMMAND_LINE_TYPE();
    if (sLine.empty()) return CP_PARSE_EMPTY;

    std::string* const pFields[3] = {&pOut->sUrl, &pOut->sName, &pOut->sEmail};
    const CP_PARSE_ENUM eMissing[3] = {CP_PARSE_NO_URL, CP_PARSE_NO_NAME, CP_PARSE_NO_EMAIL};
    size_t nStart = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t nComma = sLine.find(',', nStart);
        // A missing i-th comma names the field it should end: "u,n" finds two commas and gives
        // CP_PARSE_NO_EMAIL.
        if (nComma == std::string::npos) return eMissing[i];
        CopyField(sLine, nStart, nComma, pFields[i]);
        nStart = nComma + 1;
    }
    // Only the first three commas split fields, so "u,n,e,f,g" gives the report file "f,g".
    CopyField(sLine, nStart, sLine.size(), &pOut->sMessageFile);
    return CP_PARSE_OK;
}

const char* G_ParseErrorText(CP_PARSE_ENUM eResult) {
    switch (eResult) {
        case CP_PARSE_EMPTY: return CP_TEXT_USAGE;
        case CP_PARSE_NO_URL: return CP_TEXT_BAD_URL;
        case CP_PARSE_NO_NAME: return CP_TEXT_BAD_NAME;
        case CP_PARSE_NO_EMAIL: return CP_TEXT_BAD_EMAIL;
        case CP_PARSE_OK: break;
    }
    return nullptr;
}
