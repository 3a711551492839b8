#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class panelProgress;

// Presses the progress overlay's Cancel button, as a user would, as soon as the shown overlay's
// text begins with the given words while long work serves events; told() is the text it read then,
// and cancelShown() whether the button was shown.
class OverlayCanceller : public QObject
{
    Q_OBJECT
public:
    OverlayCanceller(panelProgress *overlay, const QString &textBegins);

    QString told() const { return m_told; }
    bool cancelShown() const { return m_cancelShown; }

private:
    void look();

    panelProgress *m_overlay;
    QString m_textBegins;
    QString m_told;
    bool m_cancelShown = false;
    QTimer m_timer;
};
