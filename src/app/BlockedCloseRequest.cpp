/*
 * Catches, on X11, the window manager's close request for the main window while a bill sits under
 * a modal window, and turns it into closing every bill and then the window. install interns the
 * two protocol atoms and installs one Filter, which inspects each native event and swallows only
 * the matching delete request. uninstall must run while the application object still exists, so
 * that Qt never keeps the freed filter.
 */
#include "app/BlockedCloseRequest.h"

#include "bills/BillWindows.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include <xcb/xcb.h>

namespace BlockedCloseRequest {

namespace {

// Interns the atom by name, creating it when it does not exist yet; a failed request yields
// XCB_ATOM_NONE, and the reply is released with free as xcb requires.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                                     &free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

class Filter final : public QAbstractNativeEventFilter {
public:
    Filter(QWidget* mainWindow, xcb_atom_t protocols, xcb_atom_t deleteWindow)
        : mainWindow_(mainWindow), protocols_(protocols), deleteWindow_(deleteWindow)
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !mainWindow_)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks an event sent by another client, and delete requests from the window
        // manager arrive that way, so the bit is masked off before the type is compared.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != protocols_ || client->data.data32[0] != deleteWindow_
            || client->window != static_cast<xcb_window_t>(mainWindow_->winId()))
            return false;
        // Only the case Qt would drop: a bill open and modal over the window.
        if (!QApplication::activeModalWidget() || BillWindows::openCount() == 0)
            return false;
        QPointer<QWidget> window = mainWindow_;
        // Deferred to the event loop so the bills ask about their changes outside native event
        // handling. The QPointer drops the call if the window was destroyed in the meantime, and
        // the window closes only when closeAll reports true.
        QTimer::singleShot(0, window, [window] {
            if (window && BillWindows::closeAll())
                window->close();
        });
        // Returning true keeps Qt from handling the request itself.
        return true;
    }

private:
    QPointer<QWidget> mainWindow_;
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
};

std::unique_ptr<Filter> installed;

} // namespace

void install(QWidget* mainWindow)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return; // another platform: nothing is dropped there that this could catch
    xcb_connection_t* connection = x11->connection();
    installed = std::make_unique<Filter>(mainWindow, atom(connection, "WM_PROTOCOLS"),
                                         atom(connection, "WM_DELETE_WINDOW"));
    qApp->installNativeEventFilter(installed.get());
}

void uninstall()
{
    if (installed && qApp)
        qApp->removeNativeEventFilter(installed.get());
    installed.reset();
}

} // namespace BlockedCloseRequest
