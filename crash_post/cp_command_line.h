// The submitter's command line: one parameter text of four comma-separated fields.
#ifndef CP_COMMAND_LINE_H
#define CP_COMMAND_LINE_H

#include <string>

// Every field is kept only when it is 1 to CP_FIELD_MAX_LENGTH characters long; otherwise it stays empty.
constexpr size_t CP_FIELD_MAX_LENGTH = 1023;

struct CP_COMMAND_LINE_TYPE {
    std::string sUrl;          // the bug-report form page
    std::string sName;         // value of the input "name"
    std::string sEmail;        // value of the input "email"
    std::string sMessageFile;  // everything after the third comma: the report file (may contain commas)
};

enum CP_PARSE_ENUM {
    CP_PARSE_OK,
    CP_PARSE_EMPTY,      // nothing given: show the usage
    CP_PARSE_NO_URL,     // no first comma
    CP_PARSE_NO_NAME,    // no second comma
    CP_PARSE_NO_EMAIL,   // no third comma
};

// The program's arguments as one parameter text: argv[1..] joined by single spaces (the game passes one).
std::string G_JoinArguments(int nArgs, const char* const* pArgs);

// Splits a parameter text into its four fields.
CP_PARSE_ENUM G_ParseCommandLine(const std::string& sLine, CP_COMMAND_LINE_TYPE* pOut);

// The message-box text of a parse failure; null for CP_PARSE_OK.
const char* G_ParseErrorText(CP_PARSE_ENUM eResult);

#endif
