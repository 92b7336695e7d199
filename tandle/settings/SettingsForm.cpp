/*
 * Supplies the parts that settings pages are built from: the scrolling frame, titled sections,
 * labels and palette colours. A page calls addSection() on its own vertical layout for each group
 * and fills the returned layout with rows, and page() wraps the finished widget.
 */
#include "tandle/settings/SettingsForm.h"

#include "tandle/platform/KeyGlyphs.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tandle::settings_form {

namespace {

constexpr int sectionSpacing = 4;
constexpr int rowSpacing = 10;

} // namespace

// The scroll area takes ownership of `content` and stretches it to the visible width. As the
// horizontal bar is off, whatever is wider than that gets cut, so rows have to fit.
QWidget* page(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

QVBoxLayout* addSection(QVBoxLayout& form, const QString& title, const QString& footer) {
    auto* header = label(KeyGlyphs::linuxText(title), 12, true);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    // Comes on top of the form's own spacing: with the Privacy page's 6, a header stands 10 pixels
    // below the previous section.
    form.addSpacing(sectionSpacing);
    form.addWidget(header);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("settingsSection"));
    card->setFrameShape(QFrame::StyledPanel);
    // A child widget paints its background role only when auto-fill is on.
    card->setAutoFillBackground(true);
    card->setBackgroundRole(QPalette::Base);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(rowSpacing);
    form.addWidget(card);

    if (!footer.isEmpty()) {
        QLabel* note = label(KeyGlyphs::linuxText(footer), 11, true);
        // Without wrapping, a long footer would demand its full width on one line.
        note->setWordWrap(true);
        form.addWidget(note);
    }
    return rows;
}

QLabel* label(const QString& text, int pixelSize, bool secondary, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    l->setFont(font);
    // Sets a role, not a fixed colour, so the label follows palette changes.
    if (secondary)
        l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

QColor primary(const QWidget& widget) {
    return widget.palette().color(QPalette::WindowText);
}

QColor secondary(const QWidget& widget) {
    return widget.palette().color(QPalette::PlaceholderText);
}

QColor accent(const QWidget& widget) {
    return widget.palette().color(QPalette::Highlight);
}

} // namespace tandle::settings_form
