// The message-box texts and titles of the bug-report submitter.
#ifndef CP_TEXTS_H
#define CP_TEXTS_H

// Fixed message-box texts of the submitter as string-literal macros: three titles for the usage,
// error and success boxes, the usage text, and one short sentence for each way a run can end.
#define CP_TITLE_USAGE "CrashPost - Usage"
#define CP_TITLE_ERROR "CrashPost - Error"
#define CP_TITLE_OK "CrashPost - OK"

// Lines are broken with \r\n; ShowOutcome in main.cpp drops every '\r' of an outcome text before
// it reaches the dialog or standard error, so only the \n breaks show.
#define CP_TEXT_USAGE                                                                                   \
    "crash_post.x86_64: [URL], [Name], [Email], [Message FileName]\r\n"                                 \
    "This executable fills in and submits an HTTP form.\r\n"                                            \
    "Valid input names on the form are: \"name\", \"email\". The text area is \"message\". The form's " \
    "button is named \"submit\"."

#define CP_TEXT_BAD_URL "Unable to parse URL."
#define CP_TEXT_BAD_NAME "Unable to parse name."
#define CP_TEXT_BAD_EMAIL "Unable to parse email."
#define CP_TEXT_NO_MESSAGE_MEMORY "Unable to allocate message file."
#define CP_TEXT_NO_MESSAGE_FILE "Unable to read message file."
#define CP_TEXT_NO_BROWSER_MEMORY "Unable to allocate browser."
#define CP_TEXT_NO_HTTP_LIBRARY "Unable to initialize Internet Explorer COM library."
#define CP_TEXT_NO_BROWSER "Unable to create browser."
#define CP_TEXT_SENT "Bug report sent."
#define CP_TEXT_NOT_SENT "Unable to send bug report."
#define CP_TEXT_EXCEPTION "Unable to submit bug report."

#endif
