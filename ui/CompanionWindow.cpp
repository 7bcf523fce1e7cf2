/*
 * Talks to the X server over the xcb connection that Qt already holds. Queries wait for their
 * replies, while requests to the window manager are only sent and take effect later, if it grants
 * them. StackingWatch closes the loop: a change of the stacking list on the root queues one
 * keepAbove(), which looks the companion up by title, compares its place with the owner's and may
 * ask for a restack. That restack changes the list again, and the pass it causes sends nothing
 * once the order is right. The companion's window id is not kept between calls, so each call
 * searches anew.
 */
#include "ui/CompanionWindow.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <xcb/xcb.h>

namespace qv::ui {

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they must go back through
// free rather than delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// Null without an application object or on a platform other than X11. The connection stays Qt's
// and must not be closed here.
xcb_connection_t* xConnection() {
    auto* application = qGuiApp;
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Takes the first screen of the connection's setup, or no window when the setup lists none.
xcb_window_t rootWindow(xcb_connection_t* connection) {
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screen.rem ? screen.data->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE means that the
// request failed. Each call costs a round trip.
xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A property's value as text (a title), empty where the window has none.
std::string textProperty(xcb_connection_t* connection, xcb_get_property_cookie_t asked) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, asked, nullptr));
    // Format 8 is a string of bytes. A property the window lacks is reported with format 0 and
    // ends here too.
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

// A property holding a list of windows (the window manager's lists on the root).
std::vector<xcb_window_t> windowList(xcb_connection_t* connection, xcb_window_t on, xcb_atom_t property) {
    if (property == XCB_ATOM_NONE) return {};
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, on, property, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and a window id takes four, so a value of 12 bytes gives three
    // windows.
    return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

// Asks the window manager for something about a window, as a pager or a taskbar asks it for
// the operator.
void askWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t request,
                      std::array<uint32_t, 3> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    // The message has five data words; the last two keep the zero from the initialisation above.
    for (size_t i = 0; i < data.size(); ++i) message.data.data32[i] = data[i];
    // Sent to the root with the substructure masks, since that is where a window manager listens;
    // the window concerned is named only inside the message.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// The source of a request made for the operator's action, as a pager's.
constexpr uint32_t kOperatorRequest = 2;

// The top-level windows a companion's may be: those the window manager manages (shown or
// iconified), or without one the root's shown children.
std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* connection, xcb_window_t root) {
    std::vector<xcb_window_t> managed = windowList(connection, root, atom(connection, "_NET_CLIENT_LIST"));
    if (!managed.empty()) return managed;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    std::vector<xcb_window_t> all(children, children + xcb_query_tree_children_length(tree.get()));
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    // All requests go out before the first reply is read, so the waiting does not add up per
    // window.
    for (const xcb_window_t w : all) asked.push_back(xcb_get_window_attributes(connection, w));
    std::vector<xcb_window_t> shown;
    for (size_t i = 0; i < all.size(); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(connection, asked[i], nullptr));
        // A window destroyed since the tree was read has no reply and is skipped.
        // Override-redirect windows, such as menus and tool tips, are no main windows.
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect) shown.push_back(all[i]);
    }
    return shown;
}

// A window manager following the EWMH convention keeps the id of a window of its own in this root
// property: one 32-bit value, hence exactly 4 bytes.
bool windowManagerRuns(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) return false;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4;
}

}  // namespace

// Sees the window manager restack the screen's windows (it rewrites its stacking list on the
// root each time) and has the companion kept above the owner once the events at hand are done.
class CompanionWindow::StackingWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    StackingWatch(CompanionWindow& companion, xcb_connection_t* connection)
        : companion_(companion), root_(rootWindow(connection)),
          stacking_(atom(connection, "_NET_CLIENT_LIST_STACKING")) {
        // The root's property changes, besides the events the toolkit takes from it.
        const Reply<xcb_get_window_attributes_reply_t> root(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root_), nullptr));
        // The event mask belongs to the whole client connection, and setting it replaces the old
        // one. The bits Qt selected are therefore kept, or Qt would stop receiving its own root
        // events.
        if (root && !(root->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
            const uint32_t mask = root->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~StackingWatch() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    // Returns false on every path, so Qt still handles each event it would have handled without
    // the watch.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || stacking_ == XCB_ATOM_NONE) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by another client; it is masked off before the type
        // is compared.
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // A burst of changes leads to one pass: of three notifications handled before the timer
        // fires, the first starts it and the other two are dropped.
        if (changed->window == root_ && changed->atom == stacking_ && !pending_) {
            pending_ = true;
            // Having the watch as context cancels the call when the watch is destroyed, so
            // companion_ is not used after its end.
            QTimer::singleShot(0, this, [this] {
                // Cleared before the call, so that a change reported from here on queues a further
                // pass.
                pending_ = false;
                companion_.keepAbove();
            });
        }
        return false;
    }

private:
    CompanionWindow& companion_;
    const xcb_window_t root_;
    const xcb_atom_t stacking_;
    bool pending_ = false;
};

