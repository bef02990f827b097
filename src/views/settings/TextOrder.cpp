#include "views/settings/TextOrder.hpp"

#include "views/QtText.hpp"

#include <QList>
#include <QString>

#include <algorithm>

namespace quillmar {

namespace {

// Scalar values rather than UTF-16 units: the two orders differ for characters beyond the first plane.
QList<uint> composedScalars(std::string_view text) {
    return qtText(text).normalized(QString::NormalizationForm_C).toUcs4();
}

} // namespace

bool sameText(std::string_view a, std::string_view b) {
    return composedScalars(a) == composedScalars(b);
}

bool textPrecedes(std::string_view a, std::string_view b) {
    const QList<uint> left = composedScalars(a);
    const QList<uint> right = composedScalars(b);
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

std::string trimmedText(std::string_view text) {
    return qtText(text).trimmed().toStdString();
}

} // namespace quillmar
