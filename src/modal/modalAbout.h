#pragma once

#include "classes/projectInfo.h"
#include "host/WindowHost.h"

#include <QDialog>

class QLabel;

// The program's name, version and build date, its notice line, the links to its web site and to
// the catalogue of finished programs (each shown only when its address is set), and the description
// the open project's author gave it. Project texts are shown as plain text; only a web address
// becomes a link.
class modalAbout : public QDialog
{
    Q_OBJECT
public:
    modalAbout(const WindowHost &host, const projectInfo &info);

    // The web site in the interface language; empty when none is set.
    QString siteAddress() const;

    // The program's build date in words, in the current language and date format.
    static QString buildDateInWords();

    // The rich text of a link to a web address: an "http" or "https" address, or one that starts
    // with "www." (then read as "http://"); empty for anything else.
    static QString webLink(const QString &address);

private:
    void buildForm();
    void translateTexts();
    // Shows the address as a link, or, when it is no web address, as plain text.
    static void setLinkOrText(QLabel *label, const QString &address);

    WindowHost m_host;
};
