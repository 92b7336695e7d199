/*
 * Drives a link preview card through its states, with every network answer supplied by the test
 * rather than a server. A test builds a CardFixture, hands the card a link and shows the window,
 * which makes the cache ask the fake fetcher. The answer() helper then feeds back a page or a
 * failure, and settle() runs the queued work and Qt's events before the card is inspected. Checks
 * read both look(), the state the card has settled on, and the labels that are really visible, so
 * a right state with wrong widgets still fails.
 */
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "support/FakeLinkFetcher.h"
#include "support/FakeWorkspace.h"
#include "support/QtTestRegistry.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/links/WebMetadataCardView.h"
#include "tandle/look/CapsulePill.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace tandle;
using namespace tandle::test;

namespace {

DetectedURL webLink(const std::string& address, const std::string& domain, bool naked = false) {
    return {address, domain, naked};
}

QImage square(int size, Qt::GlobalColor colour) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// One card in a window on a memory-only cache, its fetcher answered by the test.
struct CardFixture {
    // The order of these members matters, since they are built from top to bottom: the executor
    // needs the clock, the cache needs all three above it, and the card needs the cache and the
    // workspace. Destruction runs backwards, so the window deletes the card while the cache and
    // workspace still exist.
    FakeClock clock;
    ManualExecutor executor{&clock};
    FakeLinkFetcher fetcher;
    WebMetadataCache cache{{executor, clock, fetcher, QString()}};
    FakeWorkspace workspace;
    QWidget window;
    // Never deleted here: adding it to the window's layout makes it a child of the window, which
    // then owns it.
    WebMetadataCardView* card = new WebMetadataCardView(cache, workspace);
    int opened = 0;

    CardFixture() {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(card);
        // The stretch takes the spare height, so the card isn't pulled to fill the 400 pixel
        // window.
        column->addStretch();
        window.resize(480, 400);
        // The callback holds the fixture's address, so a fixture has to stay where it was built
        // and can't be copied or moved.
        card->onOpen = [this] { ++opened; };
    }
    // Sets the link while the window is still hidden, so in a fresh fixture the request comes from
    // the card becoming visible.
    void show(const DetectedURL& shown, bool pure) {
        card->setLink(shown, pure);
        window.show();
        settle();
    }
    void answer(const QString& url, LinkFetchResult result) {
        // If the fetcher turns the answer down, QVERIFY records the failure but leaves only this
        // helper, so the calling test runs on without settle().
        QVERIFY(fetcher.answer(url, std::move(result)));
        settle();
    }
    void settle() {
        // Queued work goes first because it may change widgets and post layout events, which the
        // second call then handles.
        executor.runMain();
        QCoreApplication::processEvents();
    }
    // The visible labels' texts, top to bottom.
    QStringList shownTexts() const {
        // Leaves out empty labels as well as hidden ones, so looking for an empty string in the
        // result always gives false.
        QStringList texts;
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->isVisibleTo(&window) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }
};

// Each page carries the same address whatever link was asked for, and a picture left out is a null
// QImage.
FetchedLinkMetadata page(std::optional<QString> title, QImage icon = {}, QImage image = {}) {
    return {std::move(title), QStringLiteral("https://example.org/"), std::move(icon),
            std::move(image)};
}

} // namespace

// Qt Test runs each private slot as a test, and one with a _data partner once per row of its
// table. Q_OBJECT in a .cpp file is why the .moc file has to be included at the end.
class WebMetadataCardTest : public QObject {
    Q_OBJECT

private slots:
    void aCardFetchesWhenItComesIntoViewAndLoadsMeanwhile() {
        CardFixture f;
        f.card->setLink(webLink("https://example.org/a", "example.org"), true);
        // Only a visible card costs a request: nothing has been asked for yet, and showing the
        // window leads to exactly one.
        QVERIFY(f.fetcher.requested.isEmpty());
        f.window.show();
        f.settle();
        QCOMPARE(f.fetcher.requested, QStringList{"https://example.org/a"});
        QVERIFY(f.card->look().isLoading);
        QVERIFY(f.card->look().icon.isNull());
        QVERIFY(f.shownTexts().contains(QStringLiteral("Loading preview…")));
    }

