#pragma once

#include <QString>

#include <functional>

class DialogAnswerer;
class MainWindow;
class omForm;
class omObject;

// Makes a new template as a user does: Create in the templates manager of the object (form null)
// or of the form, the name typed and the office program picked in the template dialog, then
// Save. The answerer gets the template dialog, and then whatever boxes the test queued; beforeSave
// runs once the dialog is filled in. Returns the path the dialog chose once the manager has closed;
// empty when it did not close or the dialog does not offer the program.
QString createTemplateAsUser(MainWindow *window, omObject *object, omForm *form, const QString &program,
                             const QString &name, DialogAnswerer *answers,
                             const std::function<void()> &beforeSave = {});
