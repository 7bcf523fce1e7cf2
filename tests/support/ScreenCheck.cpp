/*
 * Compares a widget's own rendering with captures of the X root window, over just the pixels the
 * server's stacking leaves visible. placedOf() asks the server where the window lies and subtracts
 * what is stacked above it; judgeWindow() then counts black and matching pixels in that region.
 * ScreenCheck::drawn() ties these together in a loop that handles Qt events, synchronises with the
 * server, looks, and repeats until both captures pass or the deadline is reached. Qt's own X
 * connection is used throughout, so one round trip on it also covers the drawing Qt has already
 * sent there.
 */
#include "tests/support/ScreenCheck.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>


namespace qv::test {

namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply) {
    // xcb replies are allocated with malloc and belong to the caller, hence free. A failed request
    // gives a null reply, for which unique_ptr calls no deleter, so callers need only test the
    // pointer.
    return Owned<Reply>(reply, &std::free);
}

// The mask drops the alpha byte, so 0xff000000 and 0x00000000 both count as black.
bool isBlack(QRgb p) { return (p & 0xffffff) == 0; }

// How long a window the screen shows may still be read black by xwd (a stacking change the
// window manager has yet to make) before it is judged.
constexpr std::chrono::seconds kReadBlackGrace{5};

// The X window a widget shows in now (Qt may make a window's native one again, as for a tool
// tip moved to another screen, without the widget's own id following).
xcb_window_t nativeWindow(const QWidget& widget) {
    return static_cast<xcb_window_t>(widget.windowHandle() ? widget.windowHandle()->winId() : widget.winId());
}

// Where a failure's pictures go.
QString outputFolder() {
    const char* out = std::getenv("QV_TEST_OUTPUT_DIR");
    // A variable that is set but empty counts as unset.
    const QString folder = QString::fromUtf8(out && *out ? out : "/tmp") + "/screen-check";
    QDir().mkpath(folder);
    return folder;
}

// Makes a check's name usable as one path component: "Main window/2" becomes "Main_window_2".
QString fileName(const std::string& name) {
    QString n = QString::fromStdString(name);
    for (QChar& c : n)
        if (!c.isLetterOrNumber()) c = '_';
    return n;
}

}  // namespace

ScreenVerdict judgeWindow(const QImage& screen, const QImage& rendering, QPoint origin, const QRegion& seen) {
    ScreenVerdict v;
    // Both images are brought to one format, so that equal colours compare equal pixel by pixel
    // below.
    const QImage s = screen.convertToFormat(QImage::Format_RGB32);
    const QImage r = rendering.convertToFormat(QImage::Format_RGB32);
    for (const QRect& rect : seen) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                // The same point in the rendering's coordinates: with the origin at (100, 50),
                // screen pixel (110, 60) is rendering pixel (10, 10).
                const QPoint inside(x - origin.x(), y - origin.y());
                // A pixel outside either image is not counted at all, so a region lying wholly
                // outside leaves seen false.
                if (!s.valid(x, y) || !r.valid(inside)) continue;
                const QRgb shown = s.pixel(x, y);
                const QRgb rendered = r.pixel(inside);
                ++v.seenPixels;
                v.blackOnScreen += isBlack(shown);
                v.notBlackRendered += !isBlack(rendered);
                v.alike += (shown & 0xffffff) == (rendered & 0xffffff);
            }
        }
    }
    v.seen = v.seenPixels > 0;
    // One seen pixel that is not black is enough: 5000 black of 5000 seen fails if the rendering
    // has colour there, 4999 of 5000 passes. A window that renders itself all black passes too, as
    // nothing on the screen contradicts it.
    v.drawn = v.seen && !(v.blackOnScreen == v.seenPixels && v.notBlackRendered > 0);
    return v;
}

ScreenCheck::ScreenCheck() {
    // On another platform connection_ stays null, which is what available() reports. The
    // connection is Qt's, so it is not closed here.
    if (QGuiApplication::platformName() != "xcb") return;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) connection_ = x11->connection();
}

