// Web addresses: resolving a link against its page, scheme checks, the query of a GET submission.
#ifndef CP_URL_H
#define CP_URL_H

#include <string>

// Resolves sReference (absolute or relative, surrounding white space ignored) against the absolute address
// sBase; false when either cannot be parsed.
bool G_ResolveUrl(const std::string& sBase, const std::string& sReference, std::string* pOut);

// True for an absolute http or https address that can be parsed.
bool G_IsWebUrl(const std::string& sUrl);

// The address with its query replaced by sQuery (already encoded, sent as it stands) and without fragment.
bool G_ReplaceUrlQuery(const std::string& sUrl, const std::string& sQuery, std::string* pOut);

// "scheme://host[:port]" of an address; empty when it cannot be parsed.
std::string G_UrlOrigin(const std::string& sUrl);

#endif
