#include "RecordingServices.h"
#include "support/FakeClipboard.h"
#include "support/FakeFrontmostApplication.h"
#include "support/QtTestRegistry.h"
#include "tandle/shell/ItemServicesImpl.h"
#include "tandle/system/ClipboardMonitor.h"
#include "tandle/toast/ToastPresenter.h"

#include "core/store/HistoryStore.h"

#include <QTest>

using namespace tandle;
using tandle::test::PresentationFixture;
using Log = std::vector<std::string>;

namespace {

// A choice among the real writer and clipboard monitor over a clipboard held in memory. The
// background queue runs only when the test says so, which holds a large text's reading and its
// conversion into the clipboard's form for as long as the test likes.
struct ChoiceFixture : PresentationFixture {
    test::FakeClipboard clipboard;
    test::FakeFrontmostApplication frontmost;
    ToastPresenter toasts{executor};
    ClipboardMonitor monitor{store, clipboard, frontmost, *defaults, toasts, executor, clock};
    MonitorClipboardWriter writer{monitor, store};
    ItemActions chooser{
        store, *defaults, executor, {writer, services, services, services, services, dialogs}};
    Log pasted;

    ChoiceFixture() { frontmost.set("org.example.Editor", "Editor"); }

    // A listed row whose complete text is large, starting with `name`.
    ClipboardItem largeRow(const std::string& name) {
        std::string text = name + "\n";
        while (text.size() <= std::size_t(HistoryStore::largeTextBytes))
            text += "a line of a large log · שלום\n";
        addTexts({text});
        executor.drain(); // the large text is written apart
        const ClipboardItem listed = itemWithText(name);
        return listed;
    }
    ClipboardItem itemWithText(const std::string& start) {
        for (const ClipboardItem& item : store.items.get())
            if (item.text && item.text->starts_with(start))
                return item;
        return {};
    }
    void choose(const ClipboardItem& item, const std::string& name) {
        chooser.choose(item, {false, [this, name] {
                                  // Its row's mark is gone before the paste hides the panels.
                                  pasted.push_back(
                                      chooser.choice.get().isIdle() ? name : name + " (marked)");
                              }});
    }
    ChoiceProgress::Stage stage() const { return chooser.choice.get().stage; }
    // The toasts shown so far, as the panel host was asked for them.
    Log toastsShown() const {
        Log toasts;
        for (const std::string& line : services.log)
            if (line.starts_with("toast "))
                toasts.push_back(line.substr(6));
        return toasts;
    }
    // Lets the reading of a chosen text end; its conversion is then held in the background.
    void finishReading() {
        QCOMPARE(executor.pendingBackground(), std::size_t(1));
        executor.runBackground();
        executor.runMain();
        QCOMPARE(executor.pendingBackground(), std::size_t(1));
    }
    std::vector<QString> writtenTexts() const {
        std::vector<QString> texts;
        for (const auto& write : clipboard.record)
            texts.push_back(write && write->text ? write->text->section('\n', 0, 0) : "?");
        return texts;
    }
};

// Two rows: the chosen text still read, and read but still converted.
void whileReadAndWhileConverted() {
    QTest::addColumn<bool>("converting");
    QTest::newRow("while its text is read") << false;
    QTest::newRow("while its text is converted") << true;
}

} // namespace

class ChosenItemWriteTest : public QObject {
    Q_OBJECT

private slots:
    // Return on one large row, then on another while the first is put in the clipboard's form:
    // only the last choice reaches the clipboard and is pasted.
    void onlyTheLastOfTwoQuickChoicesIsWrittenAndPasted() {
        ChoiceFixture f;
        const ClipboardItem first = f.largeRow("first");
        const ClipboardItem second = f.largeRow("second");
        QVERIFY(f.store.fullTextIsLarge(first) && f.store.fullTextIsLarge(second));
        f.choose(first, "first");
        f.finishReading();
        f.choose(second, "second");
        f.executor.drain();
        QCOMPARE(f.writtenTexts(), (std::vector<QString>{"second"}));
        QCOMPARE(f.pasted, (Log{"second"}));
    }

    // Closing the panels (Esc, the shortcut, a click elsewhere) before a choice is written takes
    // it back: nothing is written, nothing pasted later wherever the keyboard is.
    void aChoiceTakenBackBeforeItsWriteIsNeitherWrittenNorPasted_data() {
        whileReadAndWhileConverted();
    }
    void aChoiceTakenBackBeforeItsWriteIsNeitherWrittenNorPasted() {
        QFETCH(bool, converting);
        ChoiceFixture f;
        const ClipboardItem row = f.largeRow("chosen");
        f.choose(row, "chosen");
        if (converting)
            f.finishReading();
        f.chooser.withdrawChoice();
        f.executor.drain();
        QCOMPARE(f.writtenTexts(), std::vector<QString>{});
        QCOMPARE(f.pasted, Log{});
        // The user is told, once, that the paste was not made; the row is no longer marked.
        QCOMPARE(f.toastsShown(), Log{ItemActions::notPastedMessage.toStdString()});
        QCOMPARE(f.stage(), ChoiceProgress::Stage::idle);

        // The next choice is not held back by the one taken back.
        f.choose(row, "again");
        f.executor.drain();
        QCOMPARE(f.writtenTexts(), (std::vector<QString>{"chosen"}));
        QCOMPARE(f.pasted, (Log{"again"}));
    }