bool ScreenCheck::windowManager() const {
    if (!connection_) return false;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks for the atom only if it already exists; none means that no client has ever named
    // it on this server, so no property can carry it.
    auto atom = own(xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    auto p = own(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return p && xcb_get_property_value_length(p.get()) > 0;
}

void ScreenCheck::sync() const {
    // The server handles one connection's requests in order, so the reply to this small query
    // shows that those sent before it have been processed. The reply's content is of no interest.
    if (connection_) std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

namespace {

// What the server knows of a window: shown or not, where, and the part of it seen.
struct Placed {
    bool viewable = false;
    bool framed = false;  // in a window of the window manager's
    QRect rect;           // on the screen
    QRegion seen;
};

// Gathers the answer from several separate requests, and the window may vanish between any two of
// them. Each null reply therefore ends the work with what is known so far, and seen stays empty
// until the window's ancestors have been walked.
Placed placedOf(xcb_connection_t* c, xcb_window_t window) {
    Placed placed;
    auto attributes = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return placed;
    const xcb_window_t root = geometry->root;
    // The geometry's own x and y are relative to the parent, which may be a frame, so the window's
    // corner is translated to the root: at (4, 24) inside a borderless frame at (100, 50) it gives
    // (104, 74).
    auto at = own(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    if (!at) return placed;
    placed.viewable = true;
    placed.rect = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    // The window's ancestor among the root's children (the window manager's frame around it).
    xcb_window_t top = window;
    for (;;) {
        auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        if (!tree) return placed;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE) break;
        top = tree->parent;
        placed.framed = true;
    }
    auto rootGeometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    placed.seen = QRegion(placed.rect);
    // Parts beyond the screen's edges cannot be seen or captured.
    if (rootGeometry) placed.seen &= QRegion(0, 0, rootGeometry->width, rootGeometry->height);
    // The root's children above it, bottom to top, as the server stacks them.
    auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) return placed;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // If top is no longer among the children, index ends at count and nothing is subtracted.
    int index = 0;
    while (index < count && children[index] != top) ++index;
    // All requests go out before the first reply is read, so the whole stack costs about one round
    // trip instead of two for each window.
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    std::vector<xcb_get_geometry_cookie_t> sized;
    for (int i = index + 1; i < count; ++i) {
        asked.push_back(xcb_get_window_attributes(c, children[i]));
        sized.push_back(xcb_get_geometry(c, children[i]));
    }
    for (size_t i = 0; i < asked.size(); ++i) {
        auto a = own(xcb_get_window_attributes_reply(c, asked[i], nullptr));
        auto g = own(xcb_get_geometry_reply(c, sized[i], nullptr));
        // Windows that are gone, unmapped or input-only hide no pixels.
        if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) continue;
        // x and y name the outer corner of the border while width and height leave the border out:
        // 200 wide with a border of 2 covers 204.
        placed.seen -= QRegion(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    }
    return placed;
}

}  // namespace

QRegion ScreenCheck::seenPart(const QWidget& window) const {
    if (!connection_ || !window.windowHandle()) return {};
    return placedOf(connection_, nativeWindow(window)).seen;
}

QRegion ScreenCheck::coveredPart(const QWidget& window) const {
    if (!connection_ || !window.windowHandle()) return {};
    const Placed placed = placedOf(connection_, nativeWindow(window));
    if (!placed.viewable) return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // Cut to the screen first, so that a part hanging off the edge is not taken for a covered one.
    return (QRegion(placed.rect) & QRegion(0, 0, screen->width_in_pixels, screen->height_in_pixels)) - placed.seen;
}

QImage ScreenCheck::captureAsXwd() const {
    QProcess capture;
    capture.start("sh", {"-c", "xwd -root -silent | xwdtopnm 2>/dev/null"});
    // The exit code is that of xwdtopnm, the last command of the pipe. A failure or timeout gives
    // a null image, which drawn() reports as a missing capture.
    if (!capture.waitForFinished(120'000) || capture.exitCode() != 0) return {};
    return QImage::fromData(capture.readAllStandardOutput(), "PPM");
}

QImage ScreenCheck::captureOfTheRoot() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

uint32_t ScreenCheck::defaultColormap() const {
    // connection_ is used unchecked here and in the two colormap methods below, so call them only
    // when available() is true.
    return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->default_colormap;
}

void ScreenCheck::setColormap(const QWidget& window, uint32_t colormap) const {
    // The synchronisation after it makes sure that a capture taken next already meets the new
    // colormap.
    xcb_change_window_attributes(connection_, nativeWindow(window), XCB_CW_COLORMAP, &colormap);
    sync();
}

uint32_t ScreenCheck::newColormap() const {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_colormap_t colormap = xcb_generate_id(connection_);
    // Made for the root's visual, because X accepts a colormap on a window only when their visuals
    // match.
    xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, screen->root_visual);
    sync();
    return colormap;
}

::testing::AssertionResult ScreenCheck::drawn(QWidget& shown, const std::string& name, int64_t timeoutMs) const {
    if (!connection_) return ::testing::AssertionFailure() << name << ": not on an X display";
    // The program may close the window while it is looked at.
    const QPointer<QWidget> window(&shown);
    // Popups and tool tips normally bypass the window manager, so waiting for a frame around them
    // would run into the deadline.
    const bool framed = windowManager() && shown.windowType() != Qt::Popup && shown.windowType() != Qt::ToolTip;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string last;
    QImage lastScreen;
    QImage lastRendering;
    bool raised = false;
    for (;;) {
        // The first pass lets the window paint, the round trip lets the server act on it, and the
        // second pass takes in the events that came back, such as an expose.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        sync();
        QApplication::processEvents();
        if (!window)
            return ::testing::AssertionFailure() << name << ": closed while it was looked at"
                                                 << (last.empty() ? std::string() : " (" + last + ")");
        const Placed placed = window->windowHandle() ? placedOf(connection_, nativeWindow(*window))
                                                     : Placed{};
        bool looked = false;
        // The conditions run from what Qt knows to what the server knows, so the message names the
        // earliest stage not reached. A capture is costly and is taken only after all of them
        // hold.
        if (!window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed()) {
            last = "not shown and exposed";
        } else if (framed && !placed.framed) {
            last = "not framed by the window manager";
        } else if (!placed.viewable) {
            last = "not mapped on the server";
        } else if (placed.seen.isEmpty()) {
            last = "covered whole by other windows";
            // Brought to the front, as the operator's click on it would.
            if (!raised) window->raise();
            raised = true;
        } else {
            looked = true;
            sync();
            // grab() makes the widget paint into a pixmap, so the result does not depend on what
            // the screen shows.
            const QImage rendering = window->grab().toImage();
            struct {
                const char* what;
                QImage image;
            } captures[] = {{"xwd -root", captureAsXwd()}, {"the root window's pixels", captureOfTheRoot()}};
            // Emptied so that a reason left from an earlier turn cannot hide a success: still
            // empty after both captures means that both passed.
            last.clear();
            bool drawnOnTheScreen = false;
            for (const auto& capture : captures) {
                if (capture.image.isNull()) {
                    last = std::string("no capture by ") + capture.what;
                    break;
                }
                const ScreenVerdict v = judgeWindow(capture.image, rendering, placed.rect.topLeft(), placed.seen);
                // The second entry is the root window's pixels; its verdict decides below whether
                // the wait is cut short.
                if (&capture == &captures[1]) drawnOnTheScreen = v.drawn;
                // Only the first black capture is described and kept for the pictures.
                if (!v.drawn && last.empty()) {
                    last = std::string("black in the capture by ") + capture.what + ": " + std::to_string(v.blackOnScreen) +
                           " of its " + std::to_string(v.seenPixels) + " seen pixels black on the screen, " +
                           std::to_string(v.notBlackRendered) + " not black in its own rendering";
                    lastScreen = capture.image.copy(placed.rect);
                    lastRendering = rendering;
                }
            }
            if (last.empty()) return ::testing::AssertionSuccess();
            // The server holds the window's pixels and the capture still reads black: no more
            // drawing will mend that, so the verdict does not wait for the whole deadline.
            if (drawnOnTheScreen) {
                last += " though the root window's pixels show it";
                // min keeps the earliest limit over repeated turns: with a 30 s timeout and the
                // first such reading at 2 s, the deadline becomes 7 s, and a later reading cannot
                // push it back.
                deadline = std::min(deadline, std::chrono::steady_clock::now() + kReadBlackGrace);
            }
        }
        // Tested after the look, so even a timeout of 0 gives the window one full look.
        if (std::chrono::steady_clock::now() > deadline) {
            // Pictures exist only if some turn found a capture black; they show the latest such
            // turn, even if the final reason is another one.
            if (!lastScreen.isNull()) {
                const QString base = outputFolder() + "/" + fileName(name);
                lastScreen.save(base + "-screen.png");
                lastRendering.save(base + "-rendered.png");
                last += " (pictures: " + base.toStdString() + "-screen.png, -rendered.png)";
            }
            return ::testing::AssertionFailure() << name << ": " << last;
        }
        // The next look after a moment for the program and the server (a capture takes longer).
        if (!looked) QThread::msleep(10);
    }
}

}  // namespace qv::test
