/*
 * Compares pattern and text one character at a time, ignoring ASCII letter case and taking '?' as
 * any character; after the first star, a mismatch goes back to just after the last star and
 * retries the text one character further on.
 */
#include "crash_post/cp_wildcard.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Same(char cPattern, char cText) { return cPattern == '?' || Upper(cPattern) == Upper(cText); }

}  // namespace

bool G_WildcardMatch(std::string_view sPattern, std::string_view sText) {
    size_t p = 0;
    size_t t = 0;
    // Plain characters up to the first star.
    while (p < sPattern.size() && t < sText.size() && sPattern[p] != '*') {
        if (!Same(sPattern[p], sText[t])) return false;
        ++p;
        ++t;
    }
    // From the first star on: remember where to restart after a mismatch.
    size_t nRestartPattern = p;
    size_t nRestartText = t;
    while (p < sPattern.size() && t < sText.size()) {
        if (sPattern[p] == '*') {
            if (p + 1 == sPattern.size()) return true;
            nRestartPattern = ++p;
            nRestartText = t + 1;
        } else if (Same(sPattern[p], sText[t])) {
            ++p;
            ++t;
        } else {
            p = nRestartPattern;
            // Example: "*b" against "aab" retries at text positions 1 and 2 before 'b' matches at
            // 2.
            t = nRestartText++;
        }
    }
    while (p < sPattern.size() && sPattern[p] == '*') ++p;
    return p == sPattern.size();
}
