#include "tandle/presentation/UnsavedSign.h"
#include "support/PanelComposition.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/PanelPresenter.h"

#include "core/store/HistoryStore.h"
#include "core/store/StorageNotice.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace tandle;
using namespace tandle::test;

namespace {

// The four presentations as the program composes them, over a history whose "disk" the test
// fills (a page limit on the file) and frees.
struct UnsavedComposition : PanelComposition {
    UnsavedComposition() {
        environment.store.addText("saved before", std::string("org.example.a"), std::string("A"));
        executor.drain();
        compose();
    }
    PopoverPanel* show(DisplayStyle style) {
        runtime->presenter().showPanel(style, false, false);
        settle();
        PopoverPanel* panel = runtime->presenter().panelFor(style);
        return panel && QTest::qWaitForWindowActive(panel) ? panel : nullptr;
    }
    // A copy the full file refuses: the user is told the history can't be saved.
    void copyOnAFullDisk() {
        environment.store.setPageLimit(1); // never below what the file holds
        clock.advance(1);
        environment.store.addText("kept while not saved · 保留 " + std::string(20'000, 'k'),
                                  std::string("org.example.a"), std::string("A"));
        executor.drain();
        settle();
    }
    void freeTheDisk() {
        environment.store.setPageLimit(1'000'000'000);
        executor.advance(HistoryStore::retryIntervalSeconds);
        executor.drain();
        settle();
    }
};

// The panel's one sign.
UnsavedSign* signOf(PopoverPanel& panel) {
    UnsavedSign* found = nullptr;
    for (QObject* child : panel.children())
        if (auto* sign = dynamic_cast<UnsavedSign*>(child)) {
            if (found)
                return nullptr;
            found = sign;
        }
    return found;
}

// The words of the panel's labels and buttons that `sign` covers.
QStringList wordsUnder(PopoverPanel& panel, const UnsavedSign& sign) {
    QStringList covered;
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        if (widget == &sign || !widget->isVisible())
            continue;
        QString words;
        if (const auto* label = qobject_cast<QLabel*>(widget))
            words = label->text();
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            words = button->text();
        if (!words.isEmpty() &&
            QRect(widget->mapTo(&panel, QPoint(0, 0)), widget->size()).intersects(sign.geometry()))
            covered << words;
    }
    return covered;
}

} // namespace

// Each presentation of the shipped composition shows the sign while the history can't be saved,
// whole and inside its panel, also a panel first built meanwhile; once what waited is written
// the sign goes and the user is told the history is saved again.
class UnsavedSignTest : public QObject {
    Q_OBJECT

private slots:
    void eachPresentationShowsTheSignWhileTheHistoryIsNotSaved_data() {
        QTest::addColumn<DisplayStyle>("style");
        QTest::addColumn<bool>("builtMeanwhile");
        QTest::newRow("popover") << DisplayStyle::popover << false;
        QTest::newRow("compact list") << DisplayStyle::compact << false;
        QTest::newRow("spotlight") << DisplayStyle::spotlight << false;
        QTest::newRow("side dock") << DisplayStyle::sidePanel << false;
        QTest::newRow("popover built meanwhile") << DisplayStyle::popover << true;
        QTest::newRow("side dock built meanwhile") << DisplayStyle::sidePanel << true;
    }
    void eachPresentationShowsTheSignWhileTheHistoryIsNotSaved() {
        QFETCH(DisplayStyle, style);
        QFETCH(bool, builtMeanwhile);
        UnsavedComposition f;
        PopoverPanel* panel = nullptr;
        if (!builtMeanwhile) {
            panel = f.show(style);
            QVERIFY(panel);
            QVERIFY(signOf(*panel));
            QVERIFY(!signOf(*panel)->isVisible());
        }
        f.copyOnAFullDisk();
        QVERIFY(f.environment.store.notSaving.get());
        if (builtMeanwhile)
            panel = f.show(style);
        QVERIFY(panel);
        UnsavedSign* sign = signOf(*panel);
        QVERIFY(sign);
        QVERIFY(sign->isVisible());
        QVERIFY(panel->rect().contains(sign->geometry()));
        QCOMPARE(sign->size(), sign->sizeHint());
        // Over the content, not under it, and over none of its words.
        QCOMPARE(panel->children().last(), sign);
        QCOMPARE(wordsUnder(*panel, *sign), QStringList());

        f.freeTheDisk();
        QVERIFY(!f.environment.store.notSaving.get());
        QVERIFY(!sign->isVisible());
        QCOMPARE(f.toasts.model().message.get(),
                 QString::fromStdString(StorageNotice::savedAgainNotice().text()));
    }
};

TANDLE_QTEST_MAIN(UnsavedSignTest);
#include "UnsavedSignTest.moc"
