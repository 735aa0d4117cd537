/*
 * Shows the setup wizard and runs the event loop until the application quits.
 */
#include "setupassistant.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setupassistant wizard;
    wizard.show();
    return app.exec();
}
