#pragma once

#include <QObject>

// The widget's right-click menu and its login entry: kept while the widget is, gone with it.
class WidgetRemovalTest : public QObject {
    Q_OBJECT
private slots:
    void showingWritesALoginEntryThatStartsTheWidget();
    void anEntryAlreadyThereIsLeftAsItStands();
    void entryQuotesTheProgramAsDesktopFilesRequire_data();
    void entryQuotesTheProgramAsDesktopFilesRequire();
    void removeWidgetFromTheMenuDropsTheEntryAndQuits();
    void removeWidgetWhoseEntryCannotBeDeletedSaysWhyAndStays();
};
