#pragma once

#include "classes/dbOwn.h"
#include "widgets/sizeSavingDialog.h"

#include <QStringList>

class DataHost;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class omObject;

// The "Local project" dialog: the settings of a new local project, or of an existing local or
// shared project, which the project manager writes into the project ini. It writes nothing
// itself: a successful save closes it and emits SaveDb with the settings. The users objects
// offered for a shared project are read from the project's structure through the host. The
// dialog deletes itself when it closes and keeps its size in the given ini.
class modalOwnBase : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalOwnBase(QWidget *parent, DataHost *host, const QStringList &takenNames, const QString &iniPath, bool edit);

    // Fills the dialog with an existing project's settings; called once, before it is shown.
    void setDatabase(const dbOwn &settings);

    // Whether an object can hold the users of a shared project: not the objects-and-forms object,
    // not an equal-link object, a plain String field first and a Password String field.
    static bool isUsersObject(const omObject *object);

signals:
    void SaveDb(bool edit, QString previousName, dbOwn settings);

private slots:
    void nameEdited(const QString &text);
    void typeChanged();
    void usersObjChanged(int index);
    void portTypeChanged();
    void save();

private:
    void buildForm();
    void setLoginEnabled(bool enabled);
    enum class UsersObject { NotFound, Inappropriate, Usable };
    // The users object with the id in the edited project's structure: its name, and the hint that
    // names its name and password fields or says what is wrong with it.
    UsersObject lookUpUsersObject(int id, QString *name, QString *hint);

    DataHost *m_host;
    QStringList m_taken;
    bool m_edit;
    QString m_previousName;

    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_name = nullptr;
    QToolButton *m_local = nullptr;
    QToolButton *m_server = nullptr;
    QLabel *m_keyLabel = nullptr;
    QLineEdit *m_key = nullptr;
    QToolButton *m_archiveNot = nullptr;
    QToolButton *m_archiveDaily = nullptr;
    QSpinBox *m_page = nullptr;
    QToolButton *m_chatOn = nullptr;
    QToolButton *m_chatOff = nullptr;
    QComboBox *m_usersObject = nullptr;
    QLabel *m_usersHint = nullptr;
    QList<QWidget *> m_loginWidgets;
    QLineEdit *m_login = nullptr;
    QLineEdit *m_password = nullptr;
    QToolButton *m_notifyYes = nullptr;
    QToolButton *m_notifyNo = nullptr;
    QToolButton *m_portRandom = nullptr;
    QToolButton *m_portFixed = nullptr;
    QLabel *m_portLabel = nullptr;
    QSpinBox *m_port = nullptr;
};
