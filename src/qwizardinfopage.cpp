#include "qwizardinfopage.h"

#include "provisioning.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

bool QWizardInfoPage::validatePage()
{
    Provisioning provisioning(*wizard());
    if (!provisioning.connect()) {
        QMessageBox::critical(this, u"Assistant"_s,
                              u"Unable to open database connection! "_s + provisioning.connectionError(),
                              QMessageBox::Ok, QMessageBox::NoButton);
        return false;
    }
    provisioning.run();
    return true;
}
