/*
 * Paints a clickable warning strip with a message and a grant text, and runs the steps that follow
 * once a screenshot folder is chosen. The two parts are separate: grantScreenshotFolderAccess
 * works through the ScreenshotIntake callbacks alone and touches no widget.
 */
#include "tandle/popover/ScreenshotAccessBanner.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/popover/RowContent.h"

#include <QPainter>

namespace tandle {

// Stops before any other step when no chooser is set or it returns false. The remaining callbacks
// are each optional, and the scan comes ahead of the ingest so that old files are marked before
// new results are taken in.
void grantScreenshotFolderAccess(const ScreenshotIntake& intake) {
    if (!intake.chooseFolder || !intake.chooseFolder())
        return;
    if (intake.startFolderWatch)
        intake.startFolderWatch();
    // What the folder already holds is marked seen, never imported in bulk; only screenshots
    // taken from now on come in.
    if (intake.scanFolder)
        intake.scanFolder(true);
    if (intake.setWatcherReady)
        intake.setWatcherReady(true);
    if (intake.ingestNewQueryResults)
        intake.ingestNewQueryResults();
}

ScreenshotAccessBanner::ScreenshotAccessBanner(QWidget* parent)
    : QAbstractButton(parent), accent_(frameworkAccent()) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(messageText);
}

void ScreenshotAccessBanner::setAccent(const QColor& accent) {
    accent_ = accent;
    update();
}

// The width is only a wish, as the policy is Expanding; the height leaves 6 pixels above and below
// the text.
QSize ScreenshotAccessBanner::sizeHint() const {
    return {350, QFontMetrics(RowFonts::caption()).height() + 12};
}

void ScreenshotAccessBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal mid = height() / 2.0;
    SymbolIcons::paint(painter, QRectF(10, mid - 6, 12, 12),
                       QStringLiteral("exclamationmark.triangle.fill"), QColor(255, 149, 0));
    painter.setFont(RowFonts::caption());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(28, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     messageText);
    painter.setFont(RowFonts::sized(11, QFont::DemiBold));
    painter.setPen(accent_);
    painter.drawText(QRectF(10, 0, width() - 20, height()), Qt::AlignVCenter | Qt::AlignRight,
                     grantText);
}

} // namespace tandle
