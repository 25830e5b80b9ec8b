/*
 * Drives one submitter run. The command line is parsed, the report file is read, libcurl is
 * started and a web client is created. The form page is then fetched, filled with the name, e-mail
 * and report, and sent. Each failure becomes a CP_OUTCOME_TYPE with an error title, a fixed text
 * and, where known, a detail string; an empty command line instead gives the usage text. Any
 * exception escaping the run is turned into an error outcome by G_CrashPostRun.
 */
#include "crash_post/cp_submit.h"

#include <curl/curl.h>

#include <memory>
#include <new>

#include "crash_post/cp_form.h"
#include "crash_post/cp_http.h"
#include "crash_post/cp_message_file.h"
#include "crash_post/cp_texts.h"
#include "crash_post/cp_url.h"

namespace {

CP_OUTCOME_TYPE Error(const char* szText, const std::string& sDetail = std::string()) {
    return CP_OUTCOME_TYPE{CP_TITLE_ERROR, szText, false, sDetail};
}

// libcurl's process-wide state for the life of one run.
class CCurlLibrary {
public:
    CCurlLibrary() : m_bInit(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
    ~CCurlLibrary() {
        if (m_bInit) curl_global_cleanup();
    }
    CCurlLibrary(const CCurlLibrary&) = delete;
    CCurlLibrary& operator=(const CCurlLibrary&) = delete;
    bool IsInit() const { return m_bInit; }

private:
    bool m_bInit;
};

std::string StatusText(long nStatus) { return "the server answered with status " + std::to_string(nStatus); }

CP_OUTCOME_TYPE Run(const std::string& sCommandLine) {
    CP_COMMAND_LINE_TYPE line;
    const CP_PARSE_ENUM eParse = G_ParseCommandLine(sCommandLine, &line);
    if (eParse == CP_PARSE_EMPTY) return CP_OUTCOME_TYPE{CP_TITLE_USAGE, CP_TEXT_USAGE, false, ""};
    if (eParse != CP_PARSE_OK) return Error(G_ParseErrorText(eParse));

    std::string sMessage;
    try {
        // Reserving room for the longest report before the file is read turns an allocation
        // failure into its own message instead of an exception during reading.
        sMessage.reserve(CP_MESSAGE_MAX_LENGTH + 1);
    } catch (const std::bad_alloc&) {
        return Error(CP_TEXT_NO_MESSAGE_MEMORY);
    }
    if (!G_ReadMessageFile(line.sMessageFile, &sMessage))
        return Error(CP_TEXT_NO_MESSAGE_FILE, "cannot read \"" + line.sMessageFile + "\"");

    // library is declared before pClient, so the client's handle is destroyed first and
    // curl_global_cleanup runs only after it.
    const CCurlLibrary library;
    std::unique_ptr<CHttpClient> pClient(new (std::nothrow) CHttpClient);
    if (!pClient) return Error(CP_TEXT_NO_BROWSER_MEMORY);
    if (!library.IsInit()) return Error(CP_TEXT_NO_HTTP_LIBRARY);
    if (!pClient->IsInit()) return Error(CP_TEXT_NO_BROWSER);

    std::string sDetail;
    if (!G_SubmitReport(pClient.get(), line, sMessage, &sDetail)) return Error(CP_TEXT_NOT_SENT, sDetail);
    return CP_OUTCOME_TYPE{CP_TITLE_OK, CP_TEXT_SENT, true, ""};
}

}  // namespace

bool G_SubmitReport(CHttpClient* pClient, const CP_COMMAND_LINE_TYPE& line, const std::string& sMessage,
                    std::string* pDetail) {
    // An address holds no white space; what surrounds it was typed after a comma.
    const size_t nFirst = line.sUrl.find_first_not_of(" \t");
    const std::string sUrl =
        nFirst == std::string::npos ? "" : line.sUrl.substr(nFirst, line.sUrl.find_last_not_of(" \t") - nFirst + 1);
    if (!G_IsWebUrl(sUrl)) {
        *pDetail = "the form address \"" + line.sUrl + "\" is not an http or https address";
        return false;
    }
    const CP_HTTP_RESULT_TYPE page = pClient->Get(sUrl);
    if (!page.bDone) {
        *pDetail = "cannot fetch the form page: " + page.sError;
        return false;
    }

    CP_SUBMISSION_TYPE submission;
    std::string sReason;
    if (!G_BuildSubmission(page.sBody, page.sFinalUrl, {line.sName, line.sEmail, sMessage}, &submission, &sReason)) {
        *pDetail = sReason + (page.nStatus / 100 != 2 ? " (" + StatusText(page.nStatus) + ")" : "");
        return false;
    }

    // The page's final address, after redirects, serves as the referer, and for a POST also as the
    // source of the Origin header.
    const CP_HTTP_RESULT_TYPE answer =
        submission.bPost ? pClient->Post(submission.sUrl, submission.sContentType, submission.sBody, page.sFinalUrl)
                         : pClient->Submit(submission.sUrl, page.sFinalUrl);
    if (!answer.bDone) {
        *pDetail = "cannot send the form: " + answer.sError;
        return false;
    }
    // Redirects have already been followed, so this is the status of the last answer.
    if (answer.nStatus < 200 || answer.nStatus > 299) {
        *pDetail = StatusText(answer.nStatus);
        return false;
    }
    return true;
}

CP_OUTCOME_TYPE G_CrashPostRun(const std::string& sCommandLine) {
    // The catch-all means no exception leaves the submitter; bad_alloc and libcurl-side failures
    // alike become CP_TEXT_EXCEPTION.
    try {
        return Run(sCommandLine);
    } catch (...) {
        return Error(CP_TEXT_EXCEPTION);
    }
}
