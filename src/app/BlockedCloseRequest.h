#pragma once

class QWidget;

// The window manager's close button on the main window does nothing while a
// modal window is open: Qt drops the request before any event is made. With
// a bill open that would leave the user's typing unasked about, so on X11
// the request is caught here and handed to `mainWindow`'s close after every
// open bill has asked about its unsaved changes.
namespace BlockedCloseRequest {

void install(QWidget* mainWindow);
void uninstall();

} // namespace BlockedCloseRequest
