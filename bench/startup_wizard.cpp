/*
 * Times the real setup wizard, shown until painted and idle.
 */
#include "setupassistant.h"
#include "showuntilidle.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setupassistant wizard;
    return showUntilIdle(wizard);
}