CompanionWindow::CompanionWindow(std::vector<std::string> titles, QWidget& owner)
    : titles_(std::move(titles)), owner_(owner) {
    // Off X the watch stays null, and find() then returns 0, which makes the other calls return
    // false.
    if (xcb_connection_t* connection = xConnection()) watch_ = std::make_unique<StackingWatch>(*this, connection);
}

// Defined here because the unique_ptr can destroy a StackingWatch only where that class is
// complete.
CompanionWindow::~CompanionWindow() = default;

// Titles must match exactly, and the first matching window in list order wins.
uint32_t CompanionWindow::find() const {
    xcb_connection_t* connection = xConnection();
    if (!connection || titles_.empty()) return 0;
    const xcb_window_t root = rootWindow(connection);
    const xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const std::vector<xcb_window_t> windows = topLevelWindows(connection, root);
    // Every title asked at once, then read: one round trip for all the windows.
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    // The 256 counts 32-bit units, so up to 1024 bytes of each title are read.
    for (const xcb_window_t w : windows)
        asked.emplace_back(xcb_get_property(connection, 0, w, netName, utf8, 0, 256),
                           xcb_get_property(connection, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256));
    uint32_t found = 0;
    for (size_t i = 0; i < windows.size(); ++i) {
        std::string title = textProperty(connection, asked[i].first);
        const std::string plain = textProperty(connection, asked[i].second);
        // The older WM_NAME counts only where the UTF-8 title is missing or empty.
        if (title.empty()) title = plain;
        // The loop goes on after a match so that every reply asked for is collected; those left
        // unread would stay queued in the connection.
        if (!found && std::find(titles_.begin(), titles_.end(), title) != titles_.end()) found = windows[i];
    }
    return found;
}

bool CompanionWindow::keepAbove() {
    const uint32_t companion = find();
    if (!companion) return false;
    const QWindow* handle = owner_.windowHandle();
    // An owner not yet shown has no place in the stacking order to compare with, but the companion
    // is still reported as open.
    if (!handle || !owner_.isVisible()) return true;
    const auto owner = static_cast<xcb_window_t>(handle->winId());
    xcb_connection_t* connection = xConnection();
    const xcb_window_t root = rootWindow(connection);
    // The window manager's stacking order, from the bottom.
    const std::vector<xcb_window_t> stacked = windowList(connection, root, atom(connection, "_NET_CLIENT_LIST_STACKING"));
    const auto companionAt = std::find(stacked.begin(), stacked.end(), companion);
    const auto ownerAt = std::find(stacked.begin(), stacked.end(), owner);
    // A later position is higher up: with the list {owner, other, companion} the companion is at 2
    // and the owner at 0, so nothing is sent. With {companion, owner} the check passes on. A
    // window absent from the list, or an empty list, also ends here.
    if (companionAt == stacked.end() || ownerAt == stacked.end() || companionAt > ownerAt) return true;
    // A companion the operator minimised stays an icon.
    const Reply<xcb_get_window_attributes_reply_t> shown(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, companion), nullptr));
    if (!shown || shown->map_state != XCB_MAP_STATE_VIEWABLE) return true;
    // The data are the source, the sibling and the stacking mode: the companion goes directly
    // above the owner, not to the top of the screen.
    askWindowManager(connection, root, companion, atom(connection, "_NET_RESTACK_WINDOW"),
                     {kOperatorRequest, owner, XCB_STACK_MODE_ABOVE});
    // xcb buffers requests, and no reply is awaited here that would push this one out.
    xcb_flush(connection);
    return true;
}

bool CompanionWindow::bringForward() {
    const uint32_t companion = find();
    if (!companion) return false;
    xcb_connection_t* connection = xConnection();
    const xcb_window_t root = rootWindow(connection);
    if (windowManagerRuns(connection, root)) {
        // The window manager restores the window from an icon, raises it and gives it the
        // keyboard.
        askWindowManager(connection, root, companion, atom(connection, "_NET_ACTIVE_WINDOW"),
                         {kOperatorRequest, XCB_CURRENT_TIME, 0});
    } else {
        // Nobody would act on a message here, so the window is mapped and raised directly; this
        // branch does not move the keyboard focus.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_map_window(connection, companion);
        xcb_configure_window(connection, companion, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(connection);
    return true;
}

}  // namespace qv::ui
