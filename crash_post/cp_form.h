// Finding the bug-report form on a page and building the request that submitting it makes.
#ifndef CP_FORM_H
#define CP_FORM_H

#include <string>
#include <vector>

#include "crash_post/cp_form_encoding.h"

// The texts the submitter puts into the form.
struct CP_FORM_FIELDS_TYPE {
    std::string sName;     // input "name"
    std::string sEmail;    // input "email"
    std::string sMessage;  // text area "message"
};

// The request a click on the form's button "submit" makes.
struct CP_SUBMISSION_TYPE {
    bool bPost = false;
    std::string sUrl;                         // absolute http(s) address; a GET carries the entries as query
    std::string sContentType;                 // POST only
    std::string sBody;                        // POST only
    std::vector<CP_FORM_ENTRY_TYPE> entries;  // what the form sends, in order
};

// Parses the page (no script runs), takes the first form that owns an input "name", an input "email" and a
// text area "message" (names matched as G_WildcardMatch does), fills them, keeps the form's other fields and
// builds the submission of its button "submit" by the form's method, action (resolved against the page's
// base address) and encoding. False with a reason when the page offers no form that can be sent that way.
bool G_BuildSubmission(const std::string& sHtml, const std::string& sPageUrl, const CP_FORM_FIELDS_TYPE& fields,
                       CP_SUBMISSION_TYPE* pOut, std::string* pReason);

#endif
