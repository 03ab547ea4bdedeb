#pragma once

#include <QString>

// Text that came from a sonar head or a record file, made safe to print on a
// terminal: a control character could move the cursor, change the colours or
// clear the screen, and a bidirectional override could make the rest of the
// line read backwards. Each is shown as an escape (\x1b, \u202e) instead; all
// other characters stay as they are.
class PrintableText {
public:
    static QString escaped(const QString &text);
    // Whether `c` is shown as an escape.
    static bool needsEscape(char32_t c);
};
