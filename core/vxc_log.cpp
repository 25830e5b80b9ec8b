#include "core/vxc_log.h"

#include <new>

#include "core/vxc_file.h"
#include "platform/plat_file.h"
#include "core/vxc_memory.h"
#include "core/vxc_string.h"

namespace {

// A CString in a block of the memory manager; null when memory runs out or the buffer could not be had.
CString* NewString() {
    void* pBlock = G_GetMemoryManager()->Alloc(sizeof(CString));
    if (!pBlock) return nullptr;
    CString* pString = new (pBlock) CString();
    if (!pString->IsInit()) {
        pString->~CString();
        G_GetMemoryManager()->Free(pBlock);
        return nullptr;
    }
    return pString;
}

void DeleteString(CString* pString) {
    if (!pString) return;
    pString->~CString();
    G_GetMemoryManager()->Free(pString);
}

}  // namespace

CLog::CLog() : m_pText(nullptr), m_pScratch(nullptr), m_pfnCallback(nullptr) { M_Create(DEFAULT_MAX_LENGTH); }

CLog::CLog(int nMaxLength) : m_pText(nullptr), m_pScratch(nullptr), m_pfnCallback(nullptr) {
    M_Create(nMaxLength);
}

CLog::CLog(const CLog& other) : m_pText(nullptr), m_pScratch(nullptr), m_pfnCallback(other.m_pfnCallback) {
    if (other.m_pText) {
        m_pText = NewString();
        if (m_pText) *m_pText = *other.m_pText;
    }
    if (other.m_pScratch) {
        m_pScratch = NewString();
        if (m_pScratch) *m_pScratch = *other.m_pScratch;
    }
}

CLog& CLog::operator=(const CLog& other) {
    if (this == &other) return *this;
    if (!m_pText) m_pText = NewString();
    if (!m_pScratch) m_pScratch = NewString();
    if (m_pText) {
        if (other.m_pText) {
            *m_pText = *other.m_pText;
        } else {
            m_pText->Clear();
        }
    }
    if (m_pScratch && other.m_pScratch) *m_pScratch = *other.m_pScratch;
    m_pfnCallback = other.m_pfnCallback;
    return *this;
}

CLog::~CLog() { M_Destroy(); }

void CLog::M_Create(int nMaxLength) {
    if (!m_pText) {
        m_pText = NewString();
        if (m_pText) m_pText->SetMaxLength(nMaxLength);
    }
    if (!m_pScratch) m_pScratch = NewString();
}

void CLog::M_Destroy() {
    DeleteString(m_pText);
    DeleteString(m_pScratch);
    m_pText = nullptr;
    m_pScratch = nullptr;
}

bool CLog::ReInit(int nMaxLength) {
    if (m_pText && m_pScratch) return true;
    M_Create(nMaxLength);
    return m_pText && m_pScratch;
}

void CLog::Print(const char* szText, bool bNotify) {
    if (!m_pText) return;
    if (szText) m_pText->Append(szText, -1);
    if (bNotify) Notify();
}

bool CLog::M_PrintPiece(void* pContext, const char* szPiece, int nLength, bool bUpper) {
    CString* pText = static_cast<CString*>(pContext);
    if (nLength <= 0) return true;
    if (pText->Append(szPiece, nLength) != VXC_RESULT_OK) return false;
    if (bUpper) {
        // The limit may already have cut the front of the piece; only its kept tail is at the end.
        int nLast = nLength < pText->GetLength() ? nLength : pText->GetLength();
        for (int i = pText->GetLength() - nLast; i < pText->GetLength(); ++i) {
            char c = pText->GetIndex(i);
            if (c >= 'a' && c <= 'z') pText->SetIndex(i, static_cast<char>(c - 'a' + 'A'));
        }
    }
    return true;
}

void CLog::PrintFArgs(const char* szFormat, const VXC_FORMAT_ARG_TYPE* pArgs, int nArgCount) {
    if (!szFormat || !m_pText) return;
    // The format is walked from a copy: it may be (part of) this log's own text, which the pieces change.
    const char* szWalk = szFormat;
    int nLength = -1;
    if (m_pScratch && m_pScratch->Assign(szFormat, -1) == VXC_RESULT_OK) {
        szWalk = m_pScratch->CStr();
        nLength = m_pScratch->GetLength();
    }
    if (G_StrFormat_ArgsPointInto(pArgs, nArgCount, m_pText->CStr(), m_pText->GetAlloc())) {
        // An argument is this log's own text, which appending moves: format into a copy first. The limit
        // keeps the same newest characters either way.
        CString formatted;
        formatted.FormatArgs(szWalk, nLength, pArgs, nArgCount);
        m_pText->Append(formatted.CStr(), formatted.GetLength());
    } else {
        G_StrFormat_Walk(szWalk, nLength, pArgs, nArgCount, M_PrintPiece, m_pText);
    }
    Notify();
}

void CLog::Notify() {
    if (m_pfnCallback && m_pText) m_pfnCallback(m_pText->CStr(), m_pText->GetLength());
}

void CLog::SetText(const char* szText) {
    if (m_pText && szText) m_pText->Assign(szText, -1);
}

void CLog::ClearText() {
    if (m_pText) m_pText->Clear();
}

const char* CLog::GetTextCStr() const { return m_pText ? m_pText->CStr() : ""; }

int CLog::GetTextLength() const { return m_pText ? m_pText->GetLength() : 0; }

void CLog::SetMaxTextLength(int nMaxLength) {
    if (m_pText) m_pText->SetMaxLength(nMaxLength);
}

int CLog::GetMaxTextLength() const { return m_pText ? m_pText->GetMaxLength() : 0; }

int CLog::SaveText(const char* szFileName) {
    if (!m_pText || !szFileName) return VXC_RESULT_FAILED;
    // A new file replaces the old one whole, or the old one stays (and standard error says why).
    const int nLength = m_pText->GetLength();
    return G_PlatSaveFileKeepingOld(szFileName, m_pText->CStr(), nLength > 0 ? static_cast<size_t>(nLength) : 0) ==
                   VXC_RESULT_OK
               ? VXC_RESULT_OK
               : VXC_RESULT_FAILED;
}
