#include "core/vxc_ini.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plat_file.h"

namespace {

// Concurrent callers of this process take turns; a write is a whole read-change-replace.
std::mutex g_iniMutex;

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb + 32);
        if (ca != cb) return false;
    }
    return true;
}

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// One line of the file without its line end, and the line end it had ("", "\n" or "\r\n").
struct INI_LINE_TYPE {
    std::string sText;
    std::string sEnd;
};

enum READ_ENUM { READ_OK, READ_MISSING, READ_FAILED };

READ_ENUM ReadWholeFile(const char* szFile, std::string* pText) {
    errno = 0;
    FILE* pFile = G_PlatOpenFile(szFile, "rb");
    if (!pFile) return (errno == ENOENT || errno == ENOTDIR) ? READ_MISSING : READ_FAILED;
    char aBuf[16384];
    size_t n = 0;
    while ((n = std::fread(aBuf, 1, sizeof(aBuf), pFile)) > 0) pText->append(aBuf, n);
    const bool bOK = !std::ferror(pFile);
    std::fclose(pFile);
    return bOK ? READ_OK : READ_FAILED;
}

std::vector<INI_LINE_TYPE> SplitLines(const std::string& sText) {
    std::vector<INI_LINE_TYPE> lines;
    size_t nPos = 0;
    while (nPos < sText.size()) {
        size_t nEnd = sText.find('\n', nPos);
        INI_LINE_TYPE line;
        if (nEnd == std::string::npos) {
            line.sText = sText.substr(nPos);
            nPos = sText.size();
        } else {
            line.sText = sText.substr(nPos, nEnd - nPos);
            line.sEnd.push_back('\n');
            nPos = nEnd + 1;
        }
        if (!line.sText.empty() && line.sText.back() == '\r') {
            line.sText.pop_back();
            line.sEnd.insert(line.sEnd.begin(), '\r');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The section name of a "[name]" line.
bool SectionName(const std::string& sLine, std::string* pName) {
    const std::string s = Trim(sLine);
    if (s.empty() || s[0] != '[') return false;
    const size_t nClose = s.find(']');
    if (nClose == std::string::npos) return false;
    *pName = Trim(s.substr(1, nClose - 1));
    return true;
}

// The key (and value) of a line inside a section; false for comments and blank lines.
bool KeyLine(const std::string& sLine, std::string* pKey, std::string* pValue) {
    const std::string s = Trim(sLine);
    if (s.empty() || s[0] == ';') return false;
    const size_t nEq = s.find('=');
    *pKey = Trim(s.substr(0, nEq));
    *pValue = nEq == std::string::npos ? std::string() : Trim(s.substr(nEq + 1));
    return true;
}

// Finds the section's first line and the line after its last line; false when there is no such section.
bool FindSection(const std::vector<INI_LINE_TYPE>& lines, const std::string& sSection, size_t* pStart,
                 size_t* pEnd) {
    std::string sName;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!SectionName(lines[i].sText, &sName) || !EqualNoCase(sName, sSection)) continue;
        size_t j = i + 1;
        while (j < lines.size() && !SectionName(lines[j].sText, &sName)) ++j;
        *pStart = i;
        *pEnd = j;
        return true;
    }
    return false;
}

bool HasLineBreak(const char* szText) { return std::strpbrk(szText, "\r\n") != nullptr; }

}  // namespace

