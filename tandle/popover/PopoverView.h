#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/support/Signal.h"
#include "tandle/popover/PopoverLayout.h"
#include "tandle/presentation/ChoiceMark.h"

#include <QWidget>

class QLineEdit;

namespace tandle {

class PopoverModel;
class PopoverPanel;

// The popover's content: its layout of header, pieces and rows, hosted in the panel. The widgets
// draw the model and forward keys and focus to it; the model decides.
class PopoverView : public QWidget, public ChoiceMarkPlaces {
    Q_OBJECT
public:
    explicit PopoverView(PopoverLayoutServices services, QWidget* parent = nullptr);
    ~PopoverView() override;

    // Becomes the panel's content; the panel's key status and key hook go to the model.
    void hostIn(PopoverPanel& panel);

    PopoverLayout* layout() const { return layout_; }
    QLineEdit* searchField() const;
    // The search field's text has not reached the list yet: keys for the rows wait.
    bool queryOnItsWay() const;
    PopoverHistoryList* list() const;
    std::optional<QRect> choiceMarkFrame(const Uuid& item, const QWidget& host) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PopoverModel& model_;
    PopoverLayout* layout_;
    QMetaObject::Connection becameKey_;
    QMetaObject::Connection resignedKey_;
};

} // namespace tandle