    // The title column is both the title sent for records 0 and 1 and the title expected back, so
    // it is empty where the card should end up without one.
    void theStatesOfBothForms_data() {
        QTest::addColumn<bool>("pure");
        QTest::addColumn<int>("record"); // 0 title only, 1 with image, 2 failure, 3 blank title
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("addressLine");
        QTest::addColumn<bool>("image");
        QTest::newRow("large, title only") << true << 0 << "Пример — 例" << false << false;
        QTest::newRow("large, title and image") << true << 1 << "Пример — 例" << false << true;
        QTest::newRow("large, failure") << true << 2 << "" << false << false;
        QTest::newRow("large, blank title") << true << 3 << "" << false << false;
        QTest::newRow("row, title only") << false << 0 << "Пример — 例" << false << false;
        // Gets the same page with an image as the large form, yet expects none: the row form drops
        // it.
        QTest::newRow("row, never an image") << false << 1 << "Пример — 例" << false << false;
        QTest::newRow("row, failure") << false << 2 << "" << true << false;
        QTest::newRow("row, blank title") << false << 3 << "" << true << false;
    }
    void theStatesOfBothForms() {
        QFETCH(bool, pure);
        QFETCH(int, record);
        QFETCH(QString, title);
        QFETCH(bool, addressLine);
        QFETCH(bool, image);
        CardFixture f;
        const QString url = QStringLiteral("https://example.org/page");
        f.show(webLink(url.toStdString(), "example.org"), pure);
        switch (record) {
        case 0:
            f.answer(url, page(title, square(32, Qt::red)));
            break;
        case 1:
            f.answer(url, page(title, {}, square(400, Qt::blue)));
            break;
        case 2:
            f.answer(url, LinkFetchFailure{LinkFetchFailure::Kind::definite, "404"});
            break;
        case 3:
            // A title of nothing but white space counts as no title, so this record has to end
            // like the failure.
            f.answer(url, page(QStringLiteral(" \n\t ")));
            break;
        }
        const WebMetadataCardLook& look = f.card->look();
        QCOMPARE(look.form,
                 pure ? WebMetadataCardLook::Form::large : WebMetadataCardLook::Form::row);
        QVERIFY(!look.isLoading);
        // A missing title becomes an empty string here, to match the empty title column of the
        // failure and blank rows.
        QCOMPARE(look.title.value_or(QString()), title);
        QCOMPARE(look.showsAddressLine, addressLine);
        QCOMPARE(!look.image.isNull(), image);
        // Record 0 is the only one that sends an icon.
        QCOMPARE(look.icon.isNull(), record != 0);
        const QStringList texts = f.shownTexts();
        QVERIFY(texts.contains(QStringLiteral("example.org")));
        QVERIFY(!texts.contains(QStringLiteral("Loading preview…")));
        QCOMPARE(texts.contains(title), !title.isEmpty());
        // The large card always shows the address; the row only without a title.
        QCOMPARE(texts.contains(url), pure || addressLine);
        // A full link that failed still offers "Open".
        const auto pills = f.card->findChildren<CapsulePill*>();
        QVERIFY(std::any_of(pills.begin(), pills.end(), [&](CapsulePill* pill) {
            return pill->isVisibleTo(&f.window) && pill->text() == "Open";
        }));
    }

    void aTitleKeepsItsOwnSpaces() {
        CardFixture f;
        f.show(webLink("https://example.org", "example.org"), true);
        f.answer("https://example.org", page(QStringLiteral("  spaced  ")));
        // Blank titles are dropped, but a title with any other text is kept exactly as sent, so
        // the blank test mustn't trim what is stored.
        QCOMPARE(f.card->look().title, std::optional(QStringLiteral("  spaced  ")));
    }

    void aBareDomainThatIsNoWebsiteVanishes() {
        for (const bool pure : {true, false}) {
            CardFixture f;
            // The last argument of webLink marks the domain as naked. Such a link disappears on a
            // definite failure, while a full link in the table above keeps its card and its Open
            // pill.
            f.show(webLink("https://notasite.example", "notasite.example", true), pure);
            QVERIFY(f.card->height() > 0 || f.card->look().isLoading);
            f.answer("https://notasite.example",
                     LinkFetchFailure{LinkFetchFailure::Kind::definite, "no host"});
            QCOMPARE(f.card->look().form, WebMetadataCardLook::Form::none);
            // The zero maximum height makes the layout give the card no room at all.
            QCOMPARE(f.card->maximumHeight(), 0);
        }
    }

