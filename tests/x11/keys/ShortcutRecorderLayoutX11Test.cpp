// The recorder fixture first: it orders the core, Qt and X11 headers.
#include "ShortcutRecording.h"

#include "support/QtTestRegistry.h"
#include "tandle/settings/FlatKeyCap.h"
#include "x11/platform/X11TestMain.h"

#include <QApplication>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include <X11/keysym.h>

using namespace tandle;

// Under a Cyrillic layout the K key types "л", and with "ru,us" the Latin letters are not even
// in the first group: the recorder names the key by its Latin symbol, as the grab takes it, and
// both the default Ctrl+B and the recorded chord summon whichever group is on. The rows change
// the layout under one running program, the first of them before any key was read, so each key
// must be read against the layout of the moment.
class ShortcutRecorderLayoutX11Test : public QObject {
    Q_OBJECT
private slots:
    void aKeyIsRecordedByItsLatinSymbolWhateverTheLayout_data() {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<unsigned>("group");
        QTest::newRow("ru,us with Russian on") << u"ru,us"_qs << 0u;
        QTest::newRow("ru,us with English on") << u"ru,us"_qs << 1u;
        QTest::newRow("us,ru with Russian on") << u"us,ru"_qs << 1u;
        QTest::newRow("us alone") << u"us"_qs << 0u;
    }
    void aKeyIsRecordedByItsLatinSymbolWhateverTheLayout() {
        QFETCH(QString, layouts);
        QFETCH(unsigned, group);
        test::KeyTestClient other;
        test::KeyboardLayout layout(other, layouts);
        QVERIFY(layout.lockGroup(group));
        test::ShortcutRecording r;
        QVERIFY(r.start());
        const unsigned b = other.keycode(XK_b);
        const unsigned k = other.keycode(XK_k);
        QVERIFY(b != 0 && k != 0);

        QVERIFY(other.tap(b, {XK_Control_L}));
        QVERIFY(r.summonsAnswered(1));

        r.recorder->keyCap().click();
        QVERIFY(other.tap(k));
        QTRY_COMPARE(r.recorder->model().stage(), ShortcutRecorderModel::Stage::idle);
        QCOMPARE(r.recorder->keyCap().look(), FlatKeyCap::Look::finished);
        QCOMPARE(r.recorder->keyCap().text(), u"K"_qs);
        QCOMPARE(r.center->displayText(), u"Ctrl+K"_qs);
        QVERIFY(other.heldElsewhere(k, ControlMask));

        QVERIFY(other.tap(k, {XK_Control_L}));
        QVERIFY(r.summonsAnswered(2));
    }
};

static int runShortcutRecorderLayoutX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, ShortcutRecorderLayoutX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(ShortcutRecorderLayoutX11Test, runShortcutRecorderLayoutX11Test);

#include "ShortcutRecorderLayoutX11Test.moc"
