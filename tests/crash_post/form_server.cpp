/*
 * Runs a small HTTP/1.1 server on the loopback address for tests, so the code under test can load
 * pages and post forms to it. The constructor binds port 0 so the kernel picks a free port, then
 * starts one background thread that polls for connections and handles them one at a time. Each
 * request is read up to its blank line and its Content-Length body, appended to the shared request
 * list, and answered from the route table by path. Routes and the request list share one mutex, so
 * tests may add routes and read requests while the thread serves.
 */
#include "tests/crash_post/form_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>

namespace {

// The server gives up by itself after this long, even when the test never stops it.
constexpr auto kLifetime = std::chrono::seconds(60);
// 8u << 20 is 8388608 bytes (8 MiB); it caps both the search for the end of the head and the
// reading of the body.
constexpr size_t kMaxRequestBytes = 8u << 20;

// Lowercases only the ASCII letters A to Z; every other byte, including non-ASCII ones, is kept as
// it is.
std::string Lower(std::string sText) {
    for (char& c : sText)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return sText;
}

// Unknown codes get the generic phrase "Status", so the status line always has three parts.
const char* Reason(int nStatus) {
    switch (nStatus) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// Loops because send may write only part of the data; MSG_NOSIGNAL turns a peer that has closed
// into an error return instead of a SIGPIPE. On error or a zero return it gives up silently, and
// the rest of the data is not sent.
void SendAll(int nSocket, const std::string& sData) {
    size_t nSent = 0;
    while (nSent < sData.size()) {
        const ssize_t n = send(nSocket, sData.data() + nSent, sData.size() - nSent, MSG_NOSIGNAL);
        if (n <= 0) return;
        nSent += static_cast<size_t>(n);
    }
}

}  // namespace

// Walks the header block one CRLF-ended line at a time and compares each line's lowercased start
// with the lowercased name plus a colon. For example, "Content-Length" becomes "content-length:",
// and the line "CONTENT-LENGTH:  12" matches and returns "12" once the leading spaces are skipped.
// The first matching line wins; only spaces are skipped, not tabs.
std::string SERVED_REQUEST_TYPE::Header(const std::string& sName) const {
    const std::string sWanted = Lower(sName) + ":";
    size_t nStart = 0;
    while (nStart < sHeaders.size()) {
        size_t nEnd = sHeaders.find("\r\n", nStart);
        if (nEnd == std::string::npos) nEnd = sHeaders.size();
        const std::string sLine = sHeaders.substr(nStart, nEnd - nStart);
        if (Lower(sLine.substr(0, sWanted.size())) == sWanted) {
            const size_t nValue = sLine.find_first_not_of(' ', sWanted.size());
            return nValue == std::string::npos ? std::string() : sLine.substr(nValue);
        }
        // Steps over the CRLF; when the last line had no CRLF, nEnd was the size, so nStart passes
        // the end and the loop stops.
        nStart = nEnd + 2;
    }
    return std::string();
}

// On any failure m_nListen stays -1, no thread is started and the port stays 0, so tests should
// check IsListening first.
CFormServer::CFormServer() {
    m_nListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nListen < 0) return;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t nLength = sizeof(address);
    if (bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_nListen, 16) != 0 ||
        getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &nLength) != 0) {
        close(m_nListen);
        m_nListen = -1;
        return;
    }
    m_nPort = ntohs(address.sin_port);
    // The thread starts last, after m_nPort and m_nListen are final, because M_Serve reads
    // m_nListen without a lock.
    m_thread = std::thread(&CFormServer::M_Serve, this);
}

// The flag is set before the join; the serve loop sees it within one 50 ms poll, or after the
// connection it is handling ends. The listening socket is closed only after the join, so the
// thread never polls a closed descriptor.
CFormServer::~CFormServer() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_nListen >= 0) close(m_nListen);
}

std::string CFormServer::Url(const std::string& sPath) const {
    return "http://127.0.0.1:" + std::to_string(m_nPort) + sPath;
}

// Takes the lock because the serving thread reads m_routes while it picks a route.
void CFormServer::AddRoute(const SERVED_ROUTE_TYPE& route) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes.push_back(route);
}

void CFormServer::AddPage(const std::string& sPath, const std::string& sHtml, const std::string& sExtraHeaders) {
    // The extra headers follow the Content-Type line and must each end with "\r\n".
    AddRoute({sPath, 200, sHtml, "Content-Type: text/html; charset=utf-8\r\n" + sExtraHeaders});
}

void CFormServer::AddRedirect(const std::string& sPath, int nStatus, const std::string& sLocation) {
    // The body is empty and only the Location header is added; nStatus is sent as given, so Reason
    // supplies its phrase.
    AddRoute({sPath, nStatus, "", "Location: " + sLocation + "\r\n"});
}