    // Return on a large row: the choice is prepared at once, shown under way only once it has
    // taken long enough to be seen, whether it is still read or already converted, and no longer
    // once written, before the paste hides the panels. Closing after that takes nothing back.
    void aLargeRowIsShownUnderWayOnceItsPreparationCanBeSeenUntilItIsWritten_data() {
        whileReadAndWhileConverted();
    }
    void aLargeRowIsShownUnderWayOnceItsPreparationCanBeSeenUntilItIsWritten() {
        QFETCH(bool, converting);
        ChoiceFixture f;
        const ClipboardItem row = f.largeRow("chosen");
        f.choose(row, "chosen");
        QCOMPARE(f.chooser.choice.get(),
                 (ChoiceProgress{ChoiceProgress::Stage::preparing, row.id}));
        if (converting)
            f.finishReading();
        f.executor.advanceMain(ItemActions::underWayDelay * 0.9);
        QCOMPARE(f.stage(), ChoiceProgress::Stage::preparing);
        f.executor.advanceMain(ItemActions::underWayDelay * 0.1);
        QCOMPARE(f.chooser.choice.get(), (ChoiceProgress{ChoiceProgress::Stage::underWay, row.id}));

        f.executor.drain();
        QCOMPARE(f.writtenTexts(), (std::vector<QString>{"chosen"}));
        QCOMPARE(f.pasted, (Log{"chosen"}));
        QCOMPARE(f.stage(), ChoiceProgress::Stage::idle);
        f.chooser.withdrawChoice(); // the paste's own hiding of the panels
        QCOMPARE(f.toastsShown(), Log{});
    }

    // A row written while it is chosen is never seen prepared: no mark falls due, and the
    // panels' hiding after its paste tells nothing.
    void aSmallRowIsNeverShownUnderWay() {
        ChoiceFixture f;
        const ClipboardItem row = f.addTexts({"small · קטן"}).front();
        f.choose(row, "small");
        QCOMPARE(f.pasted, (Log{"small"}));
        QCOMPARE(f.stage(), ChoiceProgress::Stage::idle);
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(0));
        f.chooser.withdrawChoice();
        QCOMPARE(f.toastsShown(), Log{});
    }

    // Return again on the row under way: the choice goes on, its text read once, and it is
    // pasted once.
    void theRowUnderWayChosenAgainIsReadAndPastedOnce() {
        ChoiceFixture f;
        const ClipboardItem row = f.largeRow("chosen");
        f.choose(row, "chosen");
        f.executor.advanceMain(ItemActions::underWayDelay);
        f.choose(row, "again");
        QCOMPARE(f.executor.pendingBackground(), std::size_t(1));
        QCOMPARE(f.chooser.choice.get(), (ChoiceProgress{ChoiceProgress::Stage::underWay, row.id}));
        f.executor.drain();
        QCOMPARE(f.writtenTexts(), (std::vector<QString>{"chosen"}));
        QCOMPARE(f.pasted, (Log{"chosen"}));
    }

    // A write of ours asked for after the choice (the paste stack moving on) comes first: the
    // choice is not written, and no longer shown under way, without a word from a close.
    void aChoiceANewerWriteOvertakesIsNoLongerShownUnderWay() {
        ChoiceFixture f;
        const ClipboardItem row = f.largeRow("chosen");
        const ClipboardItem other = f.addTexts({"next in the stack"}).front();
        f.executor.drain();
        f.choose(row, "chosen");
        f.finishReading();
        f.monitor.copyItem(other, f.store, std::nullopt, false);
        f.executor.drain();
        QCOMPARE(f.writtenTexts(), (std::vector<QString>{"next in the stack"}));
        QCOMPARE(f.pasted, Log{});
        QCOMPARE(f.stage(), ChoiceProgress::Stage::idle);
        QCOMPARE(f.toastsShown(), Log{});
    }

    // Another program copies while the chosen text is converted: its copy gets its row, and the
    // user's choice, asked for after, is still written and pasted.
    void anotherProgramsCopyDuringTheConversionKeepsItsRowAndTheChoiceIsPasted() {
        ChoiceFixture f;
        const ClipboardItem row = f.largeRow("chosen");
        f.choose(row, "chosen");
        f.finishReading();
        ClipboardContents outside;
        outside.types = {QStringLiteral("UTF8_STRING")};
        outside.string = QStringLiteral("copied elsewhere");
        f.clipboard.simulateCopy(outside);
        f.executor.drain();
        QVERIFY(f.clipboard.answerReads() > 0); // the monitor reads the outside copy first
        f.executor.drain();
        QCOMPARE(f.writtenTexts(), (std::vector<QString>{"chosen"}));
        QCOMPARE(f.pasted, (Log{"chosen"}));
        QCOMPARE(f.store.items.get().front().text, std::optional<std::string>("copied elsewhere"));
    }
};

TANDLE_QTEST_MAIN(ChosenItemWriteTest);
#include "ChosenItemWriteTest.moc"
