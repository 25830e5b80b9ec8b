/*
 * Drives G_CrashPostRun in-process against a local CFormServer and checks the outcome's title,
 * text, detail and information flag together with the requests the server recorded. The fixture
 * writes a two-line CR LF report, sets no_proxy and requires a listening server; CommandLine
 * builds the "URL,name,email,file" line. Tests cover choosing the report form among several forms
 * and keeping its hidden field, cookie and header handling, which answers count as sent, page
 * redirects, GET forms, refused pages and schemes, the page time-out, and command-line and file
 * errors that stop before any request.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "crash_post/cp_http.h"

#include "crash_post/cp_submit.h"
#include "crash_post/cp_texts.h"
#include "tests/common/test_util.h"
#include "tests/crash_post/form_server.h"

namespace {

// The first form is a newsletter form with its own name and email but no message field; only the
// second form has the "message" textarea, and the tests expect that form to be sent. Its quoted
// relative action resolves against /bugs/form.html to /bugs/post/receive.php. The script would set
// a cookie and navigate away if it were run.
const char* const kReportPage =
    "<!DOCTYPE html><html><head><title>Report a bug</title>"
    "<script>document.cookie = 'scripted=1'; location.href = '/scripted';</script></head><body>"
    "<form action=/newsletter method=post><input name=name value=reader><input name=email>"
    "<input type=hidden name=list value=news><input type=submit name=submit value=Subscribe></form>"
    "<form action='post/receive.php' method=post><input type=hidden name=token value=t0k3n>"
    "<input name=name><input type=email name=email><textarea name=message></textarea>"
    "<input type=submit name=submit value=Send></form></body></html>";

class CrashPostSubmit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.IsListening());
        // The ':' in this text shows up as %3A in the expected bodies.
        ASSERT_TRUE(vxtest::WriteFileBytes(m_dir.File("bug.log"), "Version 1.00\r\nError: access violation\r\n"));
    }

    std::string CommandLine(const std::string& sPath) const {
        return m_server.Url(sPath) + ",Somnara Demo,crash@somnara.example," + m_dir.File("bug.log");
    }

    // Members are constructed in order, so no_proxy is set before the server starts and still set
    // while it is destroyed.
    vxtest::ScopedEnv m_noProxy{"no_proxy", "*"};
    vxtest::TempDir m_dir;
    CFormServer m_server;
};

}  // namespace

TEST_F(CrashPostSubmit, SendsTheReportFormOnce) {
    // The cookie set by the page must come back on the form's POST.
    m_server.AddPage("/bugs/form.html", kReportPage, "Set-Cookie: session=abc123; Path=/\r\n");
    m_server.AddRoute({"/bugs/post/receive.php", 200, "Thank you", "Content-Type: text/html\r\n"});

    const CP_OUTCOME_TYPE outcome = G_CrashPostRun(CommandLine("/bugs/form.html"));
    EXPECT_EQ(outcome.sTitle, "CrashPost - OK");
    EXPECT_EQ(outcome.sText, "Bug report sent.");
    EXPECT_TRUE(outcome.bInformation);

    const std::vector<SERVED_REQUEST_TYPE> requests = m_server.Requests();
    // Two requests only: the script's navigation to /scripted is never made.
    ASSERT_EQ(requests.size(), 2u);  // the page, then one submission; nothing the script asked for
    EXPECT_EQ(requests[0].sMethod, "GET");
    const SERVED_REQUEST_TYPE& post = requests[1];
    EXPECT_EQ(post.sMethod, "POST");
    EXPECT_EQ(post.sTarget, "/bugs/post/receive.php");
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
    // The fields follow the form's order: the hidden token first and the button last with its
    // value "Send".
    EXPECT_EQ(post.sBody,
              "token=t0k3n&name=Somnara+Demo&email=crash%40somnara.example"
              "&message=Version+1.00%0D%0AError%3A+access+violation%0D%0A&submit=Send");
    EXPECT_EQ(post.Header("Cookie"), "session=abc123");
    // Referer is the page's full URL; Origin is the server's address with an empty path.
    EXPECT_EQ(post.Header("Referer"), m_server.Url("/bugs/form.html"));
    EXPECT_EQ(post.Header("Origin"), m_server.Url(""));
    EXPECT_EQ(post.Header("Expect"), "");
}

TEST_F(CrashPostSubmit, CountsOnlyAFinal2xxAsSent) {
    struct CASE {
        int nStatus;
        const char* szLocation;  // redirect target, or null
        int nTargetStatus;
        bool bSent;
    };
    // nTargetStatus 0 adds no /thanks route. 303 to a 200 counts as sent, while 302 to a 500, 301
    // to a path with no route and a 302 without a Location header do not.
    const CASE cases[] = {
        {200, nullptr, 0, true},    {201, nullptr, 0, true},   {204, nullptr, 0, true},
        {500, nullptr, 0, false},   {503, nullptr, 0, false},  {404, nullptr, 0, false},
        {303, "/thanks", 200, true}, {302, "/thanks", 500, false}, {301, "/missing", 0, false},
        {302, nullptr, 0, false},   // a redirect without a place to go
    };
    for (const CASE& c : cases) {
        // A new server for each case, so the counts start from zero.
        CFormServer server;
        ASSERT_TRUE(server.IsListening());
        server.AddPage("/bugs/form.html", kReportPage);
        server.AddRoute({"/bugs/post/receive.php", c.nStatus, "answer",
                         c.szLocation ? "Location: " + std::string(c.szLocation) + "\r\n" : ""});
        if (c.nTargetStatus) server.AddRoute({"/thanks", c.nTargetStatus, "done", ""});
        const CP_OUTCOME_TYPE outcome =
            G_CrashPostRun(server.Url("/bugs/form.html") + ",n,e@x," + m_dir.File("bug.log"));
        EXPECT_EQ(outcome.sText, c.bSent ? "Bug report sent." : "Unable to send bug report.") << c.nStatus;
        EXPECT_EQ(outcome.sTitle, c.bSent ? "CrashPost - OK" : "CrashPost - Error") << c.nStatus;
        // The detail is empty exactly when the report counts as sent.
        EXPECT_EQ(outcome.sDetail.empty(), c.bSent) << outcome.sDetail;
        // The form is sent once in every case, so an error answer or a redirect is never followed
        // by a second submission.
        EXPECT_EQ(server.RequestsTo("/bugs/post/").size(), 1u) << c.nStatus;
        if (c.szLocation && c.nTargetStatus) {
            const std::vector<SERVED_REQUEST_TYPE> followed = server.RequestsTo("/thanks");
            ASSERT_EQ(followed.size(), 1u);
            EXPECT_EQ(followed[0].sMethod, "GET");  // after a POST, a redirect is followed by GET
        }
    }
}

TEST_F(CrashPostSubmit, FollowsThePageRedirectAndResolvesAgainstTheFinalAddress) {
    // The action 'post/receive.php' must resolve against the redirected /v2/bugs/form.html, giving
    // /v2/bugs/post/receive.php, and not against /report.
    m_server.AddRedirect("/report", 302, "/v2/bugs/form.html");
    m_server.AddPage("/v2/bugs/form.html", kReportPage);
    m_server.AddRoute({"/v2/bugs/post/receive.php", 200, "ok", ""});
    const CP_OUTCOME_TYPE outcome = G_CrashPostRun(CommandLine("/report"));
    EXPECT_EQ(outcome.sText, "Bug report sent.") << outcome.sDetail;
    EXPECT_EQ(m_server.RequestsTo("/v2/bugs/post/receive.php").size(), 1u);
}

TEST_F(CrashPostSubmit, GetFormsAreSentAsQuery) {
    // A form without a method attribute is sent by GET, with the fields in the query of the
    // action's path.
    m_server.AddPage("/form", "<form action=/in><input name=name><input name=email><textarea name=message>"
                              "</textarea><input type=submit name=submit></form>");
    m_server.AddRoute({"/in", 200, "ok", ""});
    EXPECT_EQ(G_CrashPostRun(CommandLine("/form")).sText, "Bug report sent.");
    const std::vector<SERVED_REQUEST_TYPE> requests = m_server.RequestsTo("/in");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].sMethod, "GET");
    EXPECT_EQ(requests[0].sTarget,
              "/in?name=Somnara+Demo&email=crash%40somnara.example"
              "&message=Version+1.00%0D%0AError%3A+access+violation%0D%0A&submit=");
}

TEST_F(CrashPostSubmit, FailuresAreNotSent) {
    // A page without the report form: nothing is submitted.
    m_server.AddPage("/empty", "<p>Maintenance</p>");
    CP_OUTCOME_TYPE outcome = G_CrashPostRun(CommandLine("/empty"));
    EXPECT_EQ(outcome.sTitle, "CrashPost - Error");
    EXPECT_EQ(outcome.sText, "Unable to send bug report.");
    // Only the page itself was requested.
    EXPECT_EQ(m_server.Requests().size(), 1u);

    // A page too long to be a form page is not read to its end.
    m_server.AddPage("/huge", std::string(9u << 20, ' ') + kReportPage);
    outcome = G_CrashPostRun(CommandLine("/huge"));
    EXPECT_EQ(outcome.sText, "Unable to send bug report.");
    EXPECT_TRUE(m_server.RequestsTo("/bugs/").empty());

    // Nobody listens.
    int nClosedPort = 0;
    {
        // The port is read, then the server is destroyed when the block ends, so nothing listens
        // on that port afterwards.
        CFormServer closed;
        nClosedPort = closed.Port();
    }
    outcome = G_CrashPostRun("http://127.0.0.1:" + std::to_string(nClosedPort) + "/form,n,e," + m_dir.File("bug.log"));
    EXPECT_EQ(outcome.sText, "Unable to send bug report.");
    EXPECT_NE(outcome.sDetail.find("cannot fetch the form page"), std::string::npos) << outcome.sDetail;

    // Only http and https are fetched, also through redirects.
    for (const std::string& sUrl : {std::string("file://") + m_dir.File("bug.log"), std::string("ftp://127.0.0.1/x"),
                                    std::string("gopher://127.0.0.1/"), std::string("bugs.example/form"),
                                    std::string("")}) {
        // file, ftp and gopher URLs, an address without a scheme and an empty URL all fail.
        outcome = G_CrashPostRun(sUrl + ",n,e," + m_dir.File("bug.log"));
        EXPECT_EQ(outcome.sText, "Unable to send bug report.") << sUrl;
    }
    // A redirect from an http page to a file URL must be refused as well.
    m_server.AddRedirect("/to-file", 302, "file:///etc/passwd");
    EXPECT_EQ(G_CrashPostRun(CommandLine("/to-file")).sText, "Unable to send bug report.");
}

TEST_F(CrashPostSubmit, AServerThatNeverAnswersIsGivenUpAfterThePageTimeOut) {
    // Listens on a local port and never answers: the system completes the connection, the request waits
    // in the socket unread.
    const int nListen = socket(AF_INET, SOCK_STREAM, 0);
    // The address is zero-initialised, so sin_port is 0 and the system picks a free port;
    // getsockname reads which port it chose.
    ASSERT_GE(nListen, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(nListen, 4), 0);
    socklen_t nLength = sizeof(address);
    ASSERT_EQ(getsockname(nListen, reinterpret_cast<sockaddr*>(&address), &nLength), 0);
    const std::string sUrl = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/form";

    // A short page time-out for this test; the submitter's own stays at CP_PAGE_TIMEOUT_SECONDS.
    ASSERT_EQ(G_HttpGetPageTimeout(), CP_PAGE_TIMEOUT_SECONDS);
    constexpr long kTimeout = 2;
    G_HttpSetPageTimeout(kTimeout);
    const auto start = std::chrono::steady_clock::now();
    const CP_OUTCOME_TYPE outcome = G_CrashPostRun(sUrl + ",n,e," + m_dir.File("bug.log"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The time-out is reset right after the run, before the checks, so a failed expectation does
    // not leave the short time-out in place for later tests.
    G_HttpSetPageTimeout(0);
    EXPECT_EQ(G_HttpGetPageTimeout(), CP_PAGE_TIMEOUT_SECONDS);
    close(nListen);
    EXPECT_EQ(outcome.sTitle, "CrashPost - Error");
    EXPECT_EQ(outcome.sText, "Unable to send bug report.");
    EXPECT_NE(outcome.sDetail.find("cannot fetch the form page"), std::string::npos) << outcome.sDetail;
    // It waited for the page's time-out, and then gave up (the upper bound only catches a wait for ever).
    EXPECT_GE(elapsed, std::chrono::milliseconds(kTimeout * 1000 - 100));
    EXPECT_LT(elapsed, std::chrono::seconds(kTimeout + 60));
}

TEST_F(CrashPostSubmit, CommandLineAndFileErrorsComeFirst) {
    struct CASE {
        std::string sLine;
        const char* szTitle;
        const char* szText;
    };
    // Cases in the order the fields are parsed: an empty line gives the usage text, then each
    // missing field gives its own error. A trailing comma with an empty file name is a read error,
    // not a parse error.
    const CASE cases[] = {
        {"", CP_TITLE_USAGE, CP_TEXT_USAGE},
        {m_server.Url("/form"), CP_TITLE_ERROR, "Unable to parse URL."},
        {m_server.Url("/form") + ",n", CP_TITLE_ERROR, "Unable to parse name."},
        {m_server.Url("/form") + ",n,e", CP_TITLE_ERROR, "Unable to parse email."},
        {m_server.Url("/form") + ",n,e," + m_dir.File("missing.log"), CP_TITLE_ERROR, "Unable to read message file."},
        {m_server.Url("/form") + ",n,e,", CP_TITLE_ERROR, "Unable to read message file."},
    };
    for (const CASE& c : cases) {
        const CP_OUTCOME_TYPE outcome = G_CrashPostRun(c.sLine);
        EXPECT_EQ(outcome.sTitle, c.szTitle) << c.sLine;
        EXPECT_EQ(outcome.sText, c.szText) << c.sLine;
        // bInformation is false for the usage text as well as for errors.
        EXPECT_FALSE(outcome.bInformation);
    }
    // None of these cases made any request to the server.
    EXPECT_TRUE(m_server.Requests().empty());
}
