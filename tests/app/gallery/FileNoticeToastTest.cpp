#include "GalleryToasts.h"
#include "support/QtTestRegistry.h"
#include "tandle/toast/ToastLayout.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tandle;

// What a notice about the history's or the settings' file names is where the user must look:
// in its toast the path stands whole on lines of its own, and the sentence before it is whole.
// The notices are the gallery's, worded by the program itself.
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
        const auto found = std::find_if(layout.lines.begin(), layout.lines.end(),
                                        [](const QString& line) { return line.startsWith(u'/'); });
        const qsizetype pathLine = found - layout.lines.begin();
        QVERIFY2(pathLine > 0, qPrintable(layout.lines.join('|')));
        QVERIFY2(pathLine <= ToastLayout::maximumLines &&
                     layout.lines.size() - pathLine <= ToastLayout::maximumPathLines,
                 qPrintable(layout.lines.join('|')));
        QCOMPARE(layout.lines.mid(pathLine).join(QString()), path);
        const QString sentence = message.left(message.indexOf(u'\n'));
        QCOMPARE(layout.lines.mid(0, pathLine).join(u' '), sentence);
        for (const QString& line : layout.lines)
            QVERIFY(metrics.horizontalAdvance(line) <= textWidth);
    }

private:
    QTemporaryDir scratch_;
};

TANDLE_QTEST_MAIN(FileNoticeToastTest);
#include "FileNoticeToastTest.moc"
