#pragma once

#include <QString>
#include <QStringList>

class DialogAnswerer;
class MainWindow;
class QAbstractButton;
class QWidget;

// The road of a document as a user takes it: a window opened from the main window's tool bar, its
// Documents button pressed, a template chosen in the Documents dialog.
namespace DocumentsButton {

// The view of the form (or the record window of the object) opened by its button on the tool
// bar; null when there is none.
QWidget *openFromToolBar(MainWindow *window, int id, bool object);
// The one Documents button the view shows, once it is enabled and no progress covers the window
// (a remote project's button shows once the server's list has come); null when none comes.
QAbstractButton *documentsButton(MainWindow *window, QWidget *view);
// Queues the answer to the Documents dialog: the template of that name (without suffix) chosen
// and opened; the names the dialog lists go to listed.
void chooseTemplate(DialogAnswerer *answers, const QString &name, QStringList *listed = nullptr);

} // namespace DocumentsButton
