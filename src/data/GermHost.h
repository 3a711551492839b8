#pragma once

#include "OM/omStructureLookup.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QSqlDatabase;
class omForm;

// What the request engine asks of the program around it: the loaded structure, the project base
// and the way back to the window that asked. The main window implements it; the engine itself
// never talks to the user, it answers or asks the host to show a message.
class GermHost : public virtual omStructureLookup
{
public:
    // The objects of the loaded structure.
    virtual QList<omObject *> objects() const = 0;
    // The form of the loaded structure with the id; null when there is none.
    virtual omForm *getForm(int id) const = 0;
    // The equal-link object joining objects a and b, in either order; null when none.
    virtual omObject *findLinkObject(int a, int b) const = 0;
    // The open project's base connection; null when it cannot be had. With report set the host
    // tells the user why.
    virtual QSqlDatabase *getDB(bool report) = 0;
    // Every answer of the engine, error answers included, enters here.
    virtual void Response(int code, const QByteArray &payload) = 0;
    // A box with one OK button: kind 0 error, 1 warning, 4 alert, any other information.
    virtual void showMessage(const QString &text, int kind) = 0;
};
