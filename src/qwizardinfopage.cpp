#include "qwizardinfopage.h"

#include "provisioning.h"

#include <QGuiApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// The commit blocks the event loop, so what the user does meanwhile waits in the window
// system's queue and would land on whatever is shown next: a second click or Return on
// Finish, which stands where Commit stood, or a Cancel or close that hides the outcome
// of a setup that cannot be stopped half-way. While this lives, the wait cursor shows,
// and on its end what queued is handed to a filter that drops it.
class CommitInProgress : public QObject
{
public:
    CommitInProgress()
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
    }

    ~CommitInProgress() override
    {
        QCoreApplication::processEvents();
        qApp->removeEventFilter(this);
        QGuiApplication::restoreOverrideCursor();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        // A key press is matched against the shortcuts (the buttons' Alt+letter) before it is
        // delivered, so the shortcut it triggers is dropped too.
        return event->isInputEvent() || event->type() == QEvent::Shortcut || QObject::eventFilter(watched, event);
    }
};

} // namespace

bool QWizardInfoPage::validatePage()
{
    Provisioning provisioning(*wizard());
    bool connected = false;
    {
        CommitInProgress commit;
        connected = provisioning.connect();
        if (connected)
            provisioning.run();
    }
    if (connected)
        return true;

    QMessageBox box(QMessageBox::Critical, u"Assistant"_s,
                    u"Unable to open database connection! "_s + provisioning.connectionError(), QMessageBox::Ok, this);
    // The error quotes the typed address and login, which must show as typed, not as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return false;
}
