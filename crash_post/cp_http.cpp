/*
 * Wraps a single reusable libcurl easy handle for fetching the form page and sending the filled
 * form. Cookies persist between calls on the same CHttpClient because the cookie engine is on for
 * the handle. Get, Submit and Post each set the request method on the shared handle and then go
 * through M_Perform. M_Perform sets the per-request address, referer, time-out and output sink,
 * and clears any pointer to stack data afterwards. Only Get keeps the answer's body, which is
 * capped at CP_PAGE_MAX_BYTES.
 */
#include "crash_post/cp_http.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>

#include "crash_post/cp_url.h"

namespace {

struct SINK_TYPE {
    std::string* pBody;  // null: the bytes are dropped
    size_t nLimit;
};

size_t WriteBody(char* pData, size_t nSize, size_t nCount, void* pUser) {
    SINK_TYPE* pSink = static_cast<SINK_TYPE*>(pUser);
    const size_t nBytes = nSize * nCount;
    if (!pSink->pBody) return nBytes;
    // Returning fewer bytes than were handed in makes libcurl stop the transfer with a write
    // error. A page over the limit therefore ends with bDone false rather than being cut short.
    if (pSink->pBody->size() + nBytes > pSink->nLimit) return 0;  // too long: ends the transfer
    pSink->pBody->append(pData, nBytes);
    return nBytes;
}

// The value is process-wide and atomic, so G_HttpSetPageTimeout may be called from another thread
// while a Get is reading it.
std::atomic<long> s_nPageTimeout{CP_PAGE_TIMEOUT_SECONDS};

struct HeaderListFree {
    void operator()(curl_slist* pList) const { curl_slist_free_all(pList); }
};

}  // namespace

void G_HttpSetPageTimeout(long nSeconds) { s_nPageTimeout = nSeconds > 0 ? nSeconds : CP_PAGE_TIMEOUT_SECONDS; }

long G_HttpGetPageTimeout() { return s_nPageTimeout; }

CHttpClient::CHttpClient() : m_pCurl(curl_easy_init()) {
    CURL* pCurl = static_cast<CURL*>(m_pCurl);
    if (!pCurl) return;
    // Without the limit to http and https a redirect could lead anywhere: no session then.
    if (curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        // With m_pCurl null, IsInit reports false, and every request returns "no web session"
        // without touching libcurl.
        curl_easy_cleanup(pCurl);
        m_pCurl = nullptr;
        return;
    }
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(pCurl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(pCurl, CURLOPT_AUTOREFERER, 1L);
    curl_easy_setopt(pCurl, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
    curl_easy_setopt(pCurl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(pCurl, CURLOPT_USERAGENT, "crash_post/1.00");
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, CP_CONNECT_TIMEOUT_SECONDS);
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &WriteBody);
}

CHttpClient::~CHttpClient() {
    if (m_pCurl) curl_easy_cleanup(static_cast<CURL*>(m_pCurl));
}

CP_HTTP_RESULT_TYPE CHttpClient::Get(const std::string& sUrl, const std::string& sReferer) {
    // The handle may still be in POST mode from an earlier Post, so the method is reset to GET
    // before each page fetch or GET submission.
    if (m_pCurl) curl_easy_setopt(static_cast<CURL*>(m_pCurl), CURLOPT_HTTPGET, 1L);
    return M_Perform(sUrl, sReferer, true, s_nPageTimeout);
}

CP_HTTP_RESULT_TYPE CHttpClient::Submit(const std::string& sUrl, const std::string& sReferer) {
    if (m_pCurl) curl_easy_setopt(static_cast<CURL*>(m_pCurl), CURLOPT_HTTPGET, 1L);
    return M_Perform(sUrl, sReferer, false, CP_SUBMIT_TIMEOUT_SECONDS);
}

CP_HTTP_RESULT_TYPE CHttpClient::Post(const std::string& sUrl, const std::string& sContentType,
                                      const std::string& sBody, const std::string& sReferer) {
    CURL* pCurl = static_cast<CURL*>(m_pCurl);
    if (!pCurl) return CP_HTTP_RESULT_TYPE{false, 0, "", "", "no web session"};
    curl_slist* pList = nullptr;
    pList = curl_slist_append(pList, ("Content-Type: " + sContentType).c_str());
    pList = curl_slist_append(pList, "Expect:");  // send the body at once, as a browser does
    const std::string sOrigin = G_UrlOrigin(sReferer);
    if (!sOrigin.empty()) pList = curl_slist_append(pList, ("Origin: " + sOrigin).c_str());
    std::unique_ptr<curl_slist, HeaderListFree> pHeaders(pList);

    curl_easy_setopt(pCurl, CURLOPT_POST, 1L);
    curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, sBody.data());
    curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sBody.size()));
    curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, pHeaders.get());
    CP_HTTP_RESULT_TYPE result = M_Perform(sUrl, sReferer, false, CP_SUBMIT_TIMEOUT_SECONDS);
    // The header list is freed when pHeaders leaves scope, and sBody belongs to the caller. Both
    // options are cleared before that happens, so that no later request on the handle sees freed
    // memory.
    curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, nullptr);
    return result;
}

CP_HTTP_RESULT_TYPE CHttpClient::M_Perform(const std::string& sUrl, const std::string& sReferer, bool bKeepBody,
                                           long nTimeoutSeconds) {
    CP_HTTP_RESULT_TYPE result;
    CURL* pCurl = static_cast<CURL*>(m_pCurl);
    if (!pCurl) {
        result.sError = "no web session";
        return result;
    }
    if (!G_IsWebUrl(sUrl)) {
        result.sError = "not an http or https address: " + sUrl;
        return result;
    }
    // A null body pointer makes WriteBody drop the bytes and count them as taken, so Submit and
    // Post read answers of any length.
    SINK_TYPE sink = {bKeepBody ? &result.sBody : nullptr, CP_PAGE_MAX_BYTES};
    char szError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(pCurl, CURLOPT_URL, sUrl.c_str());
    // Passing nullptr clears a referer left over from the previous request on the same handle.
    curl_easy_setopt(pCurl, CURLOPT_REFERER, sReferer.empty() ? nullptr : sReferer.c_str());
    curl_easy_setopt(pCurl, CURLOPT_TIMEOUT, nTimeoutSeconds);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, szError);
    const CURLcode eCode = curl_easy_perform(pCurl);
    // szError and sink live on this stack frame, so libcurl must not keep pointers to them once
    // this call returns.
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, nullptr);

    // The final address is recorded even when the transfer failed, with redirects already applied.
    char* szFinalUrl = nullptr;
    if (curl_easy_getinfo(pCurl, CURLINFO_EFFECTIVE_URL, &szFinalUrl) == CURLE_OK && szFinalUrl)
        result.sFinalUrl = szFinalUrl;
    if (eCode != CURLE_OK) {
        result.sError = szError[0] ? szError : curl_easy_strerror(eCode);
        result.sBody.clear();
        return result;
    }
    // bDone is true for any status, 4xx and 5xx included; callers judge the status themselves.
    curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &result.nStatus);
    result.bDone = true;
    return result;
}
