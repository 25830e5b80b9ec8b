// Case-insensitive wildcard match used to find the form's fields by name.
#ifndef CP_WILDCARD_H
#define CP_WILDCARD_H

#include <string_view>

// '?' matches any one character, '*' any run (also an empty one). A pattern that runs out while text is
// left still matches, so "name" matches "names", "NAME" and "name", but not "nam".
bool G_WildcardMatch(std::string_view sPattern, std::string_view sText);

#endif
