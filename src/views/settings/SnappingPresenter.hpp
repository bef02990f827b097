#pragma once

// Which rows of the "Stacks and cascades" group exist: the preview rows only while previews are on,
// and the Screen Recording warning with its button only while the permission is missing as well.

namespace quillmar {

struct StackRows {
    bool previewRows = false;    // the delay and the size
    bool captureWarning = false; // the warning and its button, two rows
    int count = 0;
};

StackRows stackRows(bool stackPreviews, bool screenCaptureGranted);

} // namespace quillmar
