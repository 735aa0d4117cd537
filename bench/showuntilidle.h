#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

// Quits once the window has painted itself and the event loop has gone idle.
class QuitWhenPainted : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !quitting) {
            quitting = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool quitting = false;
};

// Shows the window and runs the event loop until it is painted and idle.
inline int showUntilIdle(QWidget &window)
{
    QuitWhenPainted quitter;
    window.installEventFilter(&quitter);
    // A window that never paints would otherwise hang the benchmark.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    window.show();
    return QApplication::exec();
}
