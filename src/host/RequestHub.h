#pragma once

#include "classes/Enums.h"

#include <QByteArray>
#include <QObject>

// The request hub: carries every request of every window to the request engine (a project served
// here) or to the server (a remote project), and every answer back to the window that asked. A
// window sends through its signal RequestData, which connectRequests ties to the hub; the window
// takes the answers as a HubClient. MainWindow implements it.
class RequestHub
{
public:
    virtual ~RequestHub() = default;

    // One request. from is the window that sends it: its object name tells the hub its kind
    // ("formSdi...", "viewForm...", "formSelect...", "formModal..."), and a window of one of these
    // kinds becomes the window that takes the answers; any other sender (or none) leaves that as
    // it was. A project served by this program is answered before the call returns.
    virtual void sendRequest(QObject *from, Enums::RCode code, const QByteArray &payload, bool wait) = 0;

    // Ties the window's signal RequestData(Enums::RCode, QByteArray) (record dialogs: with a
    // wait flag, else true) to the hub, for as long as the window lives.
    template <class Window>
    void connectRequests(Window *window)
    {
        QObject::connect(window, &Window::RequestData, window, Forward{this, window});
    }

private:
    struct Forward
    {
        RequestHub *hub;
        QObject *from;
        void operator()(Enums::RCode code, const QByteArray &payload, bool wait = true) const
        {
            hub->sendRequest(from, code, payload, wait);
        }
    };
};
