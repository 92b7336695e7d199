#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QFont;

namespace tandle {

// `text` wrapped to `width` (at word boundaries, else anywhere, and at its own line breaks) in at
// most `maxLines` lines, 0 for no limit. When text is left over, the last line ends with "…".
QStringList limitedLines(const QString& text, const QFont& font, qreal width, int maxLines);

// A text of at most a few lines, wrapped to the width it is given, that ends with "…" where it is
// cut; its height follows the lines it shows. Drawn in the palette's text colour, lines aligned
// to the leading edge. It never asks for more width than a few letters.
class LineLimitedText : public QWidget {
public:
    explicit LineLimitedText(QString text, int maxLines, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    int maxLines() const { return maxLines_; }
    // The lines drawn at the present width.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int maxLines_;
};

} // namespace tandle
