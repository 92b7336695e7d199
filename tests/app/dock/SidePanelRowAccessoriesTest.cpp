/*
 * Builds the widgets shown under a dock row for different items and checks which ones appear, what
 * they say and what their buttons do. The Accessories helper lays them into a host widget of its
 * own and reads them back by object name. Items come from the fixture's store, and the executor is
 * drained after changes to it so that queued work has run before the next check. Clicks are
 * followed through to the log or to the store.
 */
#include "DockFixture.h"
#include "support/QtTestRegistry.h"

#include "core/store/HistoryStore.h"
#include "core/text/ItemDetection.h"
#include "tandle/dock/SidePanelRowAccessories.h"
#include "tandle/dock/SidePanelRowMenu.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <fstream>

using namespace tandle;
using tandle::test::DockFixture;

namespace {

// The accessories of one item, laid into a column of their own.
struct Accessories {
    // Owns the layout and the widgets added to it, so they live as long as this object. Pointers
    // found through it must not outlast it.
    QWidget host;
    Accessories(const ClipboardItem& item, SidePanelModel& model) {
        auto* column = new QVBoxLayout(&host);
        addSidePanelRowAccessories(*column, item, model);
    }
    // Looks at direct children only, so a line is listed once by its own name and the chips nested
    // in it don't show up.
    QStringList names() const {
        QStringList out;
        for (QWidget* w : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            out << w->objectName();
        return out;
    }
    // Searches at any depth, unlike names(), because the chips sit inside the action line.
    QStringList chips(const QString& name) const {
        QStringList out;
        for (QToolButton* b : host.findChildren<QToolButton*>(name))
            out << b->text();
        return out;
    }
};

// A link, a path (one line from "/") and, past 250 characters, a note.
const std::string threeActions = "/srv/notes see https://example.org/docs " + std::string(240, 'x');

} // namespace

// The missing-file badge, the action line and the tag chip under a dock row's content.
class SidePanelRowAccessoriesTest : public QObject {
    Q_OBJECT

private slots:
    void perKind() {
        DockFixture f("a");
        f.addTexts({"https://example.org/page", "", "שלום 🌍"});
        const ClipboardItem image = f.addImage(std::nullopt);
        QCOMPARE(Accessories(f.row('a'), f.model).names(), QStringList());
        QCOMPARE(Accessories(f.itemWithText(""), f.model).names(), QStringList());
        QCOMPARE(Accessories(f.itemWithText("שלום 🌍"), f.model).names(), QStringList());
        // A link gets one chip labelled with its host name, while the plain, empty and non-Latin
        // texts above get no widget at all.
        Accessories link(f.itemWithText("https://example.org/page"), f.model);
        QCOMPARE(link.names(), QStringList{"actionLine"});
        QCOMPARE(link.chips("actionChip"), QStringList{"example.org ↗"});
        Accessories picture(image, f.model);
        QCOMPARE(picture.names(), QStringList{"actionLine"});
        QCOMPARE(picture.chips("annotateChip"), QStringList{"Annotate…"});
        QCOMPARE(picture.chips("actionChip"), QStringList());
        QCOMPARE(picture.host.findChild<QToolButton*>("annotateChip")->toolTip(),
                 QString("Annotate Screenshot (Ctrl+E)"));
    }

    void atMostTwoActionChips() {
        DockFixture f("a");
        f.addTexts({threeActions});
        const ClipboardItem item = f.itemWithText(threeActions);
        const std::vector<DirectAction> actions = directActions(item);
        // Guards the premise of the test: with fewer than three actions, the limit of two chips
        // below would prove nothing. The text is 40 characters plus 240, so 280, which is past the
        // 250 needed for the note.
        QVERIFY2(actions.size() >= 3, "the text should suggest three actions");
        Accessories line(item, f.model);
        QCOMPARE(line.chips("actionChip").size(), 2);
        // Counts menu entries whose title matches an action: the menu has to offer all of them,
        // including those the line leaves out.
        int inMenu = 0;
        for (const MenuEntry& entry : sidePanelRowMenu(item, f.model))
            for (const DirectAction& action : actions)
                inMenu += entry.title == QString::fromStdString(title(action));
        QCOMPARE(inMenu, int(actions.size()));
        // The second chip must perform the second action, so the chips keep the order of
        // directActions.
        line.host.findChildren<QToolButton*>("actionChip").at(1)->click();
        QCOMPARE(f.logText(), "perform " + QString::fromStdString(title(actions[1])));
    }

    void tagChipOnlyForAnExistingTag() {
        DockFixture f("a");
        const CustomTag tag = f.store.createTag("Ünïcode 标签");
        f.store.setItemTag(f.row('a'), tag.id);
        f.executor.drain();
        Accessories tagged(f.row('a'), f.model);
        QCOMPARE(tagged.names(), QStringList{"tagChip"});
        QCOMPARE(tagged.host.findChild<QLabel*>("tagChip")->text(), QString("● Ünïcode 标签"));
        // The label lets mouse events through, so a click on the chip reaches what lies beneath
        // it.
        QVERIFY(tagged.host.findChild<QLabel*>("tagChip")->testAttribute(
            Qt::WA_TransparentForMouseEvents));
        // This copy is taken before the tag is deleted and still carries its id. The chip must
        // therefore depend on the tag being in the store, not on the item having an id.
        ClipboardItem stale = f.row('a');
        f.store.deleteFolder(tag.id);
        f.executor.drain();
        QCOMPARE(Accessories(stale, f.model).names(), QStringList());
    }

    void missingFileBadgeDismissesTheEntry() {
        DockFixture f("a");
        const std::filesystem::path file = f.dir / "gone.txt";
        // The temporary stream is closed at the end of this statement, so the content is written
        // before the store is given the path.
        std::ofstream(file) << "x";
        f.store.addFile(file, std::string("org.example.files"), std::string("Files"));
        f.executor.drain();
        const ClipboardItem item = f.store.items.get().front();
        QCOMPARE(item.kind, ItemKind::file);
        QCOMPARE(Accessories(item, f.model).names(), QStringList());
        // The services decide what counts as missing, not the disk: the file is still there, and
        // only this entry makes the badge appear.
        f.services.missing.insert(item.id);
        Accessories missing(item, f.model);
        QCOMPARE(missing.names(), QStringList{"missingBadge"});
        auto* dismiss = missing.host.findChild<QToolButton*>("dismissMissing");
        QCOMPARE(dismiss->toolTip(), QString("Remove this missing file entry from history"));
        // The button removes the history entry through the store, so the executor is drained
        // before the lookup.
        dismiss->click();
        f.executor.drain();
        QVERIFY(!f.store.item(item.id));
        QCOMPARE(f.listed(), QString("a"));
        // A text is never missing.
        f.services.missing.insert(f.row('a').id);
        QCOMPARE(Accessories(f.row('a'), f.model).names(), QStringList());
    }
};

TANDLE_QTEST_MAIN(SidePanelRowAccessoriesTest);
#include "SidePanelRowAccessoriesTest.moc"