// Returns a copy made under the lock, so the caller can inspect it while the thread keeps
// appending.
std::vector<SERVED_REQUEST_TYPE> CFormServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// Compares prefixes of the whole target, query included: "/post" matches "/post?x=1" and also
// "/posted".
std::vector<SERVED_REQUEST_TYPE> CFormServer::RequestsTo(const std::string& sPath) const {
    std::vector<SERVED_REQUEST_TYPE> found;
    for (const SERVED_REQUEST_TYPE& request : Requests())
        if (request.sTarget.compare(0, sPath.size(), sPath) == 0) found.push_back(request);
    return found;
}

// Serves until Stop is requested or kLifetime has passed since the thread started, whichever comes
// first.
void CFormServer::M_Serve() {
    const auto end = std::chrono::steady_clock::now() + kLifetime;
    while (!m_bStop && std::chrono::steady_clock::now() < end) {
        pollfd poll_fd = {m_nListen, POLLIN, 0};
        // A 50 ms timeout, or an interrupted poll, just loops back to check the flag and the
        // deadline again.
        if (poll(&poll_fd, 1, 50) <= 0) continue;
        const int nSocket = accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (nSocket < 0) continue;
        // Connections are handled one after another on this thread, so a slow client delays every
        // later one.
        M_HandleConnection(nSocket);
        close(nSocket);
    }
}

void CFormServer::M_HandleConnection(int nSocket) {
    // A 5 s receive timeout makes recv fail on a client that stops sending, so it cannot hold the
    // only serving thread for good.
    timeval timeout = {5, 0};
    setsockopt(nSocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));

    std::string sData;
    char szBuffer[16384];
    size_t nHeadEnd = std::string::npos;
    // Reads until the blank line that ends the head, searching the whole buffer again after each
    // read.
    while ((nHeadEnd = sData.find("\r\n\r\n")) == std::string::npos && sData.size() < kMaxRequestBytes) {
        const ssize_t n = recv(nSocket, szBuffer, sizeof(szBuffer), 0);
        if (n <= 0) return;
        sData.append(szBuffer, static_cast<size_t>(n));
    }
    // The size limit was reached without a blank line; such a request is neither recorded nor
    // answered.
    if (nHeadEnd == std::string::npos) return;

    SERVED_REQUEST_TYPE request;
    // "POST /post.php?x=1 HTTP/1.1" splits at its first two spaces into method "POST" and target
    // "/post.php?x=1".
    const size_t nLineEnd = sData.find("\r\n");
    const std::string sRequestLine = sData.substr(0, nLineEnd);
    const size_t nSpace1 = sRequestLine.find(' ');
    const size_t nSpace2 = sRequestLine.find(' ', nSpace1 + 1);
    request.sMethod = sRequestLine.substr(0, nSpace1);
    request.sTarget = sRequestLine.substr(nSpace1 + 1, nSpace2 - nSpace1 - 1);
    // The header lines sit between the request line's CRLF and the blank line; with no headers
    // nHeadEnd equals nLineEnd and the block is empty.
    request.sHeaders = nHeadEnd > nLineEnd ? sData.substr(nLineEnd + 2, nHeadEnd - nLineEnd - 2) : "";
    const std::string sLength = request.Header("Content-Length");
    // A missing Content-Length means no body is waited for.
    const size_t nBodyLength = sLength.empty() ? 0 : std::stoul(sLength);
    // Whatever already arrived after the blank line starts the body.
    request.sBody = sData.substr(nHeadEnd + 4);
    // Reads until the declared length or the size cap is reached; a close or timeout stops early,
    // and the partial body is still recorded.
    while (request.sBody.size() < nBodyLength && request.sBody.size() < kMaxRequestBytes) {
        const ssize_t n = recv(nSocket, szBuffer, sizeof(szBuffer), 0);
        if (n <= 0) break;
        request.sBody.append(szBuffer, static_cast<size_t>(n));
    }

    // Used when no route matches the path.
    SERVED_ROUTE_TYPE route = {"", 404, "not found", ""};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before a route is chosen, so unmatched requests also appear in Requests.
        m_requests.push_back(request);
        // The query is stripped, so "/form.html?lang=en" looks up "/form.html"; the loop keeps the
        // last match, so a later route overrides an earlier one with the same path.
        const std::string sPath = request.sTarget.substr(0, request.sTarget.find('?'));
        for (const SERVED_ROUTE_TYPE& candidate : m_routes)
            if (candidate.sPath == sPath) route = candidate;
    }
    // Content-Length is taken from the route body, and "Connection: close" matches the socket
    // being closed after this one reply; the extra headers already end in CRLF, so one more CRLF
    // ends the head.
    SendAll(nSocket, "HTTP/1.1 " + std::to_string(route.nStatus) + " " + Reason(route.nStatus) +
                         "\r\nContent-Length: " + std::to_string(route.sBody.size()) + "\r\nConnection: close\r\n" +
                         route.sExtraHeaders + "\r\n" + route.sBody);
}
