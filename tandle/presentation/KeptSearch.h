#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

namespace tandle {

class PopoverPanel;

// A panel keeps its search between showings. Each time the panel takes the keyboard its search
// field offers that search whole, selected, as focusing a field with text in it does: typing
// replaces it, while an arrow key or a click keeps it for editing. When the panel takes the
// keyboard back from a window beside it, the field has the caret again: the panel is driven from
// it.
//
// The panel is the one `view` shows in, looked up as it shows: the shell puts a presentation's
// view in its panel without telling it. The selection comes after whatever else was connected to
// the panel's taking the keyboard before the view showed in it.
class KeptSearch : public QObject {
    Q_OBJECT
public:
    // `field` lies inside `view`; the kept search belongs to `view`, which owns it.
    KeptSearch(QWidget& view, QLineEdit& field);
    ~KeptSearch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(PopoverPanel* panel);

    QWidget& view_;
    QLineEdit& field_;
    QPointer<PopoverPanel> panel_;
    QMetaObject::Connection becameKey_;
    QMetaObject::Connection takenBack_;
};

} // namespace tandle
