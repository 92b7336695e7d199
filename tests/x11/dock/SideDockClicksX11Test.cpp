#include "core/store/HistoryStore.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"
#include "tandle/dock/SidePanelList.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/dock/SidePanelSearchField.h"
#include "tandle/dock/SidePanelView.h"
#include "tandle/look/Motion.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/AppDelegateRuntime.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QToolButton>

// Xlib after Qt: its macros clash with Qt's names.
#include "support/RuntimeUnderWindowManager.h"

using namespace tandle;
using namespace tandle::test;

namespace {

constexpr int patience = 10000;

bool clickAt(QPoint global, int button = 1) {
    return QProcess::execute("xdotool",
                             {"mousemove", QString::number(global.x()), QString::number(global.y()),
                              "click", QString::number(button)}) == 0;
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute("xdotool", arguments) == 0;
}

} // namespace

// The program's own runtime under a window manager, the side dock summoned over another window
// and clicked with the real pointer: the first click after each summon acts, on the header's
// buttons and on the filter chips alike.
class SideDockClicksX11Test : public RuntimeUnderWindowManager {
    Q_OBJECT
    QLineEdit editor_;

    PanelPresenter& presenter() { return runtime_->panels().presenter(); }
    SidePanelModel& model() { return *runtime_->panels().sidePanelModel(); }

    // The editor in front, then the dock summoned over it, shown and settled in its place.
    bool summon() {
        if (presenter().anyPanelVisible())
            presenter().hidePanels(true);
        editor_.activateWindow();
        if (!QTest::qWaitForWindowActive(&editor_, patience))
            return false;
        presenter().togglePanel(false);
        PopoverPanel* dock = presenter().sidePanel();
        if (!dock || !QTest::qWaitForWindowExposed(dock, patience))
            return false;
        // The slide into place ends before the user aims.
        QTest::qWait(int(motions::panelMove().seconds() * 1000) + 300);
        return dock->isVisible();
    }
    QToolButton* button(const char* name) {
        return presenter().sidePanel()->findChild<QToolButton*>(QLatin1String(name));
    }
    static QPoint centreOf(QWidget& w) { return w.mapToGlobal(w.rect().center()); }
    SidePanelView& view() { return *presenter().sidePanel()->findChild<SidePanelView*>(); }
    // The entry titled `title` of the menu open on top, once it is up.
    static QAction* entryOnTop(const QString& title) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->text() == title && menu->isVisible())
                return a;
        return nullptr;
    }

public:
    using RuntimeUnderWindowManager::RuntimeUnderWindowManager;

private slots:
    void initTestCase() {
        QVERIFY(launchDock(QStringLiteral("left")));
        editor_.setWindowTitle(QStringLiteral("editor"));
        editor_.setGeometry(500, 300, 300, 40);
        editor_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor_));
    }
    void cleanupTestCase() { presenter().hidePanels(false); }

    void firstClickOnThePinButtonActs() {
        for (bool expected : {true, false}) {
            QVERIFY(summon());
            QToolButton* pin = button("pin");
            QVERIFY(pin);
            QVERIFY(clickAt(centreOf(*pin)));
            QTRY_COMPARE_WITH_TIMEOUT(model().isPinned(), expected, patience);
        }
    }

    void firstClickOnAFilterChipActs() {
        QVERIFY(summon());
        QCOMPARE(model().state().selectedCategory, ItemCategory::all);
        QToolButton* images = button("chip-images");
        QVERIFY(images);
        QVERIFY(clickAt(centreOf(*images)));
        QTRY_COMPARE_WITH_TIMEOUT(model().state().selectedCategory, ItemCategory::images, patience);

        QVERIFY(summon());
        QToolButton* all = button("chip-all");
        QVERIFY(all);
        QVERIFY(clickAt(centreOf(*all)));
        QTRY_COMPARE_WITH_TIMEOUT(model().state().selectedCategory, ItemCategory::all, patience);
    }

    // The dock is driven from its search field: after a click on a chip or on the search box's
    // glyph, or an action of a row's menu, the keys typed go on into the field and Down moves
    // the selection; none of them reaches the window behind the dock.
    void typedKeysReachTheSearchFieldAfterClicks_data() {
        QTest::addColumn<QString>("target"); // a widget's name, or "menu:" and an entry
        QTest::newRow("favorites chip") << QStringLiteral("chip-favorites");
        QTest::newRow("search glyph") << QStringLiteral("searchSymbol");
        QTest::newRow("favorite") << QStringLiteral("menu:Favorite Item");
        QTest::newRow("preview") << QStringLiteral("menu:Preview");
        QTest::newRow("delete") << QStringLiteral("menu:Delete");
    }
    void typedKeysReachTheSearchFieldAfterClicks() {
        QFETCH(QString, target);
        if (!runtime_->panels().sidePanelModel())
            QVERIFY(summon()); // the dock is made when first shown
        HistoryStore& store = model().store();
        if (store.items.get().empty()) {
            for (const char* text : {"note a", "note b", "note c", "note d"})
                store.addText(text, std::nullopt, std::nullopt);
            for (const ClipboardItem& item : store.items.get())
                if (item.text == "note b" || item.text == "note c")
                    store.toggleFavorite(item);
        }
        model().clearSearch();
        model().selectCategory(ItemCategory::all);
        editor_.clear();
        QVERIFY(summon());
        QTRY_VERIFY_WITH_TIMEOUT(presenter().sidePanel()->isActiveWindow(), patience);
        QVERIFY(xdotool({"type", "--delay", "30", "note"}));
        QTRY_COMPARE_WITH_TIMEOUT(model().state().searchQuery, std::string("note"), patience);

        if (target.startsWith(QStringLiteral("menu:"))) {
            // The newest row, "note d", on top.
            QTRY_VERIFY_WITH_TIMEOUT(view().list().cellCount() == 4, patience);
            SidePanelCell* row = view().list().cell(0);
            QCOMPARE(row->item().text, std::optional<std::string>("note d"));
            QVERIFY(clickAt(centreOf(*row), 3));
            const QString title = target.mid(5);
            QTRY_VERIFY_WITH_TIMEOUT(entryOnTop(title), patience);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(clickAt(menu->mapToGlobal(menu->actionGeometry(entryOnTop(title)).center())));
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), patience);
        } else {
            auto* widget = presenter().sidePanel()->findChild<QWidget*>(target);
            QVERIFY(widget);
            QVERIFY(clickAt(centreOf(*widget)));
        }
        if (target == QStringLiteral("chip-favorites"))
            QTRY_COMPARE_WITH_TIMEOUT(model().state().selectedCategory, ItemCategory::favorites,
                                      patience);
        if (target == QStringLiteral("menu:Delete"))
            QTRY_COMPARE_WITH_TIMEOUT(model().displayedItems().size(), std::size_t(3), patience);

        const int selected = model().state().selectedIndex;
        QVERIFY(xdotool({"key", "Down"}));
        QTRY_COMPARE_WITH_TIMEOUT(model().state().selectedIndex, selected + 1, patience);
        QVERIFY(xdotool({"type", "--delay", "30", " c"}));
        QTRY_COMPARE_WITH_TIMEOUT(model().state().searchQuery, std::string("note c"), patience);
        QCOMPARE(view().searchField().text(), QStringLiteral("note c"));
        QCOMPARE(editor_.text(), QString());
        QVERIFY(presenter().sidePanel()->isVisible());
    }
};

static int runSideDockClicksX11Test(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    return runOnDesktop<QApplication, SideDockClicksX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(SideDockClicksX11Test, runSideDockClicksX11Test);

#include "SideDockClicksX11Test.moc"
