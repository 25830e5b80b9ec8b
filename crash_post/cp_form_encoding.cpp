/*
 * Turns a form's name/value entries into the body of a form request in one of three encodings:
 * urlencoded, text/plain or multipart. Every name and value first has its line breaks rewritten as
 * CR LF. The multipart encoding needs a boundary first, taken from G_MakeBoundary with the same
 * entries, so that the boundary occurs in none of them.
 */
#include "crash_post/cp_form_encoding.h"

#include <random>

// A CR always becomes CR LF, and it takes a directly following LF with it; a lone LF becomes CR LF
// as well. For example, "a\r\nb\rc\nd" becomes "a\r\nb\r\nc\r\nd". The extra reserved room covers
// up to one added byte per 16 input bytes.
std::string G_NormalizeLineBreaks(const std::string& sText) {
    std::string sOut;
    sOut.reserve(sText.size() + sText.size() / 16);
    for (size_t i = 0; i < sText.size(); ++i) {
        const char c = sText[i];
        if (c == '\r') {
            sOut += "\r\n";
            if (i + 1 < sText.size() && sText[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            sOut += "\r\n";
        } else {
            sOut += c;
        }
    }
    return sOut;
}

namespace {

// Each byte is taken unsigned, so bytes above 127 are escaped one by one. For example, "x y/"
// becomes "x+y%2F": '/' is 0x2F, so u >> 4 is 2 and u & 15 is 15, which picks 'F'.
void AppendUrlencoded(const std::string& sText, std::string* pOut) {
    static const char szHex[] = "0123456789ABCDEF";
    for (const char c : sText) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '*' || u == '-' ||
            u == '.' || u == '_') {
            *pOut += c;
        } else if (u == ' ') {
            *pOut += '+';
        } else {
            *pOut += '%';
            *pOut += szHex[u >> 4];
            *pOut += szHex[u & 15];
        }
    }
}

// Names and file names inside the quoted header parameters of a part.
std::string EscapeMultipartName(const std::string& sText) {
    std::string sOut;
    // Line breaks are normalized first and then escaped, so a name "a\nb" comes out as "a%0D%0Ab".
    // A quote becomes %22, which keeps it from closing the quoted parameter.
    for (const char c : G_NormalizeLineBreaks(sText)) {
        if (c == '"')
            sOut += "%22";
        else if (c == '\r')
            sOut += "%0D";
        else if (c == '\n')
            sOut += "%0A";
        else
            sOut += c;
    }
    return sOut;
}

}  // namespace

std::string G_EncodeUrlencoded(const std::vector<CP_FORM_ENTRY_TYPE>& entries) {
    std::string sOut;
    for (const CP_FORM_ENTRY_TYPE& entry : entries) {
        // '&' goes only between entries, so an empty list gives an empty body.
        if (!sOut.empty()) sOut += '&';
        AppendUrlencoded(G_NormalizeLineBreaks(entry.sName), &sOut);
        sOut += '=';
        AppendUrlencoded(G_NormalizeLineBreaks(entry.sValue), &sOut);
    }
    return sOut;
}

std::string G_EncodeTextPlain(const std::vector<CP_FORM_ENTRY_TYPE>& entries) {
    std::string sOut;
    // Nothing is escaped here, so a name or value holding '=' or a line break cannot be told apart
    // from the entry separators.
    for (const CP_FORM_ENTRY_TYPE& entry : entries)
        sOut += G_NormalizeLineBreaks(entry.sName) + "=" + G_NormalizeLineBreaks(entry.sValue) + "\r\n";
    return sOut;
}

std::string G_MakeBoundary(const std::vector<CP_FORM_ENTRY_TYPE>& entries) {
    static const char szChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device device;
    std::mt19937 random(device());
    for (;;) {
        std::string sBoundary = "----CrashPostBoundary";
        // sizeof - 1 leaves out the terminating NUL, so each of the 24 characters is drawn from
        // the 62 letters and digits. The boundary holds no CR or LF, so checking the raw entries
        // gives the same answer as checking the normalized ones.
        for (int i = 0; i < 24; ++i) sBoundary += szChars[random() % (sizeof(szChars) - 1)];
        bool bClash = false;
        for (const CP_FORM_ENTRY_TYPE& entry : entries)
            bClash = bClash || entry.sName.find(sBoundary) != std::string::npos ||
                     entry.sValue.find(sBoundary) != std::string::npos;
        if (!bClash) return sBoundary;
    }
}

std::string G_EncodeMultipart(const std::vector<CP_FORM_ENTRY_TYPE>& entries, const std::string& sBoundary) {
    std::string sOut;
    for (const CP_FORM_ENTRY_TYPE& entry : entries) {
        sOut += "--" + sBoundary + "\r\n";
        sOut += "Content-Disposition: form-data; name=\"" + EscapeMultipartName(entry.sName) + "\"";
        if (entry.bFile) {
            sOut += "; filename=\"" + EscapeMultipartName(entry.sValue) + "\"\r\n";
            // A file entry carries its value only as the file name, and its content is empty: the
            // blank line ending the headers is directly followed by the CR LF that ends the part.
            sOut += "Content-Type: application/octet-stream\r\n\r\n\r\n";
        } else {
            sOut += "\r\n\r\n" + G_NormalizeLineBreaks(entry.sValue) + "\r\n";
        }
    }
    sOut += "--" + sBoundary + "--\r\n";
    return sOut;
}
