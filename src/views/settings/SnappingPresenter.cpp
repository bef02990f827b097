#include "views/settings/SnappingPresenter.hpp"

namespace quillmar {

StackRows stackRows(bool stackPreviews, bool screenCaptureGranted) {
    StackRows rows;
    rows.previewRows = stackPreviews;
    rows.captureWarning = stackPreviews && !screenCaptureGranted;
    // The picker, the explanation, the toggle and the closing text are always there.
    rows.count = 4 + (rows.previewRows ? 2 : 0) + (rows.captureWarning ? 2 : 0);
    return rows;
}

} // namespace quillmar
