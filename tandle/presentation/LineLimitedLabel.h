#pragma once

#include <QLabel>
#include <QList>
#include <QStringList>

#include <optional>

namespace tandle {

// A plain text in at most `maxLines` lines (0: no limit) of the width the label is given: broken
// at its own line breaks and between words, or anywhere inside a word longer than a line (a long
// file name, a path), the last line cut with "…" when text is left over. It asks for little width
// of its own, so a long text never widens what holds it; its height follows its width.
class LineLimitedLabel : public QLabel {
public:
    explicit LineLimitedLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // The lines as shown at the label's present width.
    QStringList shownLines() const;

    int maxLines() const { return maxLines_; }

    // `text` in lines of `width` pixels with `font`, at most `maxLines` (0: no limit), the last
    // ending with "…" exactly when text is left over; a width of 0 or less gives each of the
    // text's own lines whole. Every line end of the text (also "\r\n" and "\r") starts a line;
    // a tab reads as four spaces. The one way the presentations cut a text to a few lines.
    static QStringList lines(const QString& text, const QFont& font, qreal width, int maxLines);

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
    // The full text measured at a text width. A layout asks for the same few widths over and
    // over, and each answer lays the whole text out: the last few are kept until the text or
    // the font changes.
    struct Measured {
        int width;
        QStringList lines;         // lines() at that width
        std::optional<int> height; // of those lines, as drawn; measured when first asked
    };
    Measured& measuredAt(int width) const;
    void forgetMeasures();

    QString full_;
    int maxLines_;
    mutable QList<Measured> measured_;
    mutable std::optional<int> fullAdvance_;
};

} // namespace tandle
