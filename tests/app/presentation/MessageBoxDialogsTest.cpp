#include "support/QtTestRegistry.h"
#include "tandle/presentation/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tandle;

namespace {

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
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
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
        QVERIFY(modalWhileShown);
        QVERIFY(!dialogs.isModalUp());
        QCOMPARE(shownText, QStringLiteral("Clear Editor history?"));
    }

    // Every shape of alert the popover runs: Escape, or closing its window, answers "Cancel".
    void escapeAndClosingTheWindowAnswerCancel_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("closeWindow");
        for (const char* shape : {"clear", "tagPrompt", "screenshotFile"}) {
            QTest::newRow(qPrintable(QString(shape) + " escape")) << shape << false;
            QTest::newRow(qPrintable(QString(shape) + " close")) << shape << true;
        }
    }
    void escapeAndClosingTheWindowAnswerCancel() {
        QFETCH(QString, shape);
        QFETCH(bool, closeWindow);
        Alert alert = clearHistoryAlert();
        if (shape == "tagPrompt") {
            alert.message = "New Tag";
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
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            if (closeWindow) {
                box->close();
            } else {
                // The key goes where the user's typing goes: the text field when there is one.
                QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : box;
                QTest::keyClick(focus, Qt::Key_Escape);
            }
            answered = !box->isVisible();
            if (!answered)
                box->done(0); // never leave the test blocked in a modal loop
        });
        const AlertAnswer answer = dialogs.run(alert);
        QVERIFY(answered);
        QCOMPARE(answer.button, 1);
    }

    void clickingADestructiveButtonAnswersItsIndex() {
        MessageBoxDialogs dialogs;
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Clear"))
                    button->click();
        });
        const AlertAnswer answer = dialogs.run(clearHistoryAlert());
        QCOMPARE(answer.button, 0);
        QVERIFY(!answer.suppressed);
    }
};

TANDLE_QTEST_MAIN(MessageBoxDialogsTest);
#include "MessageBoxDialogsTest.moc"
