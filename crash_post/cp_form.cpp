#include "crash_post/cp_form.h"

#include <gumbo.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <unordered_map>

#include "crash_post/cp_url.h"
#include "crash_post/cp_wildcard.h"

namespace {

struct GumboFree {
    void operator()(GumboOutput* pOutput) const { gumbo_destroy_output(&kGumboDefaultOptions, pOutput); }
};

bool IsHtmlElement(const GumboNode* pNode, GumboTag eTag) {
    return pNode && pNode->type == GUMBO_NODE_ELEMENT && pNode->v.element.tag == eTag &&
           pNode->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

const char* Attr(const GumboNode* pNode, const char* szName) {
    const GumboAttribute* pAttr = gumbo_get_attribute(&pNode->v.element.attributes, szName);
    return pAttr ? pAttr->value : nullptr;
}

std::string AttrText(const GumboNode* pNode, const char* szName) {
    const char* szValue = Attr(pNode, szName);
    return szValue ? szValue : "";
}

bool HasAttr(const GumboNode* pNode, const char* szName) { return Attr(pNode, szName) != nullptr; }

char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string sText) {
    for (char& c : sText) c = LowerChar(c);
    return sText;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string Trim(const std::string& sText) {
    size_t nFirst = 0;
    size_t nLast = sText.size();
    while (nFirst < nLast && IsSpace(sText[nFirst])) ++nFirst;
    while (nLast > nFirst && IsSpace(sText[nLast - 1])) --nLast;
    return sText.substr(nFirst, nLast - nFirst);
}

std::string LowerAttr(const GumboNode* pNode, const char* szName) { return Lower(Trim(AttrText(pNode, szName))); }

// The element and its descendants in tree order, template contents left out (they are inert).
std::vector<GumboNode*> ElementsInTreeOrder(GumboNode* pRoot) {
    std::vector<GumboNode*> elements;
    std::vector<GumboNode*> stack = {pRoot};
    while (!stack.empty()) {
        GumboNode* pNode = stack.back();
        stack.pop_back();
        if (pNode->type != GUMBO_NODE_ELEMENT) continue;
        elements.push_back(pNode);
        const GumboVector& children = pNode->v.element.children;
        for (unsigned i = children.length; i-- > 0;) stack.push_back(static_cast<GumboNode*>(children.data[i]));
    }
    return elements;
}

std::string TextContent(const GumboNode* pRoot) {
    std::string sText;
    std::vector<const GumboNode*> stack = {pRoot};
    while (!stack.empty()) {
        const GumboNode* pNode = stack.back();
        stack.pop_back();
        if (pNode->type == GUMBO_NODE_TEXT || pNode->type == GUMBO_NODE_WHITESPACE || pNode->type == GUMBO_NODE_CDATA) {
            sText += pNode->v.text.text;
        } else if (pNode->type == GUMBO_NODE_ELEMENT) {
            const GumboVector& children = pNode->v.element.children;
            for (unsigned i = children.length; i-- > 0;) stack.push_back(static_cast<const GumboNode*>(children.data[i]));
        }
    }
    return sText;
}

bool HasAncestor(const GumboNode* pNode, GumboTag eTag) {
    for (const GumboNode* p = pNode->parent; p; p = p->parent)
        if (IsHtmlElement(p, eTag)) return true;
    return false;
}

bool IsDescendantOf(const GumboNode* pNode, const GumboNode* pAncestor) {
    for (const GumboNode* p = pNode->parent; p; p = p->parent)
        if (p == pAncestor) return true;
    return false;
}

// Disabled itself or inside a disabled field set (but not inside that field set's first legend).
bool IsDisabled(const GumboNode* pNode) {
    if (HasAttr(pNode, "disabled")) return true;
    for (const GumboNode* p = pNode->parent; p; p = p->parent) {
        if (!IsHtmlElement(p, GUMBO_TAG_FIELDSET) || !HasAttr(p, "disabled")) continue;
        const GumboNode* pLegend = nullptr;
        const GumboVector& children = p->v.element.children;
        for (unsigned i = 0; i < children.length && !pLegend; ++i)
            if (IsHtmlElement(static_cast<const GumboNode*>(children.data[i]), GUMBO_TAG_LEGEND))
                pLegend = static_cast<const GumboNode*>(children.data[i]);
        if (!pLegend || !IsDescendantOf(pNode, pLegend)) return true;
    }
    return false;
}

bool IsListedElement(const GumboNode* pNode) {
    if (pNode->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
    switch (pNode->v.element.tag) {
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_BUTTON:
        case GUMBO_TAG_SELECT:
        case GUMBO_TAG_TEXTAREA:
        case GUMBO_TAG_OBJECT:
        case GUMBO_TAG_FIELDSET:
        case GUMBO_TAG_OUTPUT: return true;
        default: return false;
    }
}

// The state of an input's type attribute; unknown and missing types are text fields.
std::string InputType(const GumboNode* pNode) {
    static const char* const szTypes[] = {"hidden", "text",     "search", "tel",   "url",    "email",
                                          "password", "date",   "month",  "week",  "time",   "datetime-local",
                                          "number",   "range",  "color",  "checkbox", "radio", "file",
                                          "submit",   "image",  "reset",  "button"};
    const std::string sType = LowerAttr(pNode, "type");
    for (const char* szType : szTypes)
        if (sType == szType) return sType;
    return "text";
}

// The state of a button's type attribute; missing and unknown types submit.
std::string ButtonType(const GumboNode* pNode) {
    const std::string sType = LowerAttr(pNode, "type");
    return (sType == "reset" || sType == "button") ? sType : "submit";
}

bool IsSubmitButton(const GumboNode* pNode) {
    if (IsHtmlElement(pNode, GUMBO_TAG_BUTTON)) return ButtonType(pNode) == "submit";
    if (!IsHtmlElement(pNode, GUMBO_TAG_INPUT)) return false;
    const std::string sType = InputType(pNode);
    return sType == "submit" || sType == "image";
}

// What a browser keeps of a value put into an input of the given type.
std::string SanitizedValue(const std::string& sType, const std::string& sValue) {
    const bool bSingleLine = sType == "text" || sType == "search" || sType == "tel" || sType == "password" ||
                             sType == "email" || sType == "url";
    if (!bSingleLine) return sValue;
    std::string sOut;
    for (const char c : sValue)
        if (c != '\r' && c != '\n') sOut += c;
    return (sType == "email" || sType == "url") ? Trim(sOut) : sOut;
}

std::string OptionValue(const GumboNode* pOption) {
    if (const char* szValue = Attr(pOption, "value")) return szValue;
    std::string sCollapsed;
    for (const char c : TextContent(pOption)) {
        if (!IsSpace(c))
            sCollapsed += c;
        else if (!sCollapsed.empty() && sCollapsed.back() != ' ')
            sCollapsed += ' ';
    }
    return Trim(sCollapsed);
}

bool IsOptionDisabled(const GumboNode* pOption) {
    return HasAttr(pOption, "disabled") ||
           (IsHtmlElement(pOption->parent, GUMBO_TAG_OPTGROUP) && HasAttr(pOption->parent, "disabled"));
}

// The selected options of a list, as a browser selects them when nothing has changed them.
std::vector<const GumboNode*> SelectedOptions(GumboNode* pSelect) {
    std::vector<const GumboNode*> options;
    for (GumboNode* pNode : ElementsInTreeOrder(pSelect))
        if (IsHtmlElement(pNode, GUMBO_TAG_OPTION)) options.push_back(pNode);
    std::vector<const GumboNode*> selected;
    if (HasAttr(pSelect, "multiple")) {
        for (const GumboNode* pOption : options)
            if (HasAttr(pOption, "selected")) selected.push_back(pOption);
        return selected;
    }
    const GumboNode* pChosen = nullptr;
    for (const GumboNode* pOption : options)
        if (HasAttr(pOption, "selected")) pChosen = pOption;
    const std::string sSize = Trim(AttrText(pSelect, "size"));
    const bool bDropDown = sSize.empty() || sSize == "0" || sSize == "1";
    if (!pChosen && bDropDown)
        for (const GumboNode* pOption : options)
            if (!pChosen && !IsOptionDisabled(pOption)) pChosen = pOption;
    if (pChosen) selected.push_back(pChosen);
    return selected;
}

// Position of the "</form" that ends a form in the source (where the parser lets go of the form); npos when
// the source never ends it.
size_t FormEndInSource(const std::string& sHtml, const GumboNode* pForm) {
    const size_t nStart = pForm->v.element.start_pos.offset + pForm->v.element.original_tag.length;
    for (size_t i = sHtml.find("</", nStart); i != std::string::npos; i = sHtml.find("</", i + 2))
        if (Lower(sHtml.substr(i + 2, 4)) == "form") return i;
    return std::string::npos;
}

// How deep the page's elements nest, estimated from its tags by following the parser's main rules: void
// elements, comments and raw text hold nothing; start tags close what the parser closes for them (list items,
// paragraphs, options, table cells, ruby parts); end tags close only what the parser closes for them; a
// self-closing tag closes only inside SVG and MathML. Where the rules are followed only in part, the estimate
// stays on the deep side. The parser slows down with the square of the depth, so a page nested deeper than any
// real form page is refused.
constexpr size_t kMaxNestingDepth = 4096;

// How far down an end tag looks for the element it closes; an end tag that would close something deeper is
// taken as closing nothing.
constexpr size_t kMaxEndTagSearch = 512;

class CNestingEstimate {
public:
    // The deepest nesting seen; stops counting once it exceeds nLimit.
    size_t Measure(const std::string& sHtml, size_t nLimit) {
        size_t i = 0;
        while ((i = sHtml.find('<', i)) != std::string::npos && m_nMaxDepth <= nLimit) {
            if (sHtml.compare(i, 4, "<!--") == 0) {
                // "<!-->", "<!--->" and "--!>" end a comment too.
                size_t nEnd = sHtml.find("--", i + 2);
                while (nEnd != std::string::npos && sHtml.compare(nEnd + 2, 1, ">") != 0 &&
                       sHtml.compare(nEnd + 2, 2, "!>") != 0)
                    nEnd = sHtml.find("--", nEnd + 1);
                if (nEnd == std::string::npos) break;
                i = sHtml.find('>', nEnd) + 1;
                continue;
            }
            const bool bEndTag = i + 1 < sHtml.size() && sHtml[i + 1] == '/';
            size_t nName = i + 1 + (bEndTag ? 1 : 0);
            std::string sName;
            while (nName < sHtml.size() && IsNameChar(sHtml[nName])) sName += LowerChar(sHtml[nName++]);
            if (sName.empty() || !(sName[0] >= 'a' && sName[0] <= 'z')) {
                ++i;
                continue;
            }
            const size_t nClose = sHtml.find('>', nName);
            if (nClose == std::string::npos) break;
            i = nClose + 1;
            if (bEndTag) {
                M_EndTag(sName);
                continue;
            }
            const bool bSelfClosing = sHtml[nClose - 1] == '/';
            if (!M_StartTag(sName, bSelfClosing)) continue;
            // Raw text: the parser reads everything up to the matching end tag as text.
            const std::string sEndTag = "</" + sName;
            const auto itEnd = std::search(sHtml.begin() + static_cast<std::ptrdiff_t>(i), sHtml.end(), sEndTag.begin(),
                                           sEndTag.end(), [](char a, char b) { return LowerChar(a) == b; });
            if (itEnd == sHtml.end()) break;
            i = static_cast<size_t>(itEnd - sHtml.begin());
        }
        return m_nMaxDepth;
    }

private:
    struct OPEN_TYPE {
        std::string sName;
        bool bForeign;  // an SVG or MathML element
    };

    template <size_t N>
    static bool IsOneOf(const std::string& sName, const char* const (&names)[N]) {
        for (const char* szName : names)
            if (sName == szName) return true;
        return false;
    }
    static bool IsNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    }
    static bool IsVoid(const std::string& sName) {
        static const char* const szVoid[] = {"area",  "base",  "br",     "col",   "embed",    "hr",      "img",
                                             "image", "input", "link",   "meta",  "source",   "track",   "wbr",
                                             "param", "keygen", "basefont", "bgsound", "frame", "html", "head", "body"};
        return IsOneOf(sName, szVoid);
    }
    // Foreign elements whose content the parser reads as HTML again.
    static bool IsIntegrationPoint(const std::string& sName) {
        static const char* const szPoints[] = {"mi", "mo", "mn", "ms", "mtext", "annotation-xml", "foreignobject",
                                               "desc", "title"};
        return IsOneOf(sName, szPoints);
    }
    // HTML start tags that leave SVG and MathML.
    static bool IsBreakout(const std::string& sName) {
        static const char* const szBreakout[] = {
            "b",  "big", "blockquote", "body", "br",  "center", "code",  "dd",     "div",    "dl",     "dt",
            "em", "embed", "h1",       "h2",   "h3",  "h4",     "h5",    "h6",     "head",   "hr",     "i",
            "img", "li",  "listing",   "menu", "meta", "nobr",  "ol",    "p",      "pre",    "ruby",   "s",
            "small", "span", "strong", "strike", "sub", "sup",  "table", "tt",     "u",      "ul",     "var", "font"};
        return IsOneOf(sName, szBreakout);
    }
    static bool IsSpecial(const OPEN_TYPE& open) {
        if (open.bForeign) return IsIntegrationPoint(open.sName);
        static const char* const szSpecial[] = {
            "address", "applet", "article", "aside", "blockquote", "button", "caption", "center", "colgroup", "dd",
            "details", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "frameset",
            "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "iframe", "li", "listing", "main", "marquee",
            "menu", "nav", "noembed", "noframes", "noscript", "object", "ol", "p", "plaintext", "pre", "script",
            "search", "section", "select", "style", "summary", "table", "tbody", "td", "template", "textarea",
            "tfoot", "th", "thead", "title", "tr", "ul", "xmp"};
        return IsOneOf(open.sName, szSpecial);
    }
    // Where the search of the end tag sName for its element stops (the scope that end tag looks in).
    static bool IsScopeBoundary(const std::string& sName, const OPEN_TYPE& open) {
        if (open.bForeign) return IsIntegrationPoint(open.sName);
        static const char* const szTableParts[] = {"table", "tbody", "tfoot", "thead", "tr",
                                                   "td",    "th",    "caption", "colgroup"};
        if (IsOneOf(sName, szTableParts)) return open.sName == "table" || open.sName == "template";
        static const char* const szBoundary[] = {"applet", "caption", "table", "td", "th", "marquee", "object",
                                                 "template"};
        return IsOneOf(open.sName, szBoundary) || (sName == "li" && (open.sName == "ol" || open.sName == "ul")) ||
               (sName == "p" && open.sName == "button");
    }

    bool M_TopIs(std::initializer_list<const char*> names) const {
        if (m_open.empty() || m_open.back().bForeign) return false;
        for (const char* szName : names)
            if (m_open.back().sName == szName) return true;
        return false;
    }
    void M_Push(const std::string& sName, bool bForeign) {
        m_open.push_back({sName, bForeign});
        ++m_count[sName];
        m_nMaxDepth = std::max(m_nMaxDepth, m_open.size());
    }
    void M_Pop() {
        --m_count[m_open.back().sName];
        m_open.pop_back();
    }

    // Returns true when the element holds raw text that must be skipped.
    bool M_StartTag(const std::string& sName, bool bSelfClosing) {
        if (IsVoid(sName)) return false;
        bool bForeign = !m_open.empty() && m_open.back().bForeign && !IsIntegrationPoint(m_open.back().sName);
        if (bForeign && IsBreakout(sName)) {
            while (!m_open.empty() && m_open.back().bForeign) M_Pop();
            bForeign = false;
        }
        if (bForeign || sName == "svg" || sName == "math") {
            if (!bSelfClosing) M_Push(sName, true);
            return false;
        }
        static const char* const szRawText[] = {"script",  "style",   "textarea",  "title",
                                                "xmp",     "iframe",  "noembed",   "noframes", "noscript", "plaintext"};
        if (IsOneOf(sName, szRawText)) return true;

        // What the parser closes before it opens the element.
        static const char* const szClosesParagraph[] = {
            "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
            "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p",
            "search", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form",
            "table", "li", "dd", "dt"};
        if (IsOneOf(sName, szClosesParagraph) && M_TopIs({"p"})) M_Pop();
        if (sName == "li" && M_TopIs({"li"})) M_Pop();
        if ((sName == "dd" || sName == "dt") && M_TopIs({"dd", "dt"})) M_Pop();
        if ((sName == "option" || sName == "optgroup") && M_TopIs({"option"})) M_Pop();
        if ((sName == "td" || sName == "th" || sName == "tr" || sName == "tbody" || sName == "thead" ||
             sName == "tfoot") &&
            M_TopIs({"td", "th"}))
            M_Pop();
        if ((sName == "tr" || sName == "tbody" || sName == "thead" || sName == "tfoot") && M_TopIs({"tr"})) M_Pop();
        if ((sName == "tbody" || sName == "thead" || sName == "tfoot") && M_TopIs({"tbody", "thead", "tfoot"}))
            M_Pop();
        if ((sName == "rb" || sName == "rtc" || sName == "rt" || sName == "rp") && m_count["ruby"] > 0 &&
            M_TopIs({"rb", "rp", "rt", "rtc"}))
            M_Pop();
        M_Push(sName, false);
        return false;
    }

    void M_EndTag(const std::string& sName) {
        if (IsVoid(sName) || m_count[sName] <= 0) return;
        const bool bSpecialName = IsSpecial({sName, false});
        for (size_t nDown = 0; nDown < m_open.size() && nDown < kMaxEndTagSearch; ++nDown) {
            const OPEN_TYPE& open = m_open[m_open.size() - 1 - nDown];
            if (open.sName == sName) {
                if (sName == "form") {  // the parser takes only the form itself off its stack
                    --m_count[sName];
                    m_open.erase(m_open.end() - 1 - static_cast<std::ptrdiff_t>(nDown));
                } else {
                    for (size_t k = 0; k <= nDown; ++k) M_Pop();
                }
                return;
            }
            if (bSpecialName ? IsScopeBoundary(sName, open) : IsSpecial(open)) return;
        }
    }

    std::vector<OPEN_TYPE> m_open;
    std::unordered_map<std::string, int> m_count;  // open elements by name
    size_t m_nMaxDepth = 0;
};

class CFormPage {
public:
    CFormPage(const std::string& sHtml, GumboNode* pRoot) : m_elements(ElementsInTreeOrder(pRoot)) {
        for (GumboNode* pNode : m_elements) {
            if (const char* szId = Attr(pNode, "id")) m_idMap.emplace(szId, pNode);
            if (IsHtmlElement(pNode, GUMBO_TAG_FORM)) {
                m_forms.push_back(pNode);
                if (pNode->v.element.original_tag.length != 0)
                    m_formSpans.push_back({pNode->v.element.start_pos.offset, FormEndInSource(sHtml, pNode), pNode});
            }
        }
        std::sort(m_formSpans.begin(), m_formSpans.end(),
                  [](const FORM_SPAN_TYPE& a, const FORM_SPAN_TYPE& b) { return a.nStart < b.nStart; });
        for (GumboNode* pNode : m_elements)
            if (IsListedElement(pNode))
                if (const GumboNode* pOwner = M_FindOwner(pNode)) m_controls[pOwner].push_back(pNode);
    }

    const std::vector<GumboNode*>& Forms() const { return m_forms; }

    // The owned listed elements of a form, in tree order.
    const std::vector<GumboNode*>& Controls(const GumboNode* pForm) const {
        static const std::vector<GumboNode*> kNone;
        const auto it = m_controls.find(pForm);
        return it != m_controls.end() ? it->second : kNone;
    }

    // The document's base address: the first base element with an href, else the page's own address.
    std::string BaseUrl(const std::string& sPageUrl) const {
        for (const GumboNode* pNode : m_elements) {
            if (!IsHtmlElement(pNode, GUMBO_TAG_BASE) || !HasAttr(pNode, "href")) continue;
            std::string sBase;
            return G_ResolveUrl(sPageUrl, AttrText(pNode, "href"), &sBase) ? sBase : sPageUrl;
        }
        return sPageUrl;
    }

private:
    // Where a form stands in the source: from its start tag to the "</form" that ends it.
    struct FORM_SPAN_TYPE {
        size_t nStart;
        size_t nEnd;
        const GumboNode* pForm;
    };

    const GumboNode* M_FindOwner(const GumboNode* pNode) const {
        if (const char* szFormId = Attr(pNode, "form")) {
            auto it = m_idMap.find(szFormId);
            return (it != m_idMap.end() && IsHtmlElement(it->second, GUMBO_TAG_FORM)) ? it->second : nullptr;
        }
        for (const GumboNode* p = pNode->parent; p; p = p->parent)
            if (IsHtmlElement(p, GUMBO_TAG_FORM)) return p;
        // Outside the form in the tree but between its tags in the source (a form around table rows, a form
        // closed by an enclosing element): the parser still hands the control to that form. Each span ends at
        // the first "</form" after its start, so spans never overlap in part: the last form that starts
        // before the control is the only one that can hold it.
        if (pNode->v.element.original_tag.length == 0) return nullptr;
        const size_t nOffset = pNode->v.element.start_pos.offset;
        auto it = std::partition_point(m_formSpans.begin(), m_formSpans.end(),
                                       [nOffset](const FORM_SPAN_TYPE& span) { return span.nStart < nOffset; });
        if (it == m_formSpans.begin()) return nullptr;
        --it;
        return nOffset < it->nEnd ? it->pForm : nullptr;
    }

    std::vector<GumboNode*> m_elements;
    std::vector<GumboNode*> m_forms;
    std::vector<FORM_SPAN_TYPE> m_formSpans;  // forms written in the source, by start
    std::unordered_map<std::string, GumboNode*> m_idMap;
    std::unordered_map<const GumboNode*, std::vector<GumboNode*>> m_controls;  // each form's controls
};

// The first control of the list with the tag whose name matches the pattern.
const GumboNode* FindNamed(const std::vector<GumboNode*>& controls, GumboTag eTag, const char* szPattern) {
    for (const GumboNode* pNode : controls)
        if (IsHtmlElement(pNode, eTag) && G_WildcardMatch(szPattern, AttrText(pNode, "name"))) return pNode;
    return nullptr;
}

// The entries a form sends when pSubmitter submits it; filled values replace the page's own.
std::vector<CP_FORM_ENTRY_TYPE> BuildEntries(const std::vector<GumboNode*>& controls, const GumboNode* pSubmitter,
                                             const std::map<const GumboNode*, std::string>& filled) {
    // Of the checked radio buttons that share a name, the last one stays checked: each one checked while the
    // page loads unchecks the others of its group.
    std::unordered_map<std::string, const GumboNode*> checkedRadios;
    for (const GumboNode* pNode : controls)
        if (IsHtmlElement(pNode, GUMBO_TAG_INPUT) && InputType(pNode) == "radio" && HasAttr(pNode, "checked") &&
            !AttrText(pNode, "name").empty())
            checkedRadios[AttrText(pNode, "name")] = pNode;

    std::vector<CP_FORM_ENTRY_TYPE> entries;
    for (GumboNode* pNode : controls) {
        if (HasAncestor(pNode, GUMBO_TAG_DATALIST) || IsDisabled(pNode)) continue;
        const std::string sName = AttrText(pNode, "name");
        const auto itFilled = filled.find(pNode);
        const GumboTag eTag = pNode->v.element.tag;
        if (eTag == GUMBO_TAG_BUTTON) {
            if (pNode == pSubmitter && !sName.empty()) entries.push_back({sName, AttrText(pNode, "value")});
        } else if (eTag == GUMBO_TAG_SELECT) {
            if (sName.empty()) continue;
            for (const GumboNode* pOption : SelectedOptions(pNode))
                if (!IsOptionDisabled(pOption)) entries.push_back({sName, OptionValue(pOption)});
        } else if (eTag == GUMBO_TAG_TEXTAREA) {
            if (!sName.empty())
                entries.push_back({sName, itFilled != filled.end() ? itFilled->second : TextContent(pNode)});
        } else if (eTag == GUMBO_TAG_INPUT) {
            const std::string sType = InputType(pNode);
            if (sType == "image") {
                if (pNode != pSubmitter) continue;
                const std::string sPrefix = sName.empty() ? "" : sName + ".";
                entries.push_back({sPrefix + "x", "0"});
                entries.push_back({sPrefix + "y", "0"});
                continue;
            }
            if (sName.empty() || sType == "reset" || sType == "button") continue;
            if (sType == "submit" && pNode != pSubmitter) continue;
            if ((sType == "checkbox" || sType == "radio") && !HasAttr(pNode, "checked")) continue;
            if (sType == "radio" && checkedRadios[sName] != pNode) continue;
            std::string sValue = itFilled != filled.end() ? itFilled->second : AttrText(pNode, "value");
            if (sType == "checkbox" || sType == "radio") {
                if (!HasAttr(pNode, "value")) sValue = "on";
            } else if (sType == "hidden" && Lower(sName) == "_charset_") {
                sValue = "UTF-8";
            } else if (sType == "file") {
                entries.push_back({sName, "", true});
                continue;
            }
            entries.push_back({sName, SanitizedValue(sType, sValue)});
        }
    }
    return entries;
}

}  // namespace

bool G_BuildSubmission(const std::string& sHtml, const std::string& sPageUrl, const CP_FORM_FIELDS_TYPE& fields,
                       CP_SUBMISSION_TYPE* pOut, std::string* pReason) {
    *pOut = CP_SUBMISSION_TYPE();
    if (CNestingEstimate().Measure(sHtml, kMaxNestingDepth) > kMaxNestingDepth) {
        *pReason = "the page nests its elements too deeply to be read";
        return false;
    }
    std::unique_ptr<GumboOutput, GumboFree> pOutput(
        gumbo_parse_with_options(&kGumboDefaultOptions, sHtml.data(), sHtml.size()));
    if (!pOutput) {
        *pReason = "the page could not be parsed";
        return false;
    }
    const CFormPage page(sHtml, pOutput->root);

    const GumboNode* pForm = nullptr;
    const std::vector<GumboNode*>* pControls = nullptr;
    const GumboNode* pNameInput = nullptr;
    const GumboNode* pEmailInput = nullptr;
    const GumboNode* pMessageArea = nullptr;
    for (const GumboNode* pCandidate : page.Forms()) {
        const std::vector<GumboNode*>& controls = page.Controls(pCandidate);
        pNameInput = FindNamed(controls, GUMBO_TAG_INPUT, "name");
        pEmailInput = FindNamed(controls, GUMBO_TAG_INPUT, "email");
        pMessageArea = FindNamed(controls, GUMBO_TAG_TEXTAREA, "message");
        if (pNameInput && pEmailInput && pMessageArea) {
            pForm = pCandidate;
            pControls = &controls;
            break;
        }
    }
    if (!pForm) {
        *pReason = "the page has no form with the inputs \"name\" and \"email\" and the text area \"message\"";
        return false;
    }

    const std::vector<GumboNode*>& controls = *pControls;
    const GumboNode* pSubmitter = nullptr;
    for (const GumboNode* pNode : controls)
        if (!pSubmitter && IsSubmitButton(pNode) && G_WildcardMatch("submit", AttrText(pNode, "name")))
            pSubmitter = pNode;
    if (!pSubmitter) {
        *pReason = "the form has no button \"submit\"";
        return false;
    }
    if (IsDisabled(pSubmitter)) {
        *pReason = "the form's button \"submit\" is disabled";
        return false;
    }

    const std::map<const GumboNode*, std::string> filled = {
        {pNameInput, fields.sName}, {pEmailInput, fields.sEmail}, {pMessageArea, fields.sMessage}};
    pOut->entries = BuildEntries(controls, pSubmitter, filled);

    // The button's own method, action and encoding override the form's.
    const auto Setting = [&](const char* szButton, const char* szForm) {
        return HasAttr(pSubmitter, szButton) ? AttrText(pSubmitter, szButton) : AttrText(pForm, szForm);
    };
    const std::string sMethod = Lower(Trim(Setting("formmethod", "method")));
    if (sMethod == "dialog") {
        *pReason = "the form only closes a dialog";
        return false;
    }
    // An empty action is the page's own address, whatever base address the page names.
    const std::string sActionAttr = Setting("formaction", "action");
    std::string sAction;
    if (!G_ResolveUrl(sActionAttr.empty() ? sPageUrl : page.BaseUrl(sPageUrl), sActionAttr, &sAction) ||
        !G_IsWebUrl(sAction)) {
        *pReason = "the form's action is not an http or https address";
        return false;
    }

    pOut->bPost = sMethod == "post";
    if (!pOut->bPost) {
        if (!G_ReplaceUrlQuery(sAction, G_EncodeUrlencoded(pOut->entries), &pOut->sUrl)) {
            *pReason = "the form's address cannot carry its entries";
            return false;
        }
        return true;
    }
    pOut->sUrl = sAction;
    const std::string sEnctype = Lower(Trim(Setting("formenctype", "enctype")));
    if (sEnctype == "multipart/form-data") {
        const std::string sBoundary = G_MakeBoundary(pOut->entries);
        pOut->sContentType = "multipart/form-data; boundary=" + sBoundary;
        pOut->sBody = G_EncodeMultipart(pOut->entries, sBoundary);
    } else if (sEnctype == "text/plain") {
        pOut->sContentType = "text/plain;charset=UTF-8";
        pOut->sBody = G_EncodeTextPlain(pOut->entries);
    } else {
        pOut->sContentType = "application/x-www-form-urlencoded";
        pOut->sBody = G_EncodeUrlencoded(pOut->entries);
    }
    return true;
}