    void theHeroImageNeverGrowsTheCardPast280() {
        CardFixture f;
        f.show(webLink("https://tall.example", "tall.example"), true);
        f.answer("https://tall.example", page(QStringLiteral("Tall"), {}, [] {
                     QImage tall(300, 1200, QImage::Format_RGB32);
                     tall.fill(Qt::green);
                     return tall;
                 }()));
        // The image widget is found by its height following its width, not by its class, and the
        // last visible match is taken.
        QWidget* hero = nullptr;
        for (QWidget* child : f.card->findChildren<QWidget*>())
            if (child->hasHeightForWidth() && child->isVisibleTo(&f.window))
                hero = child;
        QVERIFY(hero);
        // At a width of 440 the 300 by 1200 picture would be 440 * 1200 / 300 = 1760 high, so the
        // limit of 280 decides.
        QCOMPARE(hero->heightForWidth(440), 280);
    }

    void ctrlOAndOpenHandTheLinkToTheBrowser() {
        CardFixture f;
        f.show(webLink("https://example.org/x y", "example.org"), false);
        // No answer was given, so both ways of opening have to work while the preview is still
        // loading. The key goes to the window, not to the card.
        QTest::keyClick(&f.window, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f.workspace.openedURLs.size(), 1);
        QCOMPARE(f.workspace.openedURLs.front().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://example.org/x%20y"));
        QCOMPARE(f.opened, 1);
        for (CapsulePill* pill : f.card->findChildren<CapsulePill*>())
            if (pill->isVisibleTo(&f.window) && pill->text() == "Open") {
                QCOMPARE(pill->toolTip(), QStringLiteral("Open in default web browser (Ctrl+O)"));
                QTest::mouseClick(pill, Qt::LeftButton);
            }
        // The count reaches 2 only if the loop found a visible Open pill and its click ran onOpen
        // once more.
        QCOMPARE(f.opened, 2);
    }

    void aNewLinkOnAVisibleCardFetchesAgain() {
        CardFixture f;
        f.show(webLink("https://one.example", "one.example"), true);
        // The card is already visible, so a changed link is requested at once, without another
        // show or settle(). Setting the same link again adds no request.
        f.card->setLink(webLink("https://two.example", "two.example"), true);
        f.card->setLink(webLink("https://two.example", "two.example"), true);
        QCOMPARE(f.fetcher.requested, (QStringList{"https://one.example", "https://two.example"}));
    }

    void emptyingTheCacheShowsTheLoadingLookAgain() {
        CardFixture f;
        f.show(webLink("https://example.org", "example.org"), true);
        f.answer("https://example.org", page(QStringLiteral("Example")));
        QVERIFY(!f.card->look().isLoading);
        f.cache.clearMemoryCache();
        // There is no settle() before this check: clearing the cache has to show on the card
        // immediately.
        QVERIFY(f.card->look().isLoading);
    }

    void theAccentFollowsTheTheme_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("cream, light") << "tandleCream" << false << QColor(67, 104, 80);
        QTest::newRow("cream, dark") << "tandleCream" << true << QColor(126, 168, 139);
        // An unknown theme name gives the same accent as the dark cream theme, so it falls back to
        // cream.
        QTest::newRow("unknown theme, dark") << "sepia" << true << QColor(126, 168, 139);
        QTest::newRow("classic") << "systemClassic" << false << QColor(Qt::magenta);
    }
    void theAccentFollowsTheTheme() {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        CardFixture f;
        QPalette scheme = f.window.palette();
        // The palette is all this test changes between light and dark, so the card has to work out
        // the scheme from it.
        scheme.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
        scheme.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        // Magenta is far from both cream accents, so the classic row passes only if the accent
        // comes from the palette's highlight.
        scheme.setColor(QPalette::Highlight, Qt::magenta);
        f.window.setPalette(scheme);
        f.card->setAppTheme(theme);
        f.show(webLink("https://example.org", "example.org"), true);
        QLabel* domain = nullptr;
        for (QLabel* label : f.card->findChildren<QLabel*>())
            if (label->isVisibleTo(&f.window) && label->text() == "example.org")
                domain = label;
        QVERIFY(domain);
        QCOMPARE(domain->palette().color(QPalette::WindowText), accent);
    }
};

TANDLE_QTEST_MAIN(WebMetadataCardTest);

#include "WebMetadataCardTest.moc"
