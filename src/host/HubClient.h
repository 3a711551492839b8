#pragma once

#include <QByteArray>

// What every window that sends requests carries to take their answers: record windows, form
// views, record pickers and record dialogs. The request hub hands the answer to a request to the
// window that sent it last (RequestHub), and tells it when that request failed.
class HubClient
{
public:
    virtual ~HubClient() = default;

    // One answer to a request this window sent: its code and its UTF-8 text.
    virtual void HandleAnswer(int code, QByteArray payload) = 0;
    // The request was answered with an error, or not at all; the window may offer its action
    // again. Windows that need not know do nothing.
    virtual void requestFailed(int code);
};
