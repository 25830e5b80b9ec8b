// The three encodings in which a web form sends its entries.
#ifndef CP_FORM_ENCODING_H
#define CP_FORM_ENCODING_H

#include <string>
#include <vector>

// One name/value pair of a form submission; bFile marks a file input (sent without a file).
struct CP_FORM_ENTRY_TYPE {
    std::string sName;
    std::string sValue;
    bool bFile = false;
};

enum CP_ENCTYPE_ENUM {
    CP_ENCTYPE_URLENCODED,  // application/x-www-form-urlencoded (also every unknown encoding)
    CP_ENCTYPE_MULTIPART,   // multipart/form-data
    CP_ENCTYPE_TEXT_PLAIN,  // text/plain
};

// Every line break (CR LF, lone CR, lone LF) as CR LF.
std::string G_NormalizeLineBreaks(const std::string& sText);

// "a=1&b=x+y": letters, digits, "*-._" stay, space becomes "+", every other byte "%XX".
std::string G_EncodeUrlencoded(const std::vector<CP_FORM_ENTRY_TYPE>& entries);

// "name=value" lines, each ended by CR LF.
std::string G_EncodeTextPlain(const std::vector<CP_FORM_ENTRY_TYPE>& entries);

// A boundary that occurs in none of the entries.
std::string G_MakeBoundary(const std::vector<CP_FORM_ENTRY_TYPE>& entries);

// The multipart body with the given boundary.
std::string G_EncodeMultipart(const std::vector<CP_FORM_ENTRY_TYPE>& entries, const std::string& sBoundary);

#endif
