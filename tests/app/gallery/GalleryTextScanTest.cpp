/*
 * Runs the gallery once and checks the wording of the windows it draws. `initTestCase`, which Qt
 * Test calls before the other slots, installs a visitor that passes each window and the open
 * popups through `WindowTexts` and stores what it finds in the fixture's lists. The last three
 * tests only assert that those lists are empty, which a run that drew nothing would also satisfy,
 * so `scanReadEveryKindOfWindow` checks the number of pictures and the window classes seen. Two
 * further tests try the scanners on fixed strings and on widgets built here, without the gallery's
 * results.
 */
#include "DrawnText.h"
#include "GalleryRun.h"
#include "GalleryWindows.h"
#include "WindowTexts.h"
#include "support/QtTestRegistry.h"
#include "tandle/platform/ControlText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

using namespace tandle;
using namespace tandle::test;

namespace {

// Paints its text by hand, as the heads-up panel and the key caps do.
class PaintedText : public QWidget {
public:
    explicit PaintedText(QString text) : text_(std::move(text)) { setFixedSize(120, 24); }

protected:
    // The text sits in no property that the widget walk reads, so only the drawing pass can find
    // it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// The window's own class, without its namespace, also for classes without a meta-object.
QString typeName(const QWidget& window) {
    int status = 0;
    // The demangler returns a buffer from malloc that the caller must free, or null when it fails.
    // The mangled name then stands in, and freeing null does nothing.
    char* name = abi::__cxa_demangle(typeid(window).name(), nullptr, nullptr, &status);
    const QString full = QString::fromLatin1(status == 0 && name ? name : typeid(window).name());
    std::free(name);
    // The last part after "::" is kept, so "a::b::PopoverLayout" gives "PopoverLayout"; a name
    // without "::" stays whole.
    return full.section(QStringLiteral("::"), -1);
}

QString report(const QStringList& findings) {
    // Only the failure message is cut to 40 entries; the tests judge the full list.
    return findings.mid(0, 40).join(u'\n');
}

} // namespace

// Every window the gallery draws, read through its shipped widgets as the user reads it: no
// control shows a mnemonic underline, and no text or symbol is the macOS form of a key or a
// place. The gallery runs once; each check reads what it collected.
class GalleryTextScanTest : public QObject {
    Q_OBJECT
    QStringList mnemonics_;
    QStringList macWords_;
    QStringList lowerCaseNames_;
    QSet<QString> windows_;
    // Counts visitor calls, so a window class drawn in ten pictures adds ten here but one entry to
    // `windows_`.
    int pictures_ = 0;

private slots:
    void initTestCase() {
        QTemporaryDir out;
        gallery::setWindowVisitor([this](QWidget& window, const QString& picture) {
            ++pictures_;
            // Only the file name goes into a finding, since the directory is a temporary one that
            // is gone when this function returns.
            const QString shot = picture.section(u'/', -1);
            windows_.insert(typeName(window));
            std::vector<QWidget*> shown{&window};
            // An open popup is a window of its own, and rendering the visited window does not draw
            // it. One that is also a descendant of that window gets walked twice, which the
            // duplicate removal below absorbs.
            for (QWidget* popup : QApplication::topLevelWidgets())
                if (popup->isVisible() && popup->windowType() == Qt::Popup)
                    shown.push_back(popup);
            for (QWidget* w : shown) {
                for (const QString& found : WindowTexts::mnemonics(*w))
                    mnemonics_ << shot + QStringLiteral(" — ") + found;
                for (const QString& found : WindowTexts::macWords(*w))
                    macWords_ << shot + QStringLiteral(" — ") + found;
                for (const QString& found : WindowTexts::lowerCaseNames(*w))
                    lowerCaseNames_ << shot + QStringLiteral(" — ") + found;
            }
        });
        QCOMPARE(gallery::renderGallery(out.path()), 0);
        // The visitor lives outside this object and captures `this`, so an empty one replaces it
        // after the run.
        gallery::setWindowVisitor({});
        // Findings start with the picture's name, so the same text in two pictures stays as two
        // entries and only repeats within one picture go.
        mnemonics_.removeDuplicates();
        macWords_.removeDuplicates();
        lowerCaseNames_.removeDuplicates();
    }

