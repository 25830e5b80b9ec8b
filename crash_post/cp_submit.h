// One run of the submitter: parse the command line, read the report, fill and send the form.
#ifndef CP_SUBMIT_H
#define CP_SUBMIT_H

#include <string>

#include "crash_post/cp_command_line.h"

class CHttpClient;

// What the run tells the user.
struct CP_OUTCOME_TYPE {
    std::string sTitle;
    std::string sText;
    bool bInformation = false;  // information icon; otherwise the exclamation icon
    std::string sDetail;        // why the report was not sent (empty when there is nothing to add)
};

// Fetches the form page, fills and submits the report form. True only when the submission's final answer
// (after redirects) has a 2xx status; otherwise false with the reason in pDetail.
bool G_SubmitReport(CHttpClient* pClient, const CP_COMMAND_LINE_TYPE& line, const std::string& sMessage,
                    std::string* pDetail);

// The whole run for one parameter text; never throws.
CP_OUTCOME_TYPE G_CrashPostRun(const std::string& sCommandLine);

#endif