int G_INIRead(const char* szFile, const char* szSection, const char* szKey, char* szBuffer, int nSize, int* pLength) {
    if (!szFile || !szSection || !szKey || !szBuffer || nSize < 1) return VXC_RESULT_BAD_PARAMS;
    std::string sValue;
    {
        std::lock_guard<std::mutex> lock(g_iniMutex);
        std::string sText;
        if (ReadWholeFile(szFile, &sText) == READ_OK) {
            const std::vector<INI_LINE_TYPE> lines = SplitLines(sText);
            size_t nStart = 0, nEnd = 0;
            if (FindSection(lines, Trim(szSection), &nStart, &nEnd)) {
                const std::string sWanted = Trim(szKey);
                std::string sKey, sLineValue;
                for (size_t i = nStart + 1; i < nEnd; ++i) {
                    if (KeyLine(lines[i].sText, &sKey, &sLineValue) && EqualNoCase(sKey, sWanted)) {
                        sValue = sLineValue;
                        break;
                    }
                }
            }
        }
    }
    if (sValue.size() >= 2 && (sValue[0] == '"' || sValue[0] == '\'') && sValue.back() == sValue[0]) {
        sValue = sValue.substr(1, sValue.size() - 2);
    }
    const size_t nCopy = sValue.size() < static_cast<size_t>(nSize - 1) ? sValue.size() : static_cast<size_t>(nSize - 1);
    std::memcpy(szBuffer, sValue.data(), nCopy);
    szBuffer[nCopy] = '\0';
    // A NUL inside the value ends the text the caller gets; the length counts that text only.
    if (pLength) *pLength = static_cast<int>(strnlen(szBuffer, nCopy)) + 1;
    return VXC_RESULT_OK;
}

int G_INIWrite(const char* szFile, const char* szSection, const char* szKey, const char* szValue) {
    if (!szFile || !szSection || !szKey || !szValue) return VXC_RESULT_BAD_PARAMS;
    const std::string sSection = Trim(szSection);
    const std::string sKey = Trim(szKey);
    if (HasLineBreak(szSection) || HasLineBreak(szKey) || HasLineBreak(szValue) || sKey.empty() ||
        sKey.find('=') != std::string::npos || sKey[0] == ';' || sKey[0] == '[' ||
        sSection.find(']') != std::string::npos) {
        return VXC_RESULT_FAILED;
    }

    std::lock_guard<std::mutex> lock(g_iniMutex);
    std::string sText;
    // A file that exists but cannot be read is left alone rather than replaced by the one new line.
    if (ReadWholeFile(szFile, &sText) == READ_FAILED) return VXC_RESULT_FAILED;
    std::vector<INI_LINE_TYPE> lines = SplitLines(sText);
    // New lines take the file's own line end (CR LF or LF); a new file gets CR LF. A carriage return alone
    // ends no line for the reader, so it never sets the style.
    std::string sNewline = "\r\n";
    for (const INI_LINE_TYPE& line : lines) {
        if (!line.sEnd.empty() && line.sEnd.back() == '\n') {
            sNewline = line.sEnd;
            break;
        }
    }
    // A line about to be followed by a new one ends with a line feed: a last line without an end takes the
    // file's style; one ending in a lone carriage return keeps it and gains the line feed.
    auto EndLine = [&sNewline](INI_LINE_TYPE& line) {
        if (line.sEnd.empty())
            line.sEnd = sNewline;
        else if (line.sEnd.back() != '\n')
            line.sEnd.push_back('\n');
    };
    const INI_LINE_TYPE newEntry {sKey + "=" + szValue, sNewline};

    size_t nStart = 0, nEnd = 0;
    if (FindSection(lines, sSection, &nStart, &nEnd)) {
        bool bReplaced = false;
        std::string sLineKey, sLineValue;
        for (size_t i = nStart + 1; i < nEnd && !bReplaced; ++i) {
            if (KeyLine(lines[i].sText, &sLineKey, &sLineValue) && EqualNoCase(sLineKey, sKey)) {
                lines[i].sText = sLineKey + "=" + szValue;  // the key keeps its spelling in the file
                if (lines[i].sEnd.empty()) lines[i].sEnd = sNewline;
                bReplaced = true;
            }
        }
        if (!bReplaced) {
            // After the section's last line that is not blank.
            size_t nAt = nEnd;
            while (nAt > nStart + 1 && Trim(lines[nAt - 1].sText).empty()) --nAt;
            EndLine(lines[nAt - 1]);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(nAt), newEntry);
        }
    } else {
        if (!lines.empty()) EndLine(lines.back());
        lines.push_back({"[" + sSection + "]", sNewline});
        lines.push_back(newEntry);
    }

    std::string sOut;
    for (const INI_LINE_TYPE& line : lines) sOut += line.sText + line.sEnd;
    return G_PlatWriteFileAtomic(szFile, sOut.data(), sOut.size()) == VXC_RESULT_OK ? VXC_RESULT_OK : VXC_RESULT_FAILED;
}
