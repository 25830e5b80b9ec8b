// The draw recorder hook (see vx_draw_recorder.h).
#include "engine/render/vx_draw_recorder.h"

namespace {

// The single recorder for the whole engine; while it is null, P_RecordDraw reports false and every
// caller draws through OpenGL.
VX_DRAW_RECORDER_FUNC s_pfnRecorder = nullptr;
void* s_pRecorderUser = nullptr;

}  // namespace

void G_SetDrawRecorder(VX_DRAW_RECORDER_FUNC pfnRecorder, void* pUser) {
    s_pfnRecorder = pfnRecorder;
    // The user pointer is dropped together with the recorder, so clearing never leaves an old user
    // pointer to be handed to a later recorder.
    s_pRecorderUser = pfnRecorder ? pUser : nullptr;
}

bool G_IsDrawRecorderSet() { return s_pfnRecorder != nullptr; }

bool P_RecordDraw(const VX_DRAW_RECORD_TYPE& record) {
    if (!s_pfnRecorder) return false;
    s_pfnRecorder(&record, s_pRecorderUser);
    return true;
}

// Object and frame start at -1 and the matrix at identity, so a kind that never sets them reads as
// "none passed".
VX_DRAW_RECORD_TYPE P_MakeDrawRecord(int32_t nKind) {
    VX_DRAW_RECORD_TYPE record = {};
    record.nKind = nKind;
    record.nObject = -1;
    record.nFrame = -1;
    record.position = CVector3(0.0f, 0.0f, 0.0f);
    record.matrix.Identity();
    record.szTextureFile = "";
    return record;
}
