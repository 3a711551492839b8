#pragma once

#include <QString>

class QWidget;
class eventEater;
class panelProgress;

// What a window says to the user through the program: message boxes and questions with the
// program's title and translated buttons, and the progress overlay over the main window (with
// the input blocker that keeps input from the lists under it). MainWindow implements it.
class UserMessages
{
public:
    virtual ~UserMessages() = default;

    // The title of the program's boxes and window.
    static QString programTitle();
    // Delivers posted events, then pending events other than user input.
    static void processUiEvents();

    // A box with one OK button: kind 0 error, 1 warning, 4 alert, any other information.
    virtual void showMessage(const QString &text, int kind) = 0;
    virtual void showMessage(const QString &text, int kind, QWidget *parent) = 0;
    virtual void showMessageBox(const QString &title, const QString &text, int kind, QWidget *parent) = 0;
    // A question with the two buttons' texts; QMessageBox::Yes or No.
    virtual int askQuestion(const QString &title, const QString &text, const QString &yesText, const QString &noText,
                            bool defaultYes, QWidget *parent = nullptr) = 0;
    virtual int askYesNo(const QString &title, const QString &text, bool defaultYes) = 0;
    // Asks whether one record may go, with the warning that references to it are lost.
    virtual bool confirmRecordDeletion() = 0;
    // A finished document or a template to edit that no program here can show: the user is told
    // where it is and may open its folder.
    virtual void showUnshownFile(const QString &path) = 0;
    // A box for a long text the user can copy.
    virtual void showLongMessage(const QString &title, const QString &text, QWidget *parent = nullptr) = 0;

    virtual void showProgress(bool opaqueEdges, bool showCancel) = 0;
    virtual void setProgressText(const QString &text) = 0;
    virtual void hideProgress() = 0;
    virtual bool isProgressShown() const = 0;
    virtual panelProgress *progressOverlay() const = 0;
    // Swallows input while the overlay shows; the list panes install it on their tables.
    virtual eventEater *inputBlocker() const = 0;
};
