// A report's text as the form's server reads it back: whatever characters the comment holds, the server's
// reading of the sent form (fields split at '&' and '=', '+' read as a space, "%XX" as that byte) gives the
// text as it was written (its line breaks as CR LF), by POST and by GET.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "crash_post/cp_submit.h"
#include "tests/common/test_util.h"
#include "tests/crash_post/form_server.h"

namespace {

// The fields of an application/x-www-form-urlencoded text, as a form server reads them. A '=' sent as it
// is (not as "%3D") inside a name or a value makes a pair that strict readers cannot split: it reads as
// "(malformed)".
std::map<std::string, std::string> ReadForm(const std::string& sText) {
    auto decode = [](const std::string& s) {
        std::string sOut;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                sOut += ' ';
            } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                       std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                sOut += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                sOut += s[i];
            }
        }
        return sOut;
    };
    std::map<std::string, std::string> fields;
    size_t nAt = 0;
    while (nAt <= sText.size()) {
        size_t nEnd = sText.find('&', nAt);
        if (nEnd == std::string::npos) nEnd = sText.size();
        const std::string sPair = sText.substr(nAt, nEnd - nAt);
        const size_t nEquals = sPair.find('=');
        if (!sPair.empty()) {
            const std::string sName = decode(sPair.substr(0, nEquals));
            if (nEquals == std::string::npos)
                fields[sName] = "";
            else if (sPair.find('=', nEquals + 1) != std::string::npos)
                fields[sName] = "(malformed)";
            else
                fields[sName] = decode(sPair.substr(nEquals + 1));
        }
        nAt = nEnd + 1;
    }
    return fields;
}

class CrashPostComment : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.IsListening()); }
    vxtest::ScopedEnv m_noProxy{"no_proxy", "*"};
    vxtest::TempDir m_dir;
    CFormServer m_server;
};

TEST_P(CrashPostComment, TheServerReadsTheCommentAsWritten) {
    const std::string sComment = std::string("It crashed: ") + GetParam() + "\r\nSecond line + more";
    ASSERT_TRUE(vxtest::WriteFileBytes(m_dir.File("bug.log"), sComment));
    for (const char* szMethod : {"post", "get"}) {
        SCOPED_TRACE(szMethod);
        const std::string sPath = std::string("/form_") + szMethod + ".html";
        m_server.AddPage(sPath, std::string("<form action=/receive_") + szMethod + " method=" + szMethod +
                                    "><input name=name><input type=email name=email><textarea name=message></textarea>"
                                    "<input type=submit name=submit value=Send></form>");
        m_server.AddRoute({std::string("/receive_") + szMethod, 200, "Thank you", "Content-Type: text/html\r\n"});
        G_CrashPostRun(m_server.Url(sPath) + ",Somnara Demo,crash@somnara.example," + m_dir.File("bug.log"));
        const auto requests = m_server.RequestsTo(std::string("/receive_") + szMethod);
        ASSERT_EQ(requests.size(), 1u);
        const std::string& sTarget = requests[0].sTarget;
        const std::string sSent =
            std::string(szMethod) == "post" ? requests[0].sBody : sTarget.substr(sTarget.find('?') + 1);
        const std::map<std::string, std::string> fields = ReadForm(sSent);
        ASSERT_EQ(fields.count("message"), 1u) << sSent;
        EXPECT_EQ(fields.at("message"), sComment) << sSent;
        EXPECT_EQ(fields.at("name"), "Somnara Demo") << sSent;
        EXPECT_EQ(fields.at("email"), "crash@somnara.example") << sSent;
        EXPECT_EQ(fields.size(), 4u) << sSent;
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, CrashPostComment,
                         ::testing::Values("1+1=2", "this & that", "key=value&other=1", "100% sure, %41 %zz %",
                                           "+++", "a+b=c&d%e", "#hash ?query /path ;semi @at"));

}  // namespace
