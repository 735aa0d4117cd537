/*
 * Times a bare wizard with three empty pages, shown until painted and idle.
 */
#include "showuntilidle.h"

#include <QWizard>
#include <QWizardPage>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWizard wizard;
    for (int page = 0; page < 3; ++page)
        wizard.addPage(new QWizardPage);
    return showUntilIdle(wizard);
}
