// A single-line field bound to a text of the window state: it starts with the text, and
// every edit by the user writes the text at once.
#pragma once

#include <string>

class QLineEdit;
class QString;

namespace morvane {

// The field is named `name` (for tests) and `accessible` (for assistive technology), shows
// `hint` while empty, and its text area is `text_width` wide (its frame comes on top).
QLineEdit* bound_field(std::string& text, const QString& name, const QString& accessible,
                       const QString& hint, int text_width);

// The whole width of `field` when its text area is `text_width` wide: the frame and the
// field's own margins come on top.
int field_width(const QLineEdit& field, int text_width);

}  // namespace morvane
