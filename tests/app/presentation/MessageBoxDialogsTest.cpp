/*
 * Runs alerts through real modal dialogs and checks the answer that comes back.
 * MessageBoxDialogs::run blocks until the dialog closes, so each test first queues a zero-delay
 * timer; it fires inside the dialog's own event loop, finds the active modal widget and acts as
 * the user would. Results seen there are kept in locals of the test and checked after run returns.
 * AlertAnswer::button is the index into the alert's buttons, in the order they were given.
 */
#include "support/QtTestRegistry.h"
#include "tandle/presentation/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace tandle;

namespace {

// "Clear" has index 0 and "Cancel" index 1. The last flag makes "Cancel" the default button, and
// the suppression title is what gives the box its check box.
Alert clearHistoryAlert() {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = "Clear Editor history?";
    alert.informativeText = "3 items copied from Editor will be deleted. This can't be undone.";
    alert.buttons = {{"Clear", true, false}, {"Cancel", false, true}};
    alert.suppressionTitle = "Do not show this again";
    return alert;
}

} // namespace

class MessageBoxDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The real box: the user ticks the check box and presses Return, which the alert gives to
    // "Cancel" so that a destructive answer needs a click.
    void returnChoosesTheDefaultButtonAndTheCheckBoxIsReported() {
        MessageBoxDialogs dialogs;
        bool modalWhileShown = false;
        QString shownText;
        // Must be queued before run(), which does not return until the box is closed. A QVERIFY
        // that fails in here leaves only the lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Can only be seen while the box is open, so it is stored now and compared with the
            // state after run().
            modalWhileShown = dialogs.isModalUp();
            shownText = box->text();
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QVERIFY(box->checkBox());
            box->checkBox()->setChecked(true);
            QCOMPARE(box->defaultButton()->text(), QStringLiteral("Cancel"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        const AlertAnswer answer = dialogs.run(clearHistoryAlert());
        QCOMPARE(answer.button, 1);
        QVERIFY(answer.suppressed);
        // Starts as false, so this also fails if the timer never got as far as the box.
        QVERIFY(modalWhileShown);
        QVERIFY(!dialogs.isModalUp());
        QCOMPARE(shownText, QStringLiteral("Clear Editor history?"));
    }

    // Every shape of alert the popover runs: Escape, or closing its window, answers "Cancel".
    void escapeAndClosingTheWindowAnswerCancel_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("closeWindow");
        // Three shapes, each closed in two ways, make six rows.
        for (const char* shape : {"clear", "tagPrompt", "screenshotFile"}) {
            QTest::newRow(qPrintable(QString(shape) + " escape")) << shape << false;
            QTest::newRow(qPrintable(QString(shape) + " close")) << shape << true;
        }
    }
    void escapeAndClosingTheWindowAnswerCancel() {
        QFETCH(QString, shape);
        QFETCH(bool, closeWindow);
        // "clear" uses this alert as it is; the other shapes change only what sets them apart.
        // "Cancel" stays at index 1 in all of them, so one expected answer serves every row.
        Alert alert = clearHistoryAlert();
        if (shape == "tagPrompt") {
            alert.message = "New Tag";
            // No button is flagged as default or destructive here, so "Cancel" has to be found
            // without the help of flags.
            alert.buttons = {{"Create"}, {"Cancel"}};
            alert.suppressionTitle.reset();
            alert.textField = "Ünïcode תג 🏷";
        } else if (shape == "screenshotFile") {
            alert.style = Alert::Style::informational;
            alert.buttons = {{"Delete"}, {"Cancel"}};
        }
        MessageBoxDialogs dialogs;
        bool answered = false;
        QTimer::singleShot(0, [&] {
            // Cast to QDialog rather than QMessageBox, because an alert with a text field is shown
            // in a dialog that is not a message box.
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            if (closeWindow) {
                box->close();
            } else {
                // The key goes where the user's typing goes: the text field when there is one.
                QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : box;
                QTest::keyClick(focus, Qt::Key_Escape);
            }
            // Recorded before the fallback below, which would also make run() return and hide that
            // the key or the close had no effect.
            answered = !box->isVisible();
            if (!answered)
                box->done(0); // never leave the test blocked in a modal loop
        });
        const AlertAnswer answer = dialogs.run(alert);
        QVERIFY(answered);
        QCOMPARE(answer.button, 1);
    }

    // The New Tag prompt as the popover runs it reads top to bottom: title, message, the field,
    // then the buttons with "Create" the default; no warning icon. Return creates with the typed
    // name.
    void theNewTagPromptReadsTitleMessageFieldThenButtons() {
        Alert alert;
        alert.style = Alert::Style::warning;
        alert.message = "New Tag";
        alert.informativeText = "Enter a name for the new tag:";
        alert.buttons = {{"Create"}, {"Cancel"}};
        // An empty text still asks for a field; the prompt is expected to hold a QLineEdit below.
        alert.textField = QString();
        alert.textPlaceholder = "Tag Name";
        MessageBoxDialogs dialogs;
        QTimer::singleShot(0, [&] {
            QWidget* prompt = QApplication::activeModalWidget();
            QVERIFY(prompt);
            // Runs on every way out of the lambda, including a QVERIFY that returns early, so
            // run() can return even when a check fails.
            auto finish = qScopeGuard([prompt] {
                if (prompt->isVisible())
                    static_cast<QDialog*>(prompt)->done(0);
            });
            QVERIFY(!qobject_cast<QMessageBox*>(prompt)); // no icon column
            QLabel* title = nullptr;
            QLabel* message = nullptr;
            for (QLabel* label : prompt->findChildren<QLabel*>()) {
                // The alert has the warning style, yet no label of the prompt may carry a picture.
                QVERIFY2(label->pixmap().isNull(), "an icon is shown");
                if (label->text() == "New Tag")
                    title = label;
                else if (label->text() == "Enter a name for the new tag:")
                    message = label;
            }
            auto* field = prompt->findChild<QLineEdit*>();
            QVERIFY(title && message && field);
            QCOMPARE(field->placeholderText(), u"Tag Name"_qs);
            // Focus arrives only once the window is active, so this polls instead of checking
            // once.
            QTRY_COMPARE(QApplication::focusWidget(), field);
            QPushButton* create = nullptr;
            QPushButton* cancel = nullptr;
            for (QPushButton* button : prompt->findChildren<QPushButton*>())
                (button->text() == "Create" ? create : cancel) = button;
            QVERIFY(create && cancel);
            QVERIFY(create->isDefault());
            // Positions are mapped to the prompt, so widgets with different parents can be
            // compared.
            const auto top = [prompt](QWidget* w) { return w->mapTo(prompt, QPoint()).y(); };
            QVERIFY(top(title) < top(message));
            // Top plus height is the lower edge: the message must end before the field begins, and
            // the field before the buttons.
            QVERIFY(top(message) + message->height() <= top(field));
            QVERIFY(top(field) + field->height() <= top(create));
            QCOMPARE(top(create), top(cancel));
            // The message is not squeezed beside anything: it spans the field's width.
            QVERIFY(message->width() >= field->width());
            QTest::keyClicks(field, "Ideas");
            // Sent to the field, not the button: Return there has to reach the default button,
            // "Create", at index 0.
            QTest::keyClick(field, Qt::Key_Return);
        });
        const AlertAnswer answer = dialogs.run(alert);
        QCOMPARE(answer.button, 0);
        QCOMPARE(answer.text, u"Ideas"_qs);
    }

    void clickingADestructiveButtonAnswersItsIndex() {
        MessageBoxDialogs dialogs;
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Found by its text, because a message box may lay its buttons out in another order on
            // each platform; the answer still counts in the alert's order.
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Clear"))
                    button->click();
        });
        const AlertAnswer answer = dialogs.run(clearHistoryAlert());
        QCOMPARE(answer.button, 0);
        // The check box was offered but left unticked, the opposite of the first test.
        QVERIFY(!answer.suppressed);
    }
};

TANDLE_QTEST_MAIN(MessageBoxDialogsTest);
#include "MessageBoxDialogsTest.moc"
