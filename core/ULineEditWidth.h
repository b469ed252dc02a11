#pragma once
// Line edits that must show a whole value (a birth date, a mobile number, an amount) or their
// whole prompt while empty: kept at least as wide as that text needs in the font and padding of
// the skin, measured again whenever the skin changes.

#include <QString>

class QLineEdit;

namespace TLineEditWidth {
// At least as wide as `sample` needs.
void KeepWideEnoughFor(QLineEdit *e, const QString &sample);
// At least as wide as its prompt (placeholder text) needs.
void KeepPromptWhole(QLineEdit *e);
} // namespace TLineEditWidth
