/*
 * Checks what the compact list's model does to its state and its services when it is shown,
 * filtered, paged, clicked or edited. CompactFixture adds the notes e, d, c, b, a in that order,
 * so the newest heads the list abcde and a has index 0. Results are read as short texts: listed()
 * for the rows, picks() for the staged ones and logText() for the calls that reached the services.
 * The log adds up, so tests clear it before the step they check. Work queued for later runs when
 * the test runs or drains the executor.
 */
#include "CompactFixture.h"
#include "support/KeyChordShorthand.h"
#include "support/QtTestRegistry.h"

#include <QTest>
#include <QWidget>

using namespace tandle;
using tandle::test::CompactFixture;

namespace {

using namespace tandle::test::chords;

} // namespace

// The compact list's operations outside the key table: the derived list and its paging, the
// reset on showing, the preview following the highlight, deleting, categories and clicks.
class CompactActionsTest : public QObject {
    Q_OBJECT

private slots:
    void showingStartsAfresh() {
        CompactFixture f;
        // Query, category, staged rows and highlight are all moved off their defaults first, so
        // that a field the reset left out would show in the text below.
        f.query("no", true);
        f.model.cycleCategory(true);
        f.pick("bc");
        f.highlight('c');
        f.model.resetForShow();
        QCOMPARE(f.describe(), QStringLiteral("All | a |  | - | "));
        // The anchor is not part of describe() and is checked on its own. A leftover one would
        // change what the next Shift move stages.
        QCOMPARE(f.anchor(), QStringLiteral("-"));
    }

    void theListFollowsQueryAndCategory() {
        CompactFixture f;
        // One step from All leads to Favorites, where this star makes c the one row listed.
        f.store.toggleFavorite(f.row('c'));
        f.model.cycleCategory(true);
        QCOMPARE(f.listed(), QStringLiteral("c"));
        f.query("zzz");
        QCOMPARE(f.listed(), QStringLiteral("-"));
        f.model.clearCategory();
        f.model.clearQuery();
        QCOMPARE(f.listed(), QStringLiteral("abcde"));
    }

