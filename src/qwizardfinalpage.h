#pragma once

#include <QWizardPage>

// The completion page: shows the outcome through the FinalString field.
class qwizardfinalpage : public QWizardPage
{
public:
    // Lets the wizard register this page's fields from outside.
    using QWizardPage::registerField;
};
