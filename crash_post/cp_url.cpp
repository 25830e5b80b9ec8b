/*
 * Thin helpers over libcurl's URL API: each function parses its input into a CURLU handle held by
 * a unique_ptr whose deleter calls curl_url_cleanup, so every return path releases it, then sets
 * or reads parts and frees each string curl returns. Only an absolute address can start a handle;
 * a relative reference is set onto an already parsed base, and libcurl resolves it against that
 * base.
 */
#include "crash_post/cp_url.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct UrlFree {
    void operator()(CURLU* pUrl) const { curl_url_cleanup(pUrl); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlFree>;

std::string Trimmed(const std::string& sText) {
    const char* const szSpace = " \t\r\n\f";
    const size_t nFirst = sText.find_first_not_of(szSpace);
    if (nFirst == std::string::npos) return std::string();
    // Example: "  /form\n" gives "/form"; once a non-space character exists, find_last_not_of
    // cannot fail, so the length is at least 1.
    return sText.substr(nFirst, sText.find_last_not_of(szSpace) - nFirst + 1);
}

// Parses an absolute address; null on failure.
UrlPtr Parse(const std::string& sUrl) {
    UrlPtr pUrl(curl_url());
    if (!pUrl || curl_url_set(pUrl.get(), CURLUPART_URL, sUrl.c_str(), 0) != CURLUE_OK) return nullptr;
    return pUrl;
}

bool GetPart(CURLU* pUrl, CURLUPart ePart, std::string* pOut) {
    char* szPart = nullptr;
    // A part the address lacks makes curl_url_get fail, so false here also means absent;
    // G_UrlOrigin relies on this to leave out a port that was not written.
    if (curl_url_get(pUrl, ePart, &szPart, 0) != CURLUE_OK || !szPart) return false;
    pOut->assign(szPart);
    curl_free(szPart);
    return true;
}

bool IsWebScheme(CURLU* pUrl) {
    std::string sScheme;
    return GetPart(pUrl, CURLUPART_SCHEME, &sScheme) && (sScheme == "http" || sScheme == "https");
}

}  // namespace

bool G_ResolveUrl(const std::string& sBase, const std::string& sReference, std::string* pOut) {
    UrlPtr pUrl = Parse(sBase);
    if (!pUrl) return false;
    const std::string sTrimmed = Trimmed(sReference);
    // An empty reference is the base itself (without its fragment).
    if (!sTrimmed.empty() && curl_url_set(pUrl.get(), CURLUPART_URL, sTrimmed.c_str(), 0) != CURLUE_OK)
        return false;
    curl_url_set(pUrl.get(), CURLUPART_FRAGMENT, nullptr, 0);
    return GetPart(pUrl.get(), CURLUPART_URL, pOut);
}

bool G_IsWebUrl(const std::string& sUrl) {
    UrlPtr pUrl = Parse(sUrl);
    return pUrl && IsWebScheme(pUrl.get());
}

bool G_ReplaceUrlQuery(const std::string& sUrl, const std::string& sQuery, std::string* pOut) {
    UrlPtr pUrl = Parse(sUrl);
    if (!pUrl) return false;
    curl_url_set(pUrl.get(), CURLUPART_FRAGMENT, nullptr, 0);
    curl_url_set(pUrl.get(), CURLUPART_QUERY, nullptr, 0);
    std::string sBare;
    if (!GetPart(pUrl.get(), CURLUPART_URL, &sBare)) return false;
    // Appended as it stands: the URL parser would rewrite the encoding's upper-case escapes.
    *pOut = sBare + "?" + sQuery;
    return true;
}

std::string G_UrlOrigin(const std::string& sUrl) {
    UrlPtr pUrl = Parse(sUrl);
    std::string sScheme, sHost, sPort;
    if (!pUrl || !GetPart(pUrl.get(), CURLUPART_SCHEME, &sScheme) || !GetPart(pUrl.get(), CURLUPART_HOST, &sHost))
        return std::string();
    std::string sOrigin = sScheme + "://" + sHost;
    if (GetPart(pUrl.get(), CURLUPART_PORT, &sPort)) sOrigin += ":" + sPort;
    return sOrigin;
}
