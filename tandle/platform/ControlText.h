#pragma once

#include <QString>

namespace tandle {

// Every text of ours shown in a button, menu entry, action, tab or check box goes through here.
// Qt reads "&" in those texts as a mnemonic: it underlines the next character and binds
// Alt+character. None of our texts means one, and the user's own (tag and application names)
// must show as typed, so each "&" is doubled: "Done & Copy" shows as written.
QString controlText(const QString& text);

// What a control shows for a text set on it: each "&&" read back as "&", for code and tests
// that compare a control's text with a plain one.
QString shownText(const QString& controlText);

} // namespace tandle
