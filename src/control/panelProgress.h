#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QMovie;
class QPropertyAnimation;

namespace Ui {
class panelProgress;
}

// The waiting layer a window lays over itself during long work: a text, a turning picture and
// an optional Cancel button, faded in and out through the layer's opacity. The owner sizes,
// places and shows the layer; the layer hides itself at the end of a fade-out.
class panelProgress : public QWidget
{
    Q_OBJECT
public:
    explicit panelProgress(QWidget *parent = nullptr);
    ~panelProgress() override;

    // The alpha (0 to 255) of the outer edges of the top and bottom gradient bands.
    void setBackgroundAlpha(quint8 alpha);
    // Fade-in, resumed from the current opacity when a fade-out is running.
    void showAnimated();
    // Fade-out; the layer hides itself when it ends.
    void hideAnimated();
    bool isAnimating() const;
    // Lays the layer over its whole parent with an empty text and fades it in. The parent keeps
    // its state and geometry (a maximised window stays maximised); the layer follows its size
    // as long as it shows.
    void coverParent(bool showCancel);
    void uncoverParent();

    QString labelText() const;
    bool isCancelShown() const;

    // Serves pending events between the steps of long work in the GUI thread: the layer stays
    // painted and its Cancel button can be pressed, while input meant for anything else is
    // dropped. True once Cancel was pressed since the layer last covered its parent.
    bool serveEvents();

    static constexpr int fadeInMs = 1500;
    static constexpr int fadeOutMs = 1000;

signals:
    void Cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void ShowCancel(bool show);
    void SetLabelText(const QString &text);

private slots:
    void effectOpacityChanged(qreal opacity);
    void animationFinished();
    void cancelClicked();

private:
    void runAnimation(bool forward, int durationMs);

    Ui::panelProgress *ui;
    QMovie *m_movie;
    QGraphicsOpacityEffect *m_effect;
    QPropertyAnimation *m_animation;
    bool m_hiding = false;
    bool m_cancelPressed = false;
    // Input meant for other widgets is dropped while serveEvents runs.
    bool m_serving = false;
    // The alpha the bands' style sheets were made for: a new style sheet restyles the bands,
    // which costs more than a short document's own work here.
    int m_backgroundAlpha = -1;
};
