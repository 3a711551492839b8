#pragma once

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QDebug>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// Reaching the widgets of an editor by object name, as the form-editor tests do.
namespace FormEditorWidgets {

template <class T> T *child(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning() << "no widget" << name;
    return found;
}

// Double-clicks the row of that text, as the user adds it to a form.
inline void doubleClickRow(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> rows = list->findItems(text, Qt::MatchExactly);
    if (rows.isEmpty())
        return;
    list->setCurrentItem(rows.first());
    emit list->itemDoubleClicked(rows.first());
}

// The blue pixels of the check mark a check-list entry draws left of its text (18 pixels wide):
// none when it is not checked, or when the style draws no mark.
inline int checkMarkPixels(QAbstractButton *entry)
{
    const QImage image = entry->grab().toImage();
    int blue = 0;
    for (int x = 0; x < 18 && x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor colour = image.pixelColor(x, y);
            blue += colour.blue() > colour.red() + 60 ? 1 : 0;
        }
    }
    return blue;
}

inline QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Every text a dialog shows: its title, labels, buttons, tool tips, placeholders and tab titles.
inline QStringList shownTexts(QWidget *dialog)
{
    QStringList texts{dialog->windowTitle()};
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        texts << button->text();
    for (QWidget *widget : dialog->findChildren<QWidget *>())
        texts << widget->toolTip();
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        texts << edit->placeholderText();
    for (QTabWidget *tabs : dialog->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    return texts;
}

// The texts of a dialog in a language written in Cyrillic that still hold Latin letters: words
// left untranslated. Texts holding one of the allowed parts (field names in brackets, system
// fields) pass.
inline QStringList untranslated(QWidget *dialog, const QStringList &allowed)
{
    QStringList latin;
    for (const QString &text : shownTexts(dialog)) {
        const bool passes = std::any_of(allowed.cbegin(), allowed.cend(),
                                        [&text](const QString &part) { return text.contains(part); });
        if (!passes && text.contains(QRegularExpression("[A-Za-z]")))
            latin << text;
    }
    return latin;
}

// The texts of a dialog in a language written in Latin letters that hold Cyrillic ones: texts
// that never passed through the dictionaries.
inline QStringList cyrillic(QWidget *dialog)
{
    return shownTexts(dialog).filter(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]")));
}

} // namespace FormEditorWidgets
