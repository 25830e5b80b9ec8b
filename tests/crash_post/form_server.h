// A small HTTP server on 127.0.0.1 for the submitter's tests: answers each request by its path from a
// table and records what it received. One request per connection; it stops by itself after a while.
#ifndef CP_TEST_FORM_SERVER_H
#define CP_TEST_FORM_SERVER_H

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SERVED_REQUEST_TYPE {
    std::string sMethod;
    std::string sTarget;   // path and query as sent
    std::string sHeaders;  // the header lines as sent
    std::string sBody;

    // The value of a header (name compared case-insensitively); empty when missing.
    std::string Header(const std::string& sName) const;
};

struct SERVED_ROUTE_TYPE {
    std::string sPath;           // compared with the target without its query
    int nStatus = 200;
    std::string sBody;
    std::string sExtraHeaders;   // whole header lines, each ended by "\r\n"
};

class CFormServer {
public:
    CFormServer();
    ~CFormServer();
    CFormServer(const CFormServer&) = delete;
    CFormServer& operator=(const CFormServer&) = delete;

    bool IsListening() const { return m_nListen >= 0; }
    int Port() const { return m_nPort; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& sPath) const;

    void AddRoute(const SERVED_ROUTE_TYPE& route);
    // A page with status 200 and HTML content.
    void AddPage(const std::string& sPath, const std::string& sHtml, const std::string& sExtraHeaders = "");
    void AddRedirect(const std::string& sPath, int nStatus, const std::string& sLocation);

    std::vector<SERVED_REQUEST_TYPE> Requests() const;
    // The requests whose target starts with the path.
    std::vector<SERVED_REQUEST_TYPE> RequestsTo(const std::string& sPath) const;

private:
    void M_Serve();
    void M_HandleConnection(int nSocket);

    int m_nListen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    mutable std::mutex m_mutex;
    std::vector<SERVED_ROUTE_TYPE> m_routes;
    std::vector<SERVED_REQUEST_TYPE> m_requests;
    std::thread m_thread;
};

#endif
