#include "qwizardinfopage.h"

#include "provisioning.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSet>
#include <QStyleHints>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Keeps the gesture that committed off whatever shows next: the completion page, whose
// Finish button stands where Commit stood and is the default, or the connection message
// box. While the commit blocks the event loop, what the user does waits in the window
// system's queue; a Cancel or close then would hide the outcome of a setup that cannot be
// stopped half-way. A commit can also end before the hand does: the second click of a
// double click, a second Return, or a Return held down.
class CommitGuard : public QObject
{
public:
    CommitGuard()
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
    }

    ~CommitGuard() override
    {
        if (committing)
            QGuiApplication::restoreOverrideCursor();
    }

    // Drops what queued during the commit. For the platform's double-click interval after
    // that, presses count as part of the committing gesture too.
    void commitEnded()
    {
        QCoreApplication::processEvents();
        QGuiApplication::restoreOverrideCursor();
        committing = false;
        settling.setRemainingTime(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return committing ? dropWhileCommitting(event) : dropAfterCommit(event);
    }

private:
    static bool dropWhileCommitting(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::Close:
            event->ignore();
            return true;
        // A key press is matched against the shortcuts (the buttons' Alt+letter) before it is
        // delivered, and an input method turns dead keys into text of its own.
        case QEvent::Shortcut:
        case QEvent::InputMethod:
            return true;
        default:
            return event->isInputEvent();
        }
    }

    bool dropAfterCommit(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // A key held down since the commit repeats long after the interval.
            if (key->isAutoRepeat())
                return !keysPressedSince.contains(key->key());
            if (!settling.hasExpired())
                return true;
            if (event->type() == QEvent::KeyPress)
                keysPressedSince.insert(key->key());
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut:
            return !settling.hasExpired();
        default:
            return false;
        }
    }

    bool committing = true;
    QDeadlineTimer settling;
    // Keys whose press came through after the commit: only theirs may repeat.
    QSet<int> keysPressedSince;
};

} // namespace

bool QWizardInfoPage::validatePage()
{
    Provisioning provisioning(*wizard());
    auto guard = std::make_unique<CommitGuard>();
    const bool connected = provisioning.connect();
    if (connected)
        provisioning.run();
    guard->commitEnded();
    if (connected) {
        // Stays for as long as the completion page shows.
        guard.release()->setParent(this);
        return true;
    }

    QMessageBox box(QMessageBox::Critical, u"Assistant"_s,
                    u"Unable to open database connection! "_s + provisioning.connectionError(), QMessageBox::Ok, this);
    // The error quotes the typed address and login, which must show as typed, not as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return false;
}
