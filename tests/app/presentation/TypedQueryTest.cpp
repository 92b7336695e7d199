#include "tandle/presentation/TypedQuery.h"
#include "support/QtTestRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <vector>

using namespace tandle;

namespace {

// A shown search field whose text goes to a list through a TypedQuery; what reaches the list,
// and whether the field had been drawn since its last key when it did.
struct Field : QObject {
    QLineEdit field;
    std::vector<QString> listed;
    std::vector<bool> drawnFirst;
    bool drawnSinceKey = false;
    TypedQuery* typed = new TypedQuery(this, [this](const QString& text) {
        listed.push_back(text);
        drawnFirst.push_back(drawnSinceKey);
    });

    Field() {
        field.installEventFilter(this);
        connect(&field, &QLineEdit::textEdited, typed, &TypedQuery::typed);
        field.show();
        field.activateWindow();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            drawnSinceKey = false;
        if (event->type() == QEvent::Paint)
            drawnSinceKey = true;
        return false;
    }
};

} // namespace

// The search field's text on its way to its list: each key drawn at once, the list given the
// last text of a burst once, after the field was drawn; a key the field answers by its text has
// it handed over first.
class TypedQueryTest : public QObject {
    Q_OBJECT

private slots:
    void aBurstOfKeysReachesTheListOnceAfterTheFieldIsDrawn() {
        Field f;
        QVERIFY(QTest::qWaitForWindowActive(&f.field));
        QTest::keyClicks(&f.field, QStringLiteral("Straße"));
        QCOMPARE(f.field.text(), QStringLiteral("Straße"));
        QVERIFY(f.listed.empty());
        QVERIFY(f.typed->isOnItsWay());
        QCoreApplication::processEvents();
        QCOMPARE(f.listed, std::vector<QString>{QStringLiteral("Straße")});
        QCOMPARE(f.drawnFirst, std::vector<bool>{true});
        QVERIFY(!f.typed->isOnItsWay());
        // Emptied by a key too: the empty text is handed over as well.
        QTest::keyClick(&f.field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&f.field, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        QCOMPARE(f.listed.back(), QString());
    }

    void keysTheFieldAnswersByItsTextHaveItHandedOverFirst_data() {
        QTest::addColumn<QString>("onItsWay");
        QTest::addColumn<bool>("listedEmpty");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("handsOver");
        const int space = Qt::Key_Space;
        QTest::newRow("a letter") << "note" << true << int(Qt::Key_B) << 0 << false;
        QTest::newRow("a capital")
            << "note" << true << int(Qt::Key_B) << int(KeyChord::shift) << false;
        QTest::newRow("a digit") << "note" << true << int(Qt::Key_5) << 0 << false;
        QTest::newRow("beyond ASCII") << "note" << true << int(Qt::Key_Adiaeresis) << 0 << false;
        QTest::newRow("space between words") << "note" << false << space << 0 << false;
        QTest::newRow("space, the list's text empty") << "note" << true << space << 0 << true;
        QTest::newRow("space, the text emptied") << "" << false << space << 0 << true;
        QTest::newRow("shift space") << "note" << true << space << int(KeyChord::shift) << false;
        QTest::newRow("option space") << "note" << false << space << int(KeyChord::option) << true;
        QTest::newRow("return") << "note" << false << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("escape") << "note" << false << int(Qt::Key_Escape) << 0 << true;
        QTest::newRow("down") << "note" << false << int(Qt::Key_Down) << 0 << true;
        QTest::newRow("backspace") << "note" << false << int(Qt::Key_Backspace) << 0 << true;
        QTest::newRow("command digit")
            << "note" << false << int(Qt::Key_1) << int(KeyChord::command) << true;
        QTest::newRow("command delete")
            << "note" << false << int(Qt::Key_Backspace) << int(KeyChord::command) << true;
    }
    void keysTheFieldAnswersByItsTextHaveItHandedOverFirst() {
        QFETCH(QString, onItsWay);
        QFETCH(bool, listedEmpty);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, handsOver);
        Field f;
        f.typed->typed(onItsWay);
        f.typed->handOverBefore(KeyChord::of(Qt::Key(key), unsigned(modifiers)), listedEmpty);
        QCOMPARE(f.listed.size(), std::size_t(handsOver ? 1 : 0));
        QCOMPARE(f.typed->isOnItsWay(), !handsOver);
        // Whatever was handed over early is not handed over again.
        QCoreApplication::processEvents();
        QCOMPARE(f.listed, std::vector<QString>{onItsWay});
        // Nothing on its way: nothing is handed over.
        f.typed->handOverBefore(KeyChord::of(Qt::Key_Return), listedEmpty);
        QCOMPARE(f.listed.size(), std::size_t(1));
    }
};

TANDLE_QTEST_MAIN(TypedQueryTest);
#include "TypedQueryTest.moc"
