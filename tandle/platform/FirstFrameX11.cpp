#include "tandle/platform/FirstFrame.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSysInfo>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace tandle {

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether the server keeps pixels of `depth` as 32 bits each, in the byte order of a QImage on
// this machine: then the image's lines are the request's data as they stand.
bool takesImageAsItIs(const xcb_setup_t& setup, std::uint8_t depth) {
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if ((setup.image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian)
        return false;
    const xcb_format_t* formats = xcb_setup_pixmap_formats(&setup);
    const int count = xcb_setup_pixmap_formats_length(&setup);
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            return formats[i].bits_per_pixel == 32 && formats[i].scanline_pad == 32;
    return false;
}

// The window's helper of that type (they have no meta-object of their own: found by C++ type).
template <typename T> T* helperOf(QWindow& window) {
    for (QObject* child : window.children())
        if (auto* helper = dynamic_cast<T*>(child))
            return helper;
    return nullptr;
}

// Takes the picture off the window once it is exposed: by then the server has drawn it, and from
// then on the toolkit paints. One per window, armed again by each new picture.
class DropOnExpose final : public QObject {
public:
    DropOnExpose(QWindow& window, xcb_connection_t* c, xcb_window_t id)
        : QObject(&window), c_(c), id_(id) {
        window.installEventFilter(this);
    }

    static void arm(QWindow& window, xcb_connection_t* c, xcb_window_t id) {
        auto* drop = helperOf<DropOnExpose>(window);
        if (!drop)
            drop = new DropOnExpose(window, c, id);
        // The toolkit may have made the window anew since.
        drop->id_ = id;
        drop->armed_ = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (armed_ && event->type() == QEvent::Expose && window && window->isExposed()) {
            armed_ = false;
            const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
            xcb_change_window_attributes(c_, id_, XCB_CW_BACK_PIXMAP, &none);
            xcb_flush(c_);
        }
        return false;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t id_;
    bool armed_ = false;
};

// Runs what the window's own widgets were asked to do on a later turn (a layout, a scroll bar
// that shows once its range is known): by the first paint it would have run. In rounds, for what
// one round asks for in turn: a list's rows lay out the list, which sets its scroll bar's range,
// which shows the bar.
void settle(QWidget& window) {
    constexpr int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        QList<QPointer<QObject>> receivers{&window};
        for (QObject* child : window.findChildren<QObject*>())
            receivers << child;
        for (const QPointer<QObject>& receiver : receivers)
            if (receiver)
                QCoreApplication::sendPostedEvents(receiver, 0);
    }
}

// Whether the server takes the window's pixels as a QImage holds them: depth 24 or 32, 32 bits
// a pixel in this machine's byte order.
bool takesPicture(xcb_connection_t* c, xcb_window_t id, std::uint8_t* depthOut) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32) ||
        !takesImageAsItIs(*xcb_get_setup(c), geometry->depth))
        return false;
    *depthOut = geometry->depth;
    return true;
}

// Paints the window's dirty parts into its backing store now, although it is not mapped yet
// (the toolkit paints only a mapped window). The expose after the map then finds nothing left
// to paint and only shows what is there. Returns the backing store's pixels when they were
// painted and have the server's layout, else none.
const QImage* paintIntoBackingStore(QWidget& window, std::uint8_t depth) {
    struct PaintSeen final : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            seen = seen || event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    window.installEventFilter(&paints);
    const bool mapped = window.testAttribute(Qt::WA_Mapped);
    window.setAttribute(Qt::WA_Mapped, true);
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
    window.setAttribute(Qt::WA_Mapped, mapped);
    window.removeEventFilter(&paints);
    QBackingStore* store = window.backingStore();
    const auto* image = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    // 32 bits a pixel in the server's order; a window of depth 24 ignores the alpha byte.
    const QImage::Format format = image ? image->format() : QImage::Format_Invalid;
    const bool layout =
        format == QImage::Format_ARGB32_Premultiplied ||
        (depth == 24 && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32));
    if (!paints.seen || !layout)
        return nullptr;
    return image;
}

// Makes `image` (of `pixels`' size, its lines 32-bit pixels without padding) the window's
// background on the server, to be dropped once it is exposed.
void setBackground(QWindow& handle, xcb_connection_t* c, xcb_window_t id, std::uint8_t depth,
                   const QImage& image, QSize pixels) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pixmap, id, std::uint16_t(pixels.width()),
                      std::uint16_t(pixels.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // As many lines a request as the server takes (less room for the request's own header).
    const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    const std::size_t lineBytes = std::size_t(image.bytesPerLine());
    const int linesEach = int(std::max<std::size_t>(1, maxBytes / lineBytes));
    for (int y = 0; y < pixels.height(); y += linesEach) {
        const int lines = std::min(linesEach, pixels.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(pixels.width()),
                      std::uint16_t(lines), 0, std::int16_t(y), 0, depth,
                      std::uint32_t(lines * lineBytes), image.constScanLine(y));
    }
    xcb_free_gc(c, gc);
    // The window keeps the pixmap as long as it is its background.
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    DropOnExpose::arm(handle, c, id);
}

// The picture itself, once the window is about to be mapped: its own show event comes after
// the widget's, and after the toolkit marked the whole window to be painted again.
void takeFirstFrame(QWidget& window, xcb_connection_t* c, xcb_window_t id, std::uint8_t depth) {
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    settle(window);
    const qreal ratio = handle->devicePixelRatio();
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    if (!geometry)
        return;
    const QSize pixels(geometry->width, geometry->height);
    if (const QImage* painted = paintIntoBackingStore(window, depth);
        painted && painted->size() == pixels && painted->bytesPerLine() == pixels.width() * 4) {
        setBackground(*handle, c, id, depth, *painted, pixels);
        return;
    }
    // The window's pixels, as the toolkit would paint them: a see-through window starts clear.
    // As large as the window is on the server: a background smaller than its window is tiled.
    const bool seeThrough = depth == 32;
    QImage image(pixels, seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(seeThrough ? QColor(Qt::transparent) : window.palette().window().color());
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    setBackground(*handle, c, id, depth, image, pixels);
}

// Waits for the window's own show event, sent right before it is mapped. One per window, armed
// by each showing.
class BeforeMap final : public QObject {
public:
    BeforeMap(QWindow& handle, xcb_connection_t* c) : QObject(&handle), c_(c) {
        handle.installEventFilter(this);
    }

    static void arm(QWidget& window, QWindow& handle, xcb_connection_t* c, xcb_window_t id,
                    std::uint8_t depth) {
        auto* before = helperOf<BeforeMap>(handle);
        if (!before)
            before = new BeforeMap(handle, c);
        before->window_ = &window;
        before->id_ = id;
        before->depth_ = depth;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && window_)
            takeFirstFrame(*std::exchange(window_, nullptr), c_, id_, depth_);
        return false;
    }

private:
    QPointer<QWidget> window_; // none while not armed
    xcb_connection_t* c_;
    xcb_window_t id_ = 0;
    std::uint8_t depth_ = 0;
};

} // namespace

bool giveFirstFrame(QWidget& window) {
    xcb_connection_t* c = connection();
    QWindow* handle = window.windowHandle();
    if (!c || !handle || !window.internalWinId() || window.size().isEmpty())
        return false;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    std::uint8_t depth = 0;
    if (!takesPicture(c, id, &depth))
        return false;
    if (handle->isVisible()) {
        // Shown already: no show event of its own follows.
        takeFirstFrame(window, c, id, depth);
        return true;
    }
    BeforeMap::arm(window, *handle, c, id, depth);
    return true;
}

} // namespace tandle
