/*
 * Tests G_BuildSubmission, which takes a page's HTML, the page's address and the three report
 * fields, picks the form that owns name, e-mail and message fields and a submit button, and
 * returns the entries, target URL, method, content type and body, or false with a reason. Every
 * test uses the fixed page address and fields below; ReportForm builds a minimal matching form,
 * and Pairs reduces a submission to ordered name and value pairs for comparison. The tests cover
 * encodings, URL resolution, control ownership, skipped controls, refused pages and parser nesting
 * depth.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crash_post/cp_form.h"

namespace {

// The page sits in /report/ and has the query lang=en, so relative actions resolve against
// /report/ and a GET to the page itself must drop that query.
const char* const kPage = "http://bugs.example/report/form.html?lang=en";
// The message mixes LF and CRLF: entries keep it unchanged, while the encoded bodies show each
// break as CRLF.
const CP_FORM_FIELDS_TYPE kFields = {"Somnara Demo", "crash@somnara.example", "Line 1\nLine 2\r\nLine 3"};

using ENTRIES = std::vector<std::pair<std::string, std::string>>;

// Keeps the entry order, so EXPECT_EQ also checks that entries follow the order of their controls.
ENTRIES Pairs(const CP_SUBMISSION_TYPE& submission) {
    ENTRIES pairs;
    for (const CP_FORM_ENTRY_TYPE& entry : submission.entries) pairs.emplace_back(entry.sName, entry.sValue);
    return pairs;
}

// A report form with a text input, an e-mail input, the text area and its button; sInside goes after them.
std::string ReportForm(const std::string& sFormAttributes, const std::string& sInside = "") {
    // The field names are exactly name, email, message and submit, and the text area starts with
    // "old", which the message must replace.
    return "<form " + sFormAttributes +
           ">\n<input name=name><input type=email name=email>\n<textarea name=message>old</textarea>\n" + sInside +
           "<input type=submit name=submit value=Send></form>";
}

}  // namespace

// The first form has no message text area, so the second form is used; the head script that
// rewrites forms[1].action is not run, and the document.write script adds no input. Unchecked and
// valueless controls, reset and plain buttons, and the second submit button give no entries, and
// the select sends its selected option with whitespace trimmed and collapsed to "Linux x86".
TEST(CrashPostForm, FillsTheReportFormAndKeepsItsOtherFields) {
    const std::string sHtml =
        "<!DOCTYPE html><html><head><script>document.forms[1].action = 'http://evil.example/';</script></head>"
        "<body><form action=/search method=get><input name=name value=query><input name=email>"
        "<textarea name=other></textarea><input type=submit name=submit></form>\n"
        "<form method=POST action='post.php'>"
        "<input type=hidden name=token value=a1b2>"
        "<input type=text name=name value=placeholder><input type=text name=email>"
        "<textarea name=message>\nold text</textarea>"
        "<input type=checkbox name=copy value=yes checked><input type=checkbox name=spam>"
        "<input type=radio name=prio value=low><input type=radio name=prio value=high checked>"
        "<select name=platform><option>Windows<option selected> Linux  x86 </select>"
        "<input type=reset name=reset><input type=button name=preview value=Preview>"
        "<input type=submit name=submit value='Send report'><input type=submit name=cancel value=Cancel>"
        "<script>document.write('<input name=injected value=1>')</script>"
        "</form></body></html>";
    CP_SUBMISSION_TYPE submission;
    std::string sReason;
    ASSERT_TRUE(G_BuildSubmission(sHtml, kPage, kFields, &submission, &sReason)) << sReason;
    EXPECT_TRUE(submission.bPost);
    // "post.php" resolves against the page's directory /report/.
    EXPECT_EQ(submission.sUrl, "http://bugs.example/report/post.php");
    EXPECT_EQ(submission.sContentType, "application/x-www-form-urlencoded");
    const ENTRIES expected = {{"token", "a1b2"},         {"name", "Somnara Demo"},
                              {"email", "crash@somnara.example"}, {"message", "Line 1\nLine 2\r\nLine 3"},
                              {"copy", "yes"},           {"prio", "high"},
                              {"platform", "Linux x86"}, {"submit", "Send report"}};
    EXPECT_EQ(Pairs(submission), expected);
    // URL encoding writes spaces as "+", "@" as "%40" and every line break as "%0D%0A".
    EXPECT_EQ(submission.sBody,
              "token=a1b2&name=Somnara+Demo&email=crash%40somnara.example&message=Line+1%0D%0ALine+2%0D%0ALine+3"
              "&copy=yes&prio=high&platform=Linux+x86&submit=Send+report");
}

TEST(CrashPostForm, GetFormsCarryTheEntriesAsQuery) {
    CP_SUBMISSION_TYPE submission;
    std::string sReason;
    // From /report/form.html, "../send" resolves to /send; its query "old=1" and fragment "#top"
    // are dropped and replaced by the entries.
    ASSERT_TRUE(G_BuildSubmission(ReportForm("action='../send?old=1#top'"), kPage, kFields, &submission, &sReason))
        << sReason;
    EXPECT_FALSE(submission.bPost);
    EXPECT_EQ(submission.sUrl,
              "http://bugs.example/send?name=Somnara+Demo&email=crash%40somnara.example"
              "&message=Line+1%0D%0ALine+2%0D%0ALine+3&submit=Send");
    EXPECT_TRUE(submission.sBody.empty());

    // No action: the page itself (its query replaced).
    ASSERT_TRUE(G_BuildSubmission(ReportForm(""), kPage, kFields, &submission, &sReason)) << sReason;
    // Only the part before "?" is compared, since the new query holds the entries.
    EXPECT_EQ(submission.sUrl.substr(0, submission.sUrl.find('?')), "http://bugs.example/report/form.html");
    EXPECT_EQ(submission.sUrl.find("lang=en"), std::string::npos);
}

TEST(CrashPostForm, EncodesByTheFormsEncoding) {
    CP_SUBMISSION_TYPE submission;
    std::string sReason;
    ASSERT_TRUE(G_BuildSubmission(ReportForm("method=post enctype=text/plain", "<input type=hidden name=h value='a b'>"),
                                  kPage, kFields, &submission, &sReason));
    // Plain-text encoding writes one "name=value" line per entry ended by CRLF, with no escaping,
    // and turns the message's LF into CRLF.
    EXPECT_EQ(submission.sContentType, "text/plain;charset=UTF-8");
    EXPECT_EQ(submission.sBody,
              "name=Somnara Demo\r\nemail=crash@somnara.example\r\nmessage=Line 1\r\nLine 2\r\nLine 3\r\n"
              "h=a b\r\nsubmit=Send\r\n");

    // The encoding name is matched case-insensitively; a file input with no file still gives a
    // part with an empty filename, and a quote in a name is written as %22.
    ASSERT_TRUE(G_BuildSubmission(ReportForm("method=post enctype=MULTIPART/FORM-DATA",
                                             "<input type=file name=shot><input type=hidden name='q\"x' value=v>"),
                                  kPage, kFields, &submission, &sReason));
    const std::string sPrefix = "multipart/form-data; boundary=";
    ASSERT_EQ(submission.sContentType.substr(0, sPrefix.size()), sPrefix);
    const std::string sBoundary = submission.sContentType.substr(sPrefix.size());
    // Builds each expected part from the boundary read out of the content type, so the test does
    // not depend on how the boundary is chosen.
    const auto Part = [&](const std::string& sName, const std::string& sValue) {
        return "--" + sBoundary + "\r\nContent-Disposition: form-data; name=\"" + sName + "\"\r\n\r\n" + sValue + "\r\n";
    };
    EXPECT_EQ(submission.sBody, Part("name", "Somnara Demo") + Part("email", "crash@somnara.example") +
                                    Part("message", "Line 1\r\nLine 2\r\nLine 3") + "--" + sBoundary +
                                    "\r\nContent-Disposition: form-data; name=\"shot\"; filename=\"\"\r\n"
                                    "Content-Type: application/octet-stream\r\n\r\n\r\n" +
                                    Part("q%22x", "v") + Part("submit", "Send") + "--" + sBoundary + "--\r\n");
}

// Fields are found by case-insensitive name prefix: "Names" and "EMAIL_address" match. The hidden
// "submitted" field is no button and is sent as an ordinary entry, while the button element, a
// submit button by default, is the button used.
TEST(CrashPostForm, FindsFieldsByNamePrefixInTheFormThatOwnsAllThree) {
    // The first form lacks the text area; the second has its fields under longer names and its button
    // after a hidden field whose name also starts with "submit".
    const std::string sHtml =
        "<form action=/a><input name=name><input name=email><input type=submit name=submit></form>"
        "<form action=/b method=post><input type=hidden name=submitted value=1><input name=Names>"
        "<input name=EMAIL_address><textarea name=message_text></textarea>"
        "<button name=submit_button value=go>Send</button></form>";
    CP_SUBMISSION_TYPE submission;
    std::string sReason;
    ASSERT_TRUE(G_BuildSubmission(sHtml, kPage, kFields, &submission, &sReason)) << sReason;
    EXPECT_EQ(submission.sUrl, "http://bugs.example/b");
    const ENTRIES expected = {{"submitted", "1"},
                              {"Names", "Somnara Demo"},
                              {"EMAIL_address", "crash@somnara.example"},
                              {"message_text", "Line 1\nLine 2\r\nLine 3"},
                              {"submit_button", "go"}};
    EXPECT_EQ(Pairs(submission), expected);
}

// A form attribute binds a control to the form with that id, even when the control sits inside
// another form; controls of the other form and controls outside every form are not sent.
TEST(CrashPostForm, OwnershipOutsideTheFormElement) {
    CP_SUBMISSION_TYPE submission;
    std::string sReason;
    // Controls bound by the form attribute, one of them placed inside another form.
    const std::string sByAttribute =
        "<form id=report action=/by-id method=post></form><form action=/other>"
        "<input name=name form=report><input name=unrelated value=1></form>"
        "<input name=email form=report><textarea name=message form=report></textarea>"
        "<input type=submit name=submit form=report><input name=stray value=2>";
    ASSERT_TRUE(G_BuildSubmission(sByAttribute, kPage, kFields, &submission, &sReason)) << sReason;
    EXPECT_EQ(submission.sUrl, "http://bugs.example/by-id");
    // Four entries: name, email, message, and the button, whose missing value gives an empty one.
    EXPECT_EQ(submission.entries.size(), 4u);  // name, email, message and the button (no value: empty)
    EXPECT_EQ(submission.sBody.find("unrelated"), std::string::npos);
    EXPECT_EQ(submission.sBody.find("stray"), std::string::npos);

    // A form around table rows: the parser moves the form out of the table, the fields still belong to it.
    const std::string sTable =
        "<table><form action=/table method=post><tr><td><input name=name></td></tr>"
        "<tr><td><input name=email><input type=hidden name=k value=v></td></tr>"
        "<tr><td><textarea name=message></textarea><input type=submit name=submit></td></tr></form></table>"
        "<input name=after value=x>";
    ASSERT_TRUE(G_BuildSubmission(sTable, kPage, kFields, &submission, &sReason)) << sReason;
    EXPECT_EQ(submission.sUrl, "http://bugs.example/table");
    const ENTRIES expected = {{"name", "Somnara Demo"},
                              {"email", "crash@somnara.example"},
                              {"k", "v"},
                              {"message", "Line 1\nLine 2\r\nLine 3"},
                              {"submit", ""}};
    EXPECT_EQ(Pairs(submission), expected);

    // Two forms around rows of one table: each keeps its own fields.
    const std::string sTwoInTable =
        "<table><form action=/one><tr><td><input name=name value=1><input name=email></td></tr></form>"
        "<form action=/two method=post><tr><td><input name=name><input name=email><textarea name=message>"
        "</textarea><input type=submit name=submit></td></tr></form></table>";
    ASSERT_TRUE(G_BuildSubmission(sTwoInTable, kPage, kFields, &submission, &sReason)) << sReason;
    EXPECT_EQ(submission.sUrl, "http://bugs.example/two");
    EXPECT_EQ(submission.entries.size(), 4u);
}

TEST(CrashPostForm, FindsTheReportFormAmongManyForms) {
    // Thousands of small forms, each with a field beside it, before the report form: only its own fields go.
    std::string sHtml;
    // 20000 forms, each with name and email fields but no text area, each followed by an input
    // outside every form.
    for (int i = 0; i < 20000; ++i)
        sHtml += "<form action=/f" + std::to_string(i) + "><input name=name><input name=email></form><input name=x>";
    sHtml += ReportForm("action=/report method=post") + "<input name=after>";
    CP_SUBMISSION_TYPE submission;
    std::string sReason;
    ASSERT_TRUE(G_BuildSubmission(sHtml, kPage, kFields, &submission, &sReason)) << sReason;
    EXPECT_EQ(submission.sUrl, "http://bugs.example/report");
    const ENTRIES expected = {{"name", "Somnara Demo"},
                              {"email", "crash@somnara.example"},
                              {"message", "Line 1\nLine 2\r\nLine 3"},
                              {"submit", "Send"}};
    // Neither the inputs between the earlier forms nor the one after the report form are among
    // these entries.
    EXPECT_EQ(Pairs(submission), expected);
}

TEST(CrashPostForm, ActionMethodAndEncodingSources) {
    CP_SUBMISSION_TYPE submission;
    std::string sReason;
    // A base element moves relative actions.
    ASSERT_TRUE(G_BuildSubmission("<base href='https://forms.example/v2/'>" + ReportForm("action=send method=post"),
                                  kPage, kFields, &submission, &sReason));
    EXPECT_EQ(submission.sUrl, "https://forms.example/v2/send");
    // ... but an empty action is the page's own address.
    ASSERT_TRUE(G_BuildSubmission("<base href='https://forms.example/v2/'>" + ReportForm("action='' method=post"),
                                  kPage, kFields, &submission, &sReason));
    EXPECT_EQ(submission.sUrl, kPage);

    // The button's own settings win over the form's.
    const std::string sButton =
        "<form action=/form method=get enctype=text/plain><input name=name><input name=email>"
        "<textarea name=message></textarea>"
        "<input type=submit name=submit formaction=/button formmethod=post formenctype=multipart/form-data></form>";
    ASSERT_TRUE(G_BuildSubmission(sButton, kPage, kFields, &submission, &sReason));
    EXPECT_TRUE(submission.bPost);
    EXPECT_EQ(submission.sUrl, "http://bugs.example/button");
    EXPECT_EQ(submission.sContentType.rfind("multipart/form-data; boundary=", 0), 0u);

    // An image button sends the click position.
    ASSERT_TRUE(G_BuildSubmission(
        "<form method=post><input name=name><input name=email><textarea name=message></textarea>"
        "<input type=image name=submit src=send.png></form>",
        kPage, kFields, &submission, &sReason));
    EXPECT_EQ(submission.sBody.substr(submission.sBody.find("&submit")), "&submit.x=0&submit.y=0");
}

TEST(CrashPostForm, SkipsDisabledAndUnselectedControls) {
    // Expected entries: disabled controls and controls in a disabled fieldset are skipped, except
    // those in its first legend ("legend", "firstlegend") but not in a second one. A multiple
    // select sends its enabled selected options, a list box with nothing selected sends nothing,
    // and a single select sends its first enabled option. A checkbox without value sends "on", an
    // empty name and datalist contents are skipped, "_charset_" gets "UTF-8", and an e-mail value
    // is trimmed. In radio group "r" the later checked button wins, and "R" is a group of its own.
    const std::string sHtml = ReportForm(
        "method=post",
        "<input name=off value=1 disabled><fieldset disabled><input name=inset value=2>"
        "<legend><input name=legend value=3></legend><legend><input name=second value=6></legend></fieldset>"
        "<fieldset disabled><legend><input name=firstlegend value=4></legend></fieldset>"
        "<select name=many multiple><option selected>a<option>b<option selected disabled>c</select>"
        "<select name=none size=3><option>a</select><select name=first><option disabled>a<option>b</select>"
        "<input type=checkbox name=plain checked><input name=''><datalist><input name=inlist value=5></datalist>"
        "<input type=hidden name=_charset_><input type=email name=mail2 value=' a@b '>"
        "<input type=radio name=r value=1 checked><input type=radio name=R value=3 checked>"
        "<input type=radio name=r value=2 checked><input type=radio name=r value=4>");
    CP_SUBMISSION_TYPE submission;
    std::string sReason;
    ASSERT_TRUE(G_BuildSubmission(sHtml, kPage, kFields, &submission, &sReason)) << sReason;
    const ENTRIES expected = {{"name", "Somnara Demo"}, {"email", "crash@somnara.example"},
                              {"message", "Line 1\nLine 2\r\nLine 3"}, {"legend", "3"}, {"firstlegend", "4"},
                              {"many", "a"}, {"first", "b"}, {"plain", "on"}, {"_charset_", "UTF-8"},
                              {"mail2", "a@b"}, {"R", "3"}, {"r", "2"}, {"submit", "Send"}};
    EXPECT_EQ(Pairs(submission), expected);
}

TEST(CrashPostForm, PagesThatCannotBeSent) {
    struct CASE {
        const char* szWhat;
        std::string sHtml;
    };
    const CASE cases[] = {
        {"no form", "<p>Thanks</p>"},
        {"garbage", std::string("\0\xff<<form", 8)},
        {"no text area", "<form><input name=name><input name=email><input type=submit name=submit></form>"},
        {"fields split over two forms",
         "<form><input name=name><input name=email></form><form><textarea name=message></textarea>"
         "<input type=submit name=submit></form>"},
        {"fields only inside a template",
         "<template>" + ReportForm("") + "</template>"},
        {"no button", "<form><input name=name><input name=email><textarea name=message></textarea></form>"},
        {"button is no submit button",
         "<form><input name=name><input name=email><textarea name=message></textarea>"
         "<input type=button name=submit><button type=reset name=submit></button></form>"},
        {"disabled button",
         "<form><input name=name><input name=email><textarea name=message></textarea>"
         "<input type=submit name=submit disabled></form>"},
        {"script action", ReportForm("action='javascript:send()'")},
        {"mail action", ReportForm("action='mailto:bugs@example.com' method=post")},
        {"ftp action", ReportForm("action='ftp://bugs.example/in'")},
        {"dialog method", ReportForm("method=dialog")},
    };
    for (const CASE& c : cases) {
        CP_SUBMISSION_TYPE submission;
        std::string sReason;
        // Each refusal must also say why.
        EXPECT_FALSE(G_BuildSubmission(c.sHtml, kPage, kFields, &submission, &sReason)) << c.szWhat;
        EXPECT_FALSE(sReason.empty()) << c.szWhat;
    }
}

TEST(CrashPostForm, RefusesPagesNestedTooDeeply) {
    // Each page nests at least 6000 elements deep in the parser, in its own way.
    struct CASE {
        const char* szBefore;
        const char* szRepeated;
    };
    const CASE cases[] = {
        {"", "<div>"},
        {"", "<div/>"},                     // a self-closing tag closes nothing in HTML
        {"", "<optgroup>"},                 // outside a list box
        {"", "<rt>"},                       // outside ruby text
        {"", "<li><dd>"},                   // each stops the other's search for an open one
        {"", "<div></span>"},               // end tags of elements that are not open
        {"", "<span><div></span></div>"},  // an end tag that stops at the block above it
        {"", "<li><ul></li>"},              // an end tag that stops at the list above it
        {"<!-->", "<div>"},                 // comments that end early
        {"<!-- --!>", "<div>"},
        {"<svg><title>", "<section/>"},     // HTML again inside SVG
        {"<svg><script>", "<div>"},         // an SVG script is no raw text, and a div leaves SVG
    };
    CP_SUBMISSION_TYPE submission;
    std::string sReason;
    for (const CASE& c : cases) {
        std::string sDeep = c.szBefore;
        for (int i = 0; i < 6000; ++i) sDeep += c.szRepeated;
        // The deep part follows a complete report form, yet the whole page is refused and the
        // reason must say "too deeply".
        EXPECT_FALSE(G_BuildSubmission(ReportForm("method=post") + sDeep, kPage, kFields, &submission, &sReason))
            << c.szBefore << c.szRepeated;
        EXPECT_NE(sReason.find("too deeply"), std::string::npos) << c.szBefore << c.szRepeated << ": " << sReason;
    }

    // Many elements whose end tags the parser supplies, closed elements, comments, scripts, SVG pictures with
    // self-closing parts and tables written without their end tags do not add up.
    std::string sWide = "<ul>";
    // 5000 list items whose elements the parser closes, or which close themselves, so the depth
    // stays low despite the page's size.
    for (int i = 0; i < 5000; ++i)
        sWide += "<li><p>item<br><img src=x.png><span>s</span><!-- <div> --><script>'<div>'</script>"
                 "<svg><title>icon</title><path d=M0/><g/></svg><table><tr><td>a<td>b<tr><td>c</table>"
                 "<noscript><div></noscript><select><option>a<option>b</select><p>text<div>block</div>";
    sWide += "</ul>";
    EXPECT_TRUE(G_BuildSubmission(sWide + ReportForm("method=post"), kPage, kFields, &submission, &sReason)) << sReason;
    // Four entries: the form's name, email, message and submit; the list before it adds nothing.
    EXPECT_EQ(submission.entries.size(), 4u);
}
