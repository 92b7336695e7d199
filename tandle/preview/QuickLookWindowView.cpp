#include "tandle/preview/QuickLookWindowView.h"

#include "tandle/preview/QuickLookViewModel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tandle {

namespace {

enum Page { emptyPage, textPage, imagePage, filePage, editPage };

QPlainTextEdit* makeTextView(bool readOnly) {
    auto* view = new QPlainTextEdit;
    view->setReadOnly(readOnly);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    view->setFont(font);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAnywhere);
    return view;
}

} // namespace

QuickLookWindowView::QuickLookWindowView(QuickLookViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model), title_(new QLabel), message_(new QLabel),
      pages_(new QStackedWidget), empty_(new QLabel(QStringLiteral("No item selected"))),
      text_(makeTextView(true)), image_(new QLabel), file_(new QLabel),
      editor_(makeTextView(false)), editButtons_(new QWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 6);
    auto* header = new QHBoxLayout;
    header->addWidget(title_);
    header->addStretch();
    header->addWidget(message_);
    layout->addLayout(header);

    empty_->setAlignment(Qt::AlignCenter);
    image_->setAlignment(Qt::AlignCenter);
    file_->setAlignment(Qt::AlignCenter);
    file_->setWordWrap(true);
    for (QWidget* page : {static_cast<QWidget*>(empty_), static_cast<QWidget*>(text_),
                          static_cast<QWidget*>(image_), static_cast<QWidget*>(file_),
                          static_cast<QWidget*>(editor_)})
        pages_->addWidget(page);
    layout->addWidget(pages_, 1);

    auto* buttons = new QHBoxLayout(editButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* save = new QPushButton(QStringLiteral("Save Changes"));
    save->setToolTip(QStringLiteral("Save changes (Ctrl+Return)"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addWidget(editButtons_);
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancelEditing(); });
    connect(save, &QPushButton::clicked, this, [this] { model_.saveEdits(); });

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { cancelOrClose(); });
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(key)), this);
        connect(saveKey, &QShortcut::activated, this, [this] {
            if (model_.isEditing.get())
                model_.saveEdits();
        });
    }
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (!syncingEditor_)
            model_.editText.set(editor_->toPlainText().toStdString());
    });

    const auto watch = [this](auto& published) {
        connections_.push_back(published.changed.connect([this](const auto&) { refresh(); }));
    };
    watch(model_.item);
    watch(model_.loadedImage);
    watch(model_.previewText);
    watch(model_.isEditing);
    watch(model_.message());
    connections_.push_back(
        model_.editText.changed.connect([this](const auto&) { refreshEditor(); }));
    refresh();
}

QuickLookWindowView::~QuickLookWindowView() = default;

void QuickLookWindowView::refresh() {
    const std::optional<ClipboardItem>& item = model_.item.get();
    title_->setText(item ? QString::fromStdString(item->sourceAppName.value_or("Unknown"))
                         : QString());
    const std::optional<QString>& message = model_.message().get();
    message_->setText(message.value_or(QString()));
    message_->setVisible(message.has_value());
    editButtons_->setVisible(model_.isEditing.get());
    if (!item) {
        pages_->setCurrentIndex(emptyPage);
    } else if (model_.isEditing.get()) {
        refreshEditor();
        pages_->setCurrentIndex(editPage);
        editor_->setFocus();
    } else if (item->kind == ItemKind::text) {
        const QString shown = QString::fromStdString(model_.previewText.get());
        if (text_->toPlainText() != shown)
            text_->setPlainText(shown);
        pages_->setCurrentIndex(textPage);
    } else if (item->kind == ItemKind::image) {
        const QImage& image = model_.loadedImage.get();
        image_->setPixmap(image.isNull() ? QPixmap()
                                         : QPixmap::fromImage(image.scaled(
                                               pages_->size().boundedTo(image.size()),
                                               Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        pages_->setCurrentIndex(imagePage);
    } else {
        file_->setText(
            QString::fromStdString(item->fileName.value_or(item->filePath.value_or(""))));
        pages_->setCurrentIndex(filePage);
    }
}

void QuickLookWindowView::refreshEditor() {
    const QString buffer = QString::fromStdString(model_.editText.get());
    if (editor_->toPlainText() == buffer)
        return;
    syncingEditor_ = true;
    editor_->setPlainText(buffer);
    syncingEditor_ = false;
}

void QuickLookWindowView::cancelOrClose() {
    if (model_.isEditing.get())
        model_.cancelEditing();
    else if (model_.onClose)
        model_.onClose();
}

} // namespace tandle
