#pragma once

#include <QWizardPage>

// The database settings page. Committing it connects to the server and provisions it.
class QWizardInfoPage : public QWizardPage
{
public:
    // Lets the wizard register this page's fields from outside.
    using QWizardPage::registerField;

    // False only when the admin connection does not open; every later failure is
    // reported on the completion page instead.
    bool validatePage() override;
};
