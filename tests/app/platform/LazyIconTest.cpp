#include "tandle/platform/LazyIcon.h"
#include "support/QtTestRegistry.h"

#include "tests/app/caches/TestFiles.h"
#include "tests/support/TempDir.h"

#include <QPainter>
#include <QtTest>

using namespace tandle;
using test::pathOf;

namespace {

// The same icon drawn in a painter, as a window frame or a menu draws it.
QImage painted(const QIcon& icon, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(), size));
    return image;
}

} // namespace

class LazyIconTest : public QObject {
    Q_OBJECT

private slots:
    // Every way a window or a menu reads an icon gives what the plain icon of the file gives.
    void drawsAsThePlainIconOfItsFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("scalable") << "icon.svg";
        QTest::newRow("bitmap") << "icon.png";
    }
    void drawsAsThePlainIconOfItsFile() {
        QFETCH(QString, name);
        test::TempDir dir;
        test::writeFile(dir / "icon.svg",
                        "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='16'>"
                        "<rect width='12' height='16' fill='blue'/>"
                        "<circle cx='18' cy='8' r='5' fill='red'/></svg>");
        test::writePng(dir / "icon.png", {48, 32}, Qt::green);
        const QString path = pathOf(dir / name.toStdString());
        const QIcon plain(path);
        const QIcon lazy = lazyIcon(path);

        QVERIFY(!lazy.isNull());
        for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(64, 40)}) {
            QCOMPARE(lazy.actualSize(size), plain.actualSize(size));
            QCOMPARE(lazy.pixmap(size).toImage(), plain.pixmap(size).toImage());
            QCOMPARE(lazy.pixmap(size, 2.0).toImage(), plain.pixmap(size, 2.0).toImage());
            QCOMPARE(lazy.pixmap(size, QIcon::Disabled).toImage(),
                     plain.pixmap(size, QIcon::Disabled).toImage());
            QCOMPARE(painted(lazy, size), painted(plain, size));
        }
        QCOMPARE(lazy.availableSizes(), plain.availableSizes());
        // A copy (as QApplication hands the icon to each window) draws the same.
        const QIcon copy = lazy;
        QCOMPARE(copy.pixmap(QSize(20, 20)).toImage(), plain.pixmap(QSize(20, 20)).toImage());
    }

    void aMissingFileGivesANullIcon() {
        test::TempDir dir;
        const QIcon lazy = lazyIcon(pathOf(dir / "nothing.svg"));
        QVERIFY(lazy.isNull());
        QVERIFY(lazy.pixmap(QSize(16, 16)).isNull());
        QVERIFY(lazy.availableSizes().isEmpty());
    }
};

TANDLE_QTEST_MAIN(LazyIconTest);
#include "LazyIconTest.moc"
