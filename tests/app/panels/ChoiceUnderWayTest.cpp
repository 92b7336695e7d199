#include "support/PanelComposition.h"
#include "support/QtTestRegistry.h"
#include "tandle/compact/InlineCaretModel.h"
#include "tandle/compact/InlineRowView.h"
#include "tandle/dock/SidePanelCell.h"
#include "tandle/popover/HistoryRow.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/presentation/ChoiceMark.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/spotlight/SpotlightResultModel.h"
#include "tandle/toast/ToastPresenter.h"

#include "core/store/HistoryStore.h"

#include <QTest>

#include <sqlite3.h>

using namespace tandle;
using namespace tandle::test;

namespace {

// The four presentations as the program composes them, over a history in a temp folder whose
// newest row is a large text; the main queue and the background run when the test says so, so
// the large text's reading waits for as long as the test likes.
struct ChoiceComposition : PanelComposition {
    std::vector<std::string> toastsShown;
    std::string largeText = "a large row · большой\n";
    Uuid large;

    ChoiceComposition() {
        environment.store.addText("a small row", std::string("org.example.a"), std::string("A"));
        clock.advance(1);
        while (largeText.size() <= std::size_t(HistoryStore::largeTextBytes))
            largeText += "a line of a large log · שלום\n";
        environment.store.addText(largeText, std::string("org.example.b"), std::string("B"));
        executor.drain();
        large = environment.store.items.get().front().id;
        PanelRuntimeHooks hooks = quietPanelHooks();
        hooks.showToast = [this](const QString& message, double) {
            toastsShown.push_back(message.toStdString());
        };
        compose(std::move(hooks));
    }
    PopoverPanel* show(DisplayStyle style) {
        runtime->presenter().showPanel(style, false, false);
        settle();
        PopoverPanel* panel = runtime->presenter().panelFor(style);
        return panel && QTest::qWaitForWindowActive(panel) ? panel : nullptr;
    }
    bool largeTextWritten() {
        const auto& writes = clipboard().record;
        return std::any_of(writes.begin(), writes.end(), [this](const auto& write) {
            return write && write->text && write->text->toStdString() == largeText;
        });
    }
};

// The item of the row drawn at `point` of the panel, whatever presentation it shows.
std::optional<Uuid> itemUnder(PopoverPanel& panel, QPoint point) {
    for (QWidget* at = panel.childAt(point); at; at = at->parentWidget()) {
        if (const auto* row = dynamic_cast<const HistoryRow*>(at))
            return row->item().id;
        if (const auto* row = dynamic_cast<const InlineRowView*>(at))
            return row->fields().item.id;
        if (const auto* cell = dynamic_cast<const SidePanelCell*>(at))
            return cell->item().id;
        if (auto* list = dynamic_cast<SpotlightResultList*>(at)) {
            const QModelIndex index = list->indexAt(list->viewport()->mapFrom(&panel, point));
            const ClipboardItem* item = list->resultModel().item(index.row());
            return item ? std::optional(item->id) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

// Return on a large row in each presentation of the shipped composition: the panel marks the
// row under way once its preparation has taken long enough to be seen, and a close meanwhile
// says the paste was not made and writes nothing; left alone, the row is written and the mark
// goes.
class ChoiceUnderWayTest : public QObject {
    Q_OBJECT

private slots:
    void eachPresentationMarksTheRowUnderWayAndTellsItsClose_data() {
        QTest::addColumn<DisplayStyle>("style");
        QTest::addColumn<bool>("byShortcut"); // else by Esc
        QTest::newRow("popover, the shortcut") << DisplayStyle::popover << true;
        QTest::newRow("compact list, Esc") << DisplayStyle::compact << false;
        QTest::newRow("spotlight, Esc") << DisplayStyle::spotlight << false;
        QTest::newRow("side dock, the shortcut") << DisplayStyle::sidePanel << true;
    }
    void eachPresentationMarksTheRowUnderWayAndTellsItsClose() {
        QFETCH(DisplayStyle, style);
        QFETCH(bool, byShortcut);
        ChoiceComposition f;
        PopoverPanel* panel = f.show(style);
        QVERIFY(panel);
        QTest::keyClick(panel->windowHandle(), Qt::Key_Return);
        f.settle();
        QVERIFY(panel->isChoiceInert());
        ChoiceMark* mark = panel->choiceMark();
        QVERIFY(mark);
        QVERIFY(!mark->isVisible());
        f.executor.advanceMain(ItemActions::underWayDelay);
        QVERIFY(mark->isVisible());
        QCOMPARE(itemUnder(*panel, mark->geometry().center()), std::optional(f.large));

        if (byShortcut)
            f.runtime->presenter().togglePanel(false); // what the summon shortcut does
        else
            QTest::keyClick(panel->windowHandle(), Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QCOMPARE(f.toastsShown, std::vector{ItemActions::notPastedMessage.toStdString()});
        f.executor.drain();
        f.settle();
        QVERIFY(!f.largeTextWritten());

        // Chosen again and left alone, it is written; its mark goes and nothing is said.
        f.toastsShown.clear();
        panel = f.show(style);
        QVERIFY(panel);
        QTest::keyClick(panel->windowHandle(), Qt::Key_Return);
        f.settle();
        f.executor.advanceMain(ItemActions::underWayDelay);
        QVERIFY(mark->isVisible());
        f.executor.drain();
        f.settle();
        QVERIFY(f.largeTextWritten());
        QVERIFY(!mark->isVisible());
        QVERIFY(!panel->isChoiceInert());
        QCOMPARE(f.toastsShown, std::vector<std::string>{});
    }

    // The large row deleted by another program while the panel lists it, or while its text is
    // read for the paste: its listed beginning is no stand-in for it. Return pastes nothing,
    // says so, and the row leaves the list; the panel stays.
    void aLargeRowThatCannotBeReadWholeIsNotPasted_data() {
        QTest::addColumn<DisplayStyle>("style");
        QTest::addColumn<bool>("whileRead"); // else before Return
        QTest::newRow("popover") << DisplayStyle::popover << false;
        QTest::newRow("popover, while read") << DisplayStyle::popover << true;
        QTest::newRow("compact list") << DisplayStyle::compact << false;
        QTest::newRow("compact list, while read") << DisplayStyle::compact << true;
        QTest::newRow("spotlight") << DisplayStyle::spotlight << false;
        QTest::newRow("spotlight, while read") << DisplayStyle::spotlight << true;
        QTest::newRow("side dock") << DisplayStyle::sidePanel << false;
        QTest::newRow("side dock, while read") << DisplayStyle::sidePanel << true;
    }
    void aLargeRowThatCannotBeReadWholeIsNotPasted() {
        QFETCH(DisplayStyle, style);
        QFETCH(bool, whileRead);
        ChoiceComposition f;
        PopoverPanel* panel = f.show(style);
        QVERIFY(panel);
        const auto deleteFromOutside = [&f] {
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open((f.dir / "tandle" / "history.sqlite3").c_str(), &other),
                     SQLITE_OK);
            const std::string sql = "DELETE FROM items WHERE id = '" + f.large.toString() + "'";
            QCOMPARE(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close_v2(other);
        };
        if (!whileRead)
            deleteFromOutside();
        QTest::keyClick(panel->windowHandle(), Qt::Key_Return);
        f.settle();
        if (whileRead) {
            QVERIFY(panel->isChoiceInert());
            deleteFromOutside();
        }
        f.executor.drain();
        f.settle();
        QVERIFY(f.clipboard().record.empty());
        QCOMPARE(f.toastsShown, std::vector{ItemActions::notPastedMessage.toStdString()});
        const auto& listed = f.environment.store.items.get();
        QVERIFY(std::none_of(listed.begin(), listed.end(),
                             [&f](const ClipboardItem& i) { return i.id == f.large; }));
        QVERIFY(panel->isVisible());
        QVERIFY(!panel->isChoiceInert());
    }

    // Clicks inside the panel while a large row is prepared are held, for the session's first
    // large paste and every later one alike: the paste goes on and nothing is said.
    void clicksInThePanelWhileALargeRowIsPreparedAreHeld_data() {
        QTest::addColumn<DisplayStyle>("style");
        QTest::newRow("popover") << DisplayStyle::popover;
        QTest::newRow("compact list") << DisplayStyle::compact;
        QTest::newRow("spotlight") << DisplayStyle::spotlight;
        QTest::newRow("side dock") << DisplayStyle::sidePanel;
    }
    void clicksInThePanelWhileALargeRowIsPreparedAreHeld() {
        QFETCH(DisplayStyle, style);
        ChoiceComposition f;
        for (int paste = 1; paste <= 3; ++paste) {
            const QByteArray nth = "paste " + QByteArray::number(paste);
            f.clipboard().record.clear();
            PopoverPanel* panel = f.show(style);
            QVERIFY(panel);
            QTest::keyClick(panel->windowHandle(), Qt::Key_Return);
            f.settle();
            QVERIFY(panel->isChoiceInert());
            // Two clicks 0.2 s later: the middle of the panel, and near its top (a field, a
            // chip or a bar in every presentation).
            for (const QPoint at : {panel->rect().center(), QPoint(panel->width() / 2, 20)}) {
                QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, at);
                f.settle();
            }
            QVERIFY2(panel->isVisible(), nth);
            QVERIFY2(panel->isChoiceInert(), nth);
            f.executor.drain();
            f.settle();
            QVERIFY2(f.largeTextWritten(), nth);
            QVERIFY2(f.toastsShown.empty(), nth);
            QVERIFY2(!panel->isVisible(), nth);
        }
    }

    // Paste All of picks holding a large text: the panel waits, marked on the first pick, while
    // the text is read and joined off the main thread, then goes with the joined text written and
    // told. A pick that cannot be read whole writes nothing, says so and leaves the panel up.
    void pasteAllOfALargePickIsShownUnderWayAndWrittenOrTold_data() {
        QTest::addColumn<DisplayStyle>("style");
        QTest::addColumn<bool>("deleted"); // the large pick, by another program, before
        for (const bool deleted : {false, true}) {
            const char* how = deleted ? ", its large pick deleted" : "";
            QTest::newRow(qPrintable(QStringLiteral("popover%1").arg(how)))
                << DisplayStyle::popover << deleted;
            QTest::newRow(qPrintable(QStringLiteral("compact list%1").arg(how)))
                << DisplayStyle::compact << deleted;
            QTest::newRow(qPrintable(QStringLiteral("spotlight%1").arg(how)))
                << DisplayStyle::spotlight << deleted;
        }
    }
    void pasteAllOfALargePickIsShownUnderWayAndWrittenOrTold() {
        QFETCH(DisplayStyle, style);
        QFETCH(bool, deleted);
        ChoiceComposition f;
        PopoverPanel* panel = f.show(style);
        QVERIFY(panel);
        const ClipboardItem large = f.environment.store.items.get().at(0);
        const ClipboardItem small = f.environment.store.items.get().at(1);
        QCOMPARE(large.id, f.large);
        if (deleted) {
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open((f.dir / "tandle" / "history.sqlite3").c_str(), &other),
                     SQLITE_OK);
            const std::string sql = "DELETE FROM items WHERE id = '" + f.large.toString() + "'";
            QCOMPARE(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close_v2(other);
        }
        switch (style) {
        case DisplayStyle::popover: {
            PopoverModel& model = f.runtime->popoverModel();
            model.togglePicking();
            model.togglePick(large);
            model.togglePick(small);
            model.pasteAllPicked();
            break;
        }
        case DisplayStyle::compact: {
            InlineCaretModel* model = f.runtime->compactModel();
            QVERIFY(model);
            model->togglePick(large);
            model->togglePick(small);
            model->pasteAllStaged();
            break;
        }
        case DisplayStyle::spotlight: {
            SpotlightHUDModel* model = f.runtime->spotlightModel();
            QVERIFY(model);
            model->togglePick(large.id);
            model->togglePick(small.id);
            model->pasteAllPicked();
            break;
        }
        case DisplayStyle::sidePanel:
            QFAIL("the side dock has no Paste All");
        }
        f.settle();
        if (deleted) {
            f.executor.drain();
            f.settle();
            QVERIFY(f.clipboard().record.empty());
            QCOMPARE(f.toastsShown, std::vector{ItemActions::notPastedMessage.toStdString()});
            QVERIFY(panel->isVisible());
            QVERIFY(!panel->isChoiceInert());
            return;
        }
        // Prepared: the panel waits, inert, and marks the first pick once that is seen.
        QVERIFY(panel->isVisible());
        QVERIFY(panel->isChoiceInert());
        QVERIFY(f.clipboard().record.empty());
        ChoiceMark* mark = panel->choiceMark();
        QVERIFY(mark);
        f.executor.advanceMain(ItemActions::underWayDelay);
        QVERIFY(mark->isVisible());
        QCOMPARE(itemUnder(*panel, mark->geometry().center()), std::optional(f.large));

        f.executor.drain();
        f.settle();
        const auto& writes = f.clipboard().record;
        QCOMPARE(writes.size(), std::size_t(1));
        QVERIFY(writes[0] && writes[0]->text);
        QCOMPARE(writes[0]->text->toStdString(), f.largeText + "\na small row");
        QCOMPARE(f.toastsShown, std::vector<std::string>{"2 items merged & copied"});
        QVERIFY(!panel->isVisible());
        QVERIFY(!mark->isVisible());
    }
};

TANDLE_QTEST_MAIN(ChoiceUnderWayTest);
#include "ChoiceUnderWayTest.moc"
