#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/support/Signal.h"

#include <QWidget>

#include <vector>

class QLineEdit;
class QListWidget;

namespace tandle {

class PopoverModel;
class PopoverPanel;

// The popover's widgets: the search field over the list of shown rows. They draw the model and
// forward keys and focus to it; the model decides.
class PopoverView : public QWidget {
    Q_OBJECT
public:
    explicit PopoverView(PopoverModel& model, QWidget* parent = nullptr);
    ~PopoverView() override;

    // Becomes the panel's content; the panel's key status and key hook go to the model.
    void hostIn(PopoverPanel& panel);

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void reportVisibleRows();

    PopoverModel& model_;
    QLineEdit* search_;
    QListWidget* list_;
    std::vector<int> lastVisible_;
    Connection modelChanged_;
    QMetaObject::Connection becameKey_;
    QMetaObject::Connection resignedKey_;
};

} // namespace tandle
