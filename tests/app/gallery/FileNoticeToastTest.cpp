#include "GalleryToasts.h"
#include "support/QtTestRegistry.h"
#include "tandle/toast/ToastLayout.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>

using namespace tandle;

// What a notice about the history's or the settings' file names is where the user must look:
// in its toast the path stands on a line of its own, whole or shortened in its middle, and the
// sentence before it is whole. The notices are the gallery's, worded by the program itself.
class FileNoticeToastTest : public QObject {
    Q_OBJECT

private slots:
    void everyFileNoticeShowsItsSentenceAndItsPath_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("path");
        for (const gallery::FileNotice& notice : gallery::fileNotices(scratch_.path()))
            QTest::newRow(notice.name) << notice.message << notice.path;
    }
    void everyFileNoticeShowsItsSentenceAndItsPath() {
        QFETCH(QString, message);
        QFETCH(QString, path);
        QVERIFY(!path.isEmpty());
        const QFontMetrics metrics(ToastLayout::font(QApplication::font()));
        const int textWidth = ToastLayout::maximumCapsuleWidth - 2 * ToastLayout::horizontalInset;
        const ToastLayout layout = ToastLayout::of(message, metrics);
        QVERIFY2(layout.lines.size() <= ToastLayout::maximumLines,
                 qPrintable(layout.lines.join('|')));
        const QString shownPath = layout.lines.back();
        if (metrics.horizontalAdvance(path) <= textWidth) {
            QCOMPARE(shownPath, path);
        } else {
            // The folder gives way, never the file's name.
            const QString name = path.mid(path.lastIndexOf(u'/'));
            QVERIFY2(shownPath.startsWith(path.left(5)), qPrintable(shownPath));
            QVERIFY2(shownPath.endsWith(name), qPrintable(shownPath));
            QVERIFY(shownPath.contains(QChar(0x2026)));
        }
        const QString sentence = message.left(message.indexOf(u'\n'));
        QCOMPARE(layout.lines.mid(0, layout.lines.size() - 1).join(u' '), sentence);
        for (const QString& line : layout.lines)
            QVERIFY(metrics.horizontalAdvance(line) <= textWidth);
    }

private:
    QTemporaryDir scratch_;
};

TANDLE_QTEST_MAIN(FileNoticeToastTest);
#include "FileNoticeToastTest.moc"