    void categoryCycleWrapsBothWays_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("category");
        // Five steps come back to All, so the cycle has five stops; two steps pass Favorites and
        // end on Images.
        QTest::newRow("Tags forward to All") << 5 << true << "All";
        QTest::newRow("All backward to Tags") << 1 << false << "Tags";
        QTest::newRow("two forward") << 2 << true << "Images";
    }

    void categoryCycleWrapsBothWays() {
        QFETCH(int, steps);
        QFETCH(bool, forward);
        QFETCH(QString, category);
        CompactFixture f;
        f.query("no");
        for (int i = 0; i < steps; ++i)
            f.model.cycleCategory(forward);
        QCOMPARE(QString::fromUtf8(rawValue(f.state().selectedCategory).data()), category);
        // Changing the category leaves the query as typed.
        QCOMPARE(f.state().searchQuery, std::string("no"));
    }

    // Rows come into view: the last asks for older rows, the first for newer, a middle row for
    // nothing; always on a later turn, with the filter read then.
    void pagingAsksOnALaterTurn() {
        CompactFixture f;
        std::vector<std::string> texts;
        for (int i = 0; i < 60; ++i)
            texts.push_back("bulk " + std::to_string(i));
        f.addTexts(texts);
        // The store now holds 65 rows, the five notes and 60 texts. Going back to the first page
        // leaves older ones to be loaded.
        f.store.resetToInitialPage();
        const std::size_t before = f.model.filteredItems().size();
        f.model.loadMoreIfNeeded(static_cast<int>(before) - 1);
        // Still the old size: the request is only queued, and the list grows once the main queue
        // has run.
        QCOMPARE(f.model.filteredItems().size(), before);
        f.executor.runMain();
        QVERIFY(f.model.filteredItems().size() > before);

        const std::size_t grown = f.model.filteredItems().size();
        f.model.loadMoreIfNeeded(3);
        f.executor.runMain();
        QCOMPARE(f.model.filteredItems().size(), grown);
    }

    void theOpenPreviewFollowsTheHighlight() {
        CompactFixture f;
        f.press(Qt::Key_Space);
        QCOMPARE(f.logText(), QStringLiteral("preview note a"));
        f.services.log.clear();
        f.press(Qt::Key_Down);
        QCOMPARE(f.logText(), QStringLiteral("preview note b"));
        f.services.log.clear();
        // The preview service is told that it cannot find c. Moving there closes the preview and
        // drops the row; index 2 stays and now points at d.
        f.services.missing.insert(f.row('c').id);
        f.press(Qt::Key_Down);
        QCOMPARE(f.logText(), QStringLiteral("close preview"));
        QCOMPARE(f.listed(), QStringLiteral("abde"));
        QCOMPARE(f.state().selectedIndex, 2);
    }

    // Copying from the preview chooses the item it shows, also after the highlight moved on.
    void thePreviewsCopyButtonChoosesTheShownItem() {
        CompactFixture f;
        f.highlight('b');
        f.press(Qt::Key_Space);
        f.services.log.clear();
        QVERIFY(f.services.onCopy);
        f.services.copyFromPreview();
        QCOMPARE(f.logText(), QStringLiteral("select note b"));
        f.services.log.clear();
        f.press(Qt::Key_Down);
        // The preview was opened on b, and its copy button was handed over then. After the move it
        // has to act on c, the row now on show.
        f.services.copyFromPreview();
        QCOMPARE(f.logText(), QStringLiteral("preview note c; select note c"));
        // Centred on the main screen: the compact list passes no anchor.
        QCOMPARE(f.services.previewAnchor, static_cast<QWidget*>(nullptr));
    }

    void withoutAPreviewMovesOpenNothing() {
        CompactFixture f;
        f.press(Qt::Key_Down);
        QCOMPARE(f.logText(), QString());
    }

    void deletingKeepsThePosition_data() {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<char>("highlight");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<int>("index");
        // An emptied list keeps index 0.
        QTest::newRow("the only row") << "a" << 'a' << "-" << 0;
        // The last letter added heads the list, so edcba shows as abcde. With c gone from index 2
        // the index stays and lands on d.
        QTest::newRow("a middle row") << "edcba" << 'c' << "abde" << 2;
        // Index 4 is past the end of abcd, so it is pulled back to 3.
        QTest::newRow("the last row") << "edcba" << 'e' << "abcd" << 3;
    }

    void deletingKeepsThePosition() {
        QFETCH(QString, letters);
        QFETCH(char, highlight);
        QFETCH(QString, listed);
        QFETCH(int, index);
        CompactFixture f(letters.toStdString());
        f.highlight(highlight);
        f.press(Qt::Key_Backspace, cmd);
        QCOMPARE(f.listed(), listed);
        QCOMPARE(f.state().selectedIndex, index);
        // Rows are deleted without a question to the user.
        QVERIFY(f.dialogs.asked.empty());
    }

    void returnWithAVanishedStagedRowChoosesTheHighlight() {
        CompactFixture f;
        f.pick("d");
        f.highlight('b');
        // The row is deleted from the store behind the model's back. A staged row that no longer
        // exists must not swallow Return, which otherwise prefers a single staged row to the
        // highlight.
        f.store.deleteItem(f.row('d'));
        f.executor.drain();
        f.services.log.clear();
        f.press(Qt::Key_Return);
        QCOMPARE(f.logText(), QStringLiteral("select note b"));
    }

    void rowClicks_data() {
        QTest::addColumn<QString>("staged");
        QTest::addColumn<unsigned>("modifiers");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("log");
        QTest::newRow("plain click pastes") << "" << 0u << "-"
                                            << "select note c";
        // One staged row is enough to change the meaning of a plain click from choosing to
        // toggling, so a selection can be built up with the mouse alone.
        QTest::newRow("plain click with one staged stages") << "a" << 0u << "ac"
                                                            << "";
        QTest::newRow("plain click on a staged row unstages") << "ac" << 0u << "a"
                                                              << "";
        // Command stages even when nothing is staged yet, where a plain click would choose the
        // row.
        QTest::newRow("command click stages") << "" << cmd << "c"
                                              << "";
    }

    void rowClicks() {
        QFETCH(QString, staged);
        QFETCH(unsigned, modifiers);
        QFETCH(QString, picks);
        QFETCH(QString, log);
        CompactFixture f;
        f.pick(staged);
        // Highlights a row other than the clicked one, so that a click which moved the highlight
        // would be noticed.
        f.highlight('e');
        f.model.handleRowTap(f.row('c'), modifiers);
        QCOMPARE(f.picks(), picks);
        QCOMPARE(f.logText(), log);
        // A click never moves the highlight.
        QCOMPARE(f.state().selectedIndex, 4);
    }

    void annotatingAnUnreadablePictureLeavesThePanelsHidden() {
        CompactFixture f;
        f.addImage(std::nullopt);
        f.model.resetForShow();
        f.services.log.clear();
        f.model.annotateImage(f.store.items.get().front());
        // The services hold no picture for this image, so the log ends after the hide: no annotate
        // call follows.
        QCOMPARE(f.logText(), QStringLiteral("hide"));
    }

    void savingAnEditWritesTheText() {
        CompactFixture f;
        f.highlight('b');
        f.press(Qt::Key_E, cmd);
        QVERIFY(f.services.onSave);
        // Calls the callback that Command-E handed over, as the editor would on saving. The write
        // goes through the executor, hence the drain before the text is looked up.
        f.services.onSave("note b, edited");
        f.executor.drain();
        QVERIFY(f.itemWithText("note b, edited").text.has_value());
    }
};

TANDLE_QTEST_MAIN(CompactActionsTest);
#include "CompactActionsTest.moc"
