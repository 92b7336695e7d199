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
        chooser.choose(item, {false, [this, name] { pasted.push_back(name); }});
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
        QTest::addColumn<bool>("converting");
        QTest::newRow("while its text is read") << false;
        QTest::newRow("while its text is converted") << true;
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

        // The next choice is not held back by the one taken back.
        f.choose(row, "again");
        f.executor.drain();
        QCOMPARE(f.writtenTexts(), (std::vector<QString>{"chosen"}));
        QCOMPARE(f.pasted, (Log{"again"}));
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
