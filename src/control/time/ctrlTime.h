#pragma once

#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>

class QComboBox;
class QFont;
class QHBoxLayout;

// Base of the four editors of a Time field. The record dialog talks to each only through it:
// SetTime shows a stored "HHmm" value, GetTimeStr reads the value as "HHmm" (compact) or
// "HH:mm", empty when none, and TimeChanged tells the field id whenever the value may have
// changed. "Now" is read through one clock, which tests fix.
class ctrlTime : public QWidget
{
    Q_OBJECT
public:
    ctrlTime(QWidget *parent, int fieldId);

    int fieldId() const { return m_fieldId; }

    virtual void SetTime(const QString &stored);
    virtual QString GetTimeStr(bool compact) const;
    // Whether the editor shows a text that is no time (only a typed time can be one): the value
    // is then refused, not read as no time.
    virtual bool isRefused() const { return false; }

    // The local time of day, from the machine's clock or the one set in its place.
    using Clock = std::function<QTime()>;
    static QTime now();
    // Puts a clock in place of the machine's (an empty one restores it); returns the previous.
    static Clock setClock(Clock clock);

signals:
    void TimeChanged(int fieldId);

public slots:
    // Puts "now" in, within the bounds.
    virtual void setCurrentTime();

protected:
    // A stored "HHmm" value; invalid when it is none.
    static QTime storedTime(const QString &stored);
    static QString timeText(const QTime &time, bool compact);
    // Bounds as given; an unset (invalid) one is the start or the end of the day.
    static QTime lowerBound(const QTime &bound);
    static QTime upperBound(const QTime &bound);
    // Lays the widgets out left to right in a row that a spacer keeps to the left; with
    // nowButton a button "obj_Time" follows them that puts in the current time.
    QHBoxLayout *layOut(const QList<QWidget *> &widgets, bool nowButton);
    // A drop-down list of times: sized to a number of characters, in the given font, its
    // pop-up showing texts whole.
    static void setUpTimeBox(QComboBox *box, int characters, const QFont &font);

private:
    int m_fieldId;
};
