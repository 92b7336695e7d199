#pragma once

#include "core/support/Signal.h"

#include <QColor>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace tandle {

class PopoverModel;
class TypedQuery;

// The header row: the menu-bar icon, the search field and the "New note" button.
class PopoverHeader final : public QWidget {
public:
    static constexpr double searchFillOpacity = 0.12;

    explicit PopoverHeader(PopoverModel& model, QWidget* parent = nullptr);

    // Follows the popover's state: the query, the search focus, the open note composer.
    void refresh(const QString& iconStyle, const QColor& secondary);
    QLineEdit* searchField() const { return search_; }
    // The field's text has not reached the list yet (TypedQuery).
    bool queryOnItsWay() const;
    QToolButton* newNoteButton() const { return newNote_; }
    // The menu-bar icon style's picture as the header draws it.
    QPixmap iconPicture() const;
    // The "New note" action: the composer opens empty and takes the focus next.
    void openNoteComposer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSearchFill(const QColor& secondary);
    void followSearchFocus();

    PopoverModel& model_;
    QWidget* icon_;
    QLineEdit* search_;
    TypedQuery* typed_ = nullptr;
    QToolButton* newNote_;
    QString iconStyle_;
    QColor secondary_;
    Connection focusFollows_;
};

} // namespace tandle
