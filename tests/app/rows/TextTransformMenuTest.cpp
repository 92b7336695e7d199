/*
 * Runs each row transform through the real row actions and reads the stored row back. Control goes
 * from a submenu entry or a popover button, through a callback, into the fixture's row actions,
 * which rewrite the row in the fixture's store. The submenu path is handed its item directly,
 * while the popover path takes it from the model's state, so that state has to be filled first and
 * must be empty afterwards. Other cases cover truncated text, images and the set of buttons the
 * popover offers.
 */
#include "RowFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/popover/TransformPopover.h"

#include <QAbstractButton>
#include <QTest>

using namespace tandle;
using namespace tandle::test;

// Lets the enum travel through Qt Test's data columns, which hold their values as meta-typed data
// for addColumn and QFETCH.
Q_DECLARE_METATYPE(tandle::RowTransform)

class TextTransformMenuTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the test of the same name by the _data suffix and runs that
    // test once for each row.
    void eachTransformRewritesTheRow_data() {
        QTest::addColumn<RowTransform>("transform");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Each line is trimmed and CRLF becomes LF, but the empty line between the two texts
        // stays: "  a  ", "" and " b " give "a\n\nb".
        QTest::newRow("clean") << RowTransform::cleanPlainText << "  a  \r\n\r\n b "
                               << "a\n\nb";
        // One letter becomes two here, so six characters turn into seven; a mapping that swaps
        // character for character would fail.
        QTest::newRow("upper, German sharp s") << RowTransform::upperCase << "straße"
                                               << "STRASSE";
        QTest::newRow("lower, Greek") << RowTransform::lowerCase << "ΑΒΓ"
                                      << "αβγ";
        QTest::newRow("title") << RowTransform::titleCase << "hELLO wORLD"
                               << "Hello World";
        QTest::newRow("camel") << RowTransform::camelCase << "snake_case words"
                               << "snakeCaseWords";
        QTest::newRow("kebab") << RowTransform::kebabCase << "helloWorld"
                               << "hello-world";
        // The expected text fixes the exact layout: two spaces of indent, a space on both sides of
        // the colon, and "a" before "b" although the input has them the other way round.
        QTest::newRow("format JSON sorts keys") << RowTransform::formatJSON << R"({"b":1,"a":2})"
                                                << "{\n  \"a\" : 2,\n  \"b\" : 1\n}";
        // Minifying sorts the keys as well: "b" comes first in the input and last in the result.
        QTest::newRow("minify JSON")
            << RowTransform::minifyJSON << "{\n  \"b\": 1,\n  \"a\": [1, 2]\n}"
            << R"({"a":[1,2],"b":1})";
        QTest::newRow("format invalid JSON leaves it") << RowTransform::formatJSON << "not json"
                                                       << "not json";
        // A space has to become %20, not a plus sign, and the ampersand is escaped too.
        QTest::newRow("URL encode") << RowTransform::urlEncode << "a b&c"
                                    << "a%20b%26c";
        QTest::newRow("URL decode") << RowTransform::urlDecode << "a%20b"
                                    << "a b";
        // The percent sign has no hex digits after it, so there is nothing valid to decode and the
        // row must keep its text.
        QTest::newRow("URL decode of a lone percent leaves it") << RowTransform::urlDecode << "100%"
                                                                << "100%";
        QTest::newRow("emoji upper") << RowTransform::upperCase << "ok 👍"
                                     << "OK 👍";
        // Trimming three spaces would leave nothing, and an empty result must not replace the
        // row's text.
        QTest::newRow("blank result is ignored") << RowTransform::cleanPlainText << "   "
                                                 << "   ";
    }
    void eachTransformRewritesTheRow() {
        QFETCH(RowTransform, transform);
        QFETCH(QString, before);
        QFETCH(QString, after);
        RowFixture f;
        const ClipboardItem item = f.addText(before.toStdString(), "org.x", "X");
        // The callback captures the fixture and the item by reference, so both have to outlive any
        // call to an entry's action.
        const MenuEntries submenu =
            transformSubmenu([&](RowTransform t) { f.rowActions.applyTransform(item, t); });
        // The entry is looked up by its title, so this also checks that the submenu and
        // transformTitle agree. QVERIFY leaves the test if none is found, before the pointer is
        // used.
        const MenuEntry* entry = findMenuEntry(submenu, transformTitle(transform));
        QVERIFY(entry);
        entry->action();
        // The row is read again by its id, because the local item still holds the text from before
        // the transform.
        QCOMPARE(QString::fromStdString(*f.store.item(item.id)->text), after);
        QVERIFY(f.services.log.empty()); // nothing copied, no toast
    }

    // The row handed over holds 500 of the 2000 characters. Expecting 2000 capitals proves that
    // the transform worked on the stored text; using the cut copy would have lost the last 1500.
    void truncatedTextIsTransformedWhole() {
        RowFixture f;
        const std::string long_text(2000, 'q');
        const ClipboardItem stored = f.addText(long_text, "org.x", "X");
        // As a page read from the database holds it: the first 500 characters only.
        ClipboardItem cut = stored;
        cut.text = long_text.substr(0, 500);
        cut.isTextTruncated = true;
        f.rowActions.applyTransform(cut, RowTransform::upperCase);
        QCOMPARE(*f.store.fullText(*f.store.item(stored.id)), std::string(2000, 'Q'));
    }

    // Comparing the whole item, not only its text, shows that no field of the image row was
    // touched.
    void imagesAndFilesAreLeftAlone() {
        RowFixture f;
        const ClipboardItem image = f.addImage(std::nullopt);
        f.rowActions.applyTransform(image, RowTransform::upperCase);
        QCOMPARE(*f.store.item(image.id), image);
    }

    // In the second row the text before and after is the same, so the closing of the popover is
    // the only visible effect.
    void popoverButtonAppliesAndClosesEvenWhenNothingChanges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<RowTransform>("transform");
        QTest::addColumn<QString>("after");
        QTest::newRow("upper") << "abc" << RowTransform::upperCase << "ABC";
        QTest::newRow("invalid JSON") << "abc" << RowTransform::minifyJSON << "abc";
    }
    void popoverButtonAppliesAndClosesEvenWhenNothingChanges() {
        QFETCH(QString, text);
        QFETCH(RowTransform, transform);
        QFETCH(QString, after);
        RowFixture f;
        const ClipboardItem item = f.addText(text.toStdString(), "org.x", "X");
        // applyTransformFromPopover receives only the transform, so the row to change must already
        // be in the state.
        f.model.update([&](PopoverState& s) { s.transformItem = item; });
        TransformPopover popover(
            [&](RowTransform t) { f.rowActions.applyTransformFromPopover(t); });
        // The popover is never shown; the click is sent straight to the button.
        QTest::mouseClick(popover.button(transform), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(*f.store.item(item.id)->text), after);
        // An empty transformItem is what closed means here, and it is required for the unchanged
        // JSON row too.
        QVERIFY(!f.model.state().transformItem);
    }

    // Calls the row action directly, without a button: the state is cleared even though an image
    // has no text to transform.
    void popoverOnAnImageClosesWithoutChange() {
        RowFixture f;
        const ClipboardItem image = f.addImage(std::nullopt);
        f.model.update([&](PopoverState& s) { s.transformItem = image; });
        f.rowActions.applyTransformFromPopover(RowTransform::lowerCase);
        QVERIFY(!f.model.state().transformItem);
        QCOMPARE(*f.store.item(image.id), image);
    }

    void popoverOffersEveryTransform() {
        TransformPopover popover([](RowTransform) {});
        // The list is written out by hand, so a new transform is covered here, and in the data
        // table above, only once it is added.
        for (RowTransform t :
             {RowTransform::cleanPlainText, RowTransform::upperCase, RowTransform::lowerCase,
              RowTransform::titleCase, RowTransform::camelCase, RowTransform::kebabCase,
              RowTransform::formatJSON, RowTransform::minifyJSON, RowTransform::urlEncode,
              RowTransform::urlDecode})
            QVERIFY2(popover.button(t), qPrintable(transformTitle(t)));
        QCOMPARE(popover.width(), TransformPopover::popoverWidth);
    }
};

TANDLE_QTEST_MAIN(TextTransformMenuTest);
#include "TextTransformMenuTest.moc"
