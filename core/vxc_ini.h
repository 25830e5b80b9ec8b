// INI files: "[section]" lines followed by "key=value" lines. Section and key names compare without regard
// to case; spaces around names and values are ignored; a value in matching single or double quotes loses
// them; lines starting with ';' are comments. A relative file name is taken from the working folder.
#ifndef VXC_INI_H
#define VXC_INI_H

#include "core/vxc_api.h"

// Copies the key's value, cut to nSize - 1 characters, into the buffer; when pLength is given it receives
// the number of characters copied plus 1. A missing file, section or key gives the empty text (and a length
// of 1) and still 1. 3 for a null file, section, key or buffer, or a size below 1.
VXC_API int G_INIRead(const char* szFile, const char* szSection, const char* szKey, char* szBuffer, int nSize,
                      int* pLength);
// Writes "key=value" into the section: replaces the key's line when it exists, else adds the line at the
// end of the section, adding the section (and the file) when missing. The file keeps everything else,
// including its comments and line ends, and is replaced whole (a failed write leaves the old file).
// 1 written; 3 for any null argument; 0 when the file cannot be written, or when a text would break the
// file's lines (a line break anywhere, '=' in the key or ']' in the section, an empty key).
VXC_API int G_INIWrite(const char* szFile, const char* szSection, const char* szKey, const char* szValue);

#endif
