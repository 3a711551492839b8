#pragma once

#include "classes/dbRemote.h"
#include "widgets/sizeSavingDialog.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

// The "Remote project" dialog: the settings of a new connection to a project on a server, or of
// an existing one, which the project manager writes into the connection's project ini. It checks
// only the name and writes nothing itself: a successful save closes it and emits SaveDbConn with
// the settings. The dialog deletes itself when it closes and keeps its size in the given ini.
class modalRemoteBase : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalRemoteBase(QWidget *parent, const QStringList &takenNames, const QString &iniPath, bool edit);

    // Fills the dialog with an existing connection; called once, before it is shown.
    void setConnection(const dbRemote &connection);

signals:
    void SaveDbConn(bool edit, QString oldName, dbRemote newConn);

private slots:
    void nameTextEdited(const QString &text);
    void portTypeChanged();
    void save();

private:
    void buildForm();

    QStringList m_taken;
    bool m_edit;
    QString m_oldName;

    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_login = nullptr;
    QLineEdit *m_password = nullptr;
    QToolButton *m_notifyYes = nullptr;
    QToolButton *m_notifyNo = nullptr;
    QToolButton *m_local = nullptr;
    QToolButton *m_mixed = nullptr;
    QToolButton *m_portRandom = nullptr;
    QToolButton *m_portFixed = nullptr;
    QLabel *m_portLabel = nullptr;
    QSpinBox *m_port = nullptr;
};
