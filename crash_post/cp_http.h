// The submitter's web client: one libcurl session with its cookies kept in memory.
#ifndef CP_HTTP_H
#define CP_HTTP_H

#include <string>

// Longest wait for the form page, and for the answer to the submission (connecting included).
constexpr long CP_PAGE_TIMEOUT_SECONDS = 30;
constexpr long CP_SUBMIT_TIMEOUT_SECONDS = 120;
constexpr long CP_CONNECT_TIMEOUT_SECONDS = 30;
// The page time-out for this process: tests that wait for a server that never answers shorten it; 0 (or
// less) gives back CP_PAGE_TIMEOUT_SECONDS.
void G_HttpSetPageTimeout(long nSeconds);
long G_HttpGetPageTimeout();
// The form page is read up to this size; a longer one is refused.
constexpr size_t CP_PAGE_MAX_BYTES = 8u << 20;

struct CP_HTTP_RESULT_TYPE {
    bool bDone = false;      // an answer arrived (after all redirects)
    long nStatus = 0;        // the final answer's status code
    std::string sFinalUrl;   // the address that gave the final answer
    std::string sBody;       // kept only for page fetches
    std::string sError;      // why no answer arrived
};

class CHttpClient {
public:
    CHttpClient();
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // False when libcurl could not start a session.
    bool IsInit() const { return m_pCurl != nullptr; }

    // Fetches a page (http and https only, redirects followed).
    CP_HTTP_RESULT_TYPE Get(const std::string& sUrl, const std::string& sReferer = std::string());

    // Sends a form by POST; the answer's body is read and dropped.
    CP_HTTP_RESULT_TYPE Post(const std::string& sUrl, const std::string& sContentType, const std::string& sBody,
                             const std::string& sReferer);

    // A form sent by GET: like Get, the answer's body dropped.
    CP_HTTP_RESULT_TYPE Submit(const std::string& sUrl, const std::string& sReferer);

private:
    CP_HTTP_RESULT_TYPE M_Perform(const std::string& sUrl, const std::string& sReferer, bool bKeepBody,
                                  long nTimeoutSeconds);

    void* m_pCurl;  // CURL*
};

#endif
