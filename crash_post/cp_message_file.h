// Reading the bug report that the game wrote before it started the submitter.
#ifndef CP_MESSAGE_FILE_H
#define CP_MESSAGE_FILE_H

#include <string>

// The report is read in text mode (CR LF becomes LF) and cut after this many characters.
constexpr size_t CP_MESSAGE_BLOCK_SIZE = 1024;
constexpr size_t CP_MESSAGE_MAX_BLOCKS = 1023;
constexpr size_t CP_MESSAGE_MAX_LENGTH = CP_MESSAGE_BLOCK_SIZE * CP_MESSAGE_MAX_BLOCKS;  // 1,047,552

// The POSIX form of a Windows-form path ("Z:\home\ana\bug.log" -> "/home/ana/bug.log"; any drive letter
// stands for the root); other paths come back unchanged.
std::string G_PosixMessagePath(const std::string& sPath);

// Reads the report file (tried as given, then in its POSIX form, then both without surrounding spaces); the
// text ends at the first NUL byte.
// False when the file cannot be opened or read.
bool G_ReadMessageFile(const std::string& sPath, std::string* pText);

#endif