    // The product's name in a sentence is caught in lower case; names of files, folders,
    // programs and links, and quoted data, are not.
    void lowerCaseNameScan_data() {
        // Each row is one text and whether the scan must report it. The uncaught rows matter as
        // much as the caught ones: they fix which neighbouring characters turn the word into part
        // of a path, file name, link or quoted value.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caught");
        QTest::newRow("settings toggle") << "Launch tandle at login" << true;
        QTest::newRow("possessive") << "They're removed from tandle's history." << true;
        QTest::newRow("first word") << "tandle is already running" << true;
        QTest::newRow("sentence end") << "Thanks for using tandle." << true;
        QTest::newRow("capitalised") << "Launch Tandle at login" << false;
        QTest::newRow("program name") << "/usr/bin/tandle-widget" << false;
        QTest::newRow("data folder") << "/home/Анна/.local/share/tandle" << false;
        QTest::newRow("settings file") << "tandle.conf" << false;
        QTest::newRow("link") << "https://example.org/tandle" << false;
        QTest::newRow("quoted data") << "{\"name\" : \"tandle\"}" << false;
        QTest::newRow("inside a word") << "tandleCream" << false;
        QTest::newRow("empty") << "" << false;
    }
    void lowerCaseNameScan() {
        QFETCH(QString, text);
        QFETCH(bool, caught);
        QCOMPARE(WindowTexts::namesProductInLowerCase(text), caught);
    }

    // The checks themselves catch what they look for, on widgets made here.
    void scanCatchesAMnemonicAndMacWords() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QPushButton(QStringLiteral("Done & Copy")));
        // This text and "Q&A" below go through `controlText` and are missing from the expected
        // mnemonics, so the test also pins that its result holds no single "&".
        layout->addWidget(
            new QPushButton(controlText(QStringLiteral("Clear All History & Data…"))));
        auto* box = new QCheckBox(QStringLiteral("Starred &Tagged"));
        layout->addWidget(box);
        layout->addWidget(new PaintedText(QString::fromUtf8("⇧Esc")));
        layout->addWidget(new QLabel(QStringLiteral("Open in Preview")));
        layout->addWidget(new QLabel(QStringLiteral("Your screenshots (e.g. Desktop)")));
        // The menu is never opened; being a child of the window is enough for the walk to reach
        // its actions.
        auto* menu = new QMenu(&window);
        menu->addAction(QStringLiteral("R&D notes"));
        menu->addAction(controlText(QStringLiteral("Q&A")));
        window.resize(300, 200);
        window.show();
        // The comparison is exact, order included, so the expected entries follow the order in
        // which the widgets are added above.
        QCOMPARE(WindowTexts::mnemonics(window),
                 (QStringList{"QPushButton: Done & Copy", "QCheckBox: Starred &Tagged",
                              "QAction in QMenu: R&D notes"}));
        // Looked up with `contains` because a label's text is reported both as held and as drawn:
        // "QLabel: Open in Preview" and "drawn in QWidget: Open in Preview".
        const QStringList words = WindowTexts::macWords(window);
        QVERIFY2(words.contains(QString::fromUtf8("drawn in QWidget: ⇧Esc")),
                 qPrintable(report(words)));
        QVERIFY2(words.contains(QStringLiteral("QLabel: Open in Preview")),
                 qPrintable(report(words)));
        QVERIFY2(words.contains(QStringLiteral("QLabel: Your screenshots (e.g. Desktop)")),
                 qPrintable(report(words)));
        // The reverse check: a finding for any other text, such as "R&D notes", would be a false
        // alarm and fails here.
        for (const QString& word : words)
            QVERIFY2(word.contains(QStringLiteral("Esc")) ||
                         word.contains(QStringLiteral("Preview")) ||
                         word.contains(QStringLiteral("Desktop")),
                     qPrintable(word));
    }

    // The gallery reached the windows this scan is for.
    void scanReadEveryKindOfWindow() {
        QVERIFY(pictures_ > 100);
        // The names must equal what `typeName` returns, so renaming one of these classes means
        // changing its entry here.
        for (const char* name :
             {"PopoverLayout", "SettingsView", "QuickLookWindowView", "SpotlightHUDView",
              "InlineCaretView", "SidePanelView", "OnboardingView", "PasteStackHUDView",
              "ImageAnnotatorView", "PlantWidgetView"})
            QVERIFY2(windows_.contains(QString::fromLatin1(name)),
                     qPrintable(QStringList(windows_.values()).join(u' ')));
    }

    void noControlOfAnyWindowShowsAMnemonic() {
        QVERIFY2(mnemonics_.isEmpty(), qPrintable(report(mnemonics_)));
    }

    void noWindowShowsAMacGlyphOrName() {
        QVERIFY2(macWords_.isEmpty(), qPrintable(report(macWords_)));
    }

    void noWindowNamesTheProductInLowerCase() {
        QVERIFY2(lowerCaseNames_.isEmpty(), qPrintable(report(lowerCaseNames_)));
    }
};

TANDLE_QTEST_MAIN(GalleryTextScanTest);
#include "GalleryTextScanTest.moc"
