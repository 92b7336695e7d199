#pragma once

#include <QLabel>
#include <QStringList>

namespace tandle {

// A plain text in at most `maxLines` lines of the width the label is given: broken between
// words, or anywhere inside a word longer than a line (a long file name, a path), the last line
// cut with "…". It asks for little width of its own, so a long text never widens what holds it;
// its height follows its width.
class LineLimitedLabel : public QLabel {
public:
    explicit LineLimitedLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // The lines as shown at the label's present width.
    QStringList shownLines() const;

    // `text` in lines of `width` pixels with `font`, at most `maxLines`, the last cut with "…";
    // a width of 0 or less gives the text on one line.
    static QStringList lines(const QString& text, const QFont& font, int width, int maxLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    int textWidth(int width) const;

    QString full_;
    int maxLines_;
};

} // namespace tandle
