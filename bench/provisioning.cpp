#include "setupassistant.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says on every page change that it ignores size hints.
void dropSizeHintNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains("propagateSizeHints"_L1))
        defaultHandler(type, context, message);
}

} // namespace

// One commit of the settings page against a running server:
//
//   bench-provisioning PostgreSQL|MySQL DATABASE LOGIN LOGIN_PASSWORD
//
// The admin login comes from TEST_PG_ADMIN/TEST_PG_PASSWORD or
// TEST_MYSQL_ADMIN/TEST_MYSQL_PASSWORD, as scripts/test-servers.sh writes them.
// Prints the microseconds from pressing Commit until the completion page is shown
// and idle; exits non-zero unless the run succeeded.
int main(int argc, char *argv[])
{
    defaultHandler = qInstallMessageHandler(dropSizeHintNotice);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: %s PostgreSQL|MySQL DATABASE LOGIN LOGIN_PASSWORD\n", argv[0]);
        return 2;
    }
    const QString type = args.at(1);
    const char *prefix = type == "MySQL"_L1 ? "TEST_MYSQL_" : "TEST_PG_";

    setupassistant wizard;
    wizard.show();
    wizard.next();
    const auto edit = [&](const char *name) { return wizard.findChild<QLineEdit *>(QLatin1StringView(name)); };
    wizard.findChild<QComboBox *>(u"cbDatabaseType"_s)->setCurrentText(type);
    edit("leDatabaseServer")->setText(u"127.0.0.1"_s);
    edit("leAdminUser")->setText(qEnvironmentVariable(QByteArray(prefix) + "ADMIN"));
    edit("leAdminPassword")->setText(qEnvironmentVariable(QByteArray(prefix) + "PASSWORD"));
    edit("leDBName")->setText(args.at(2));
    wizard.findChild<QCheckBox *>(u"cbCreateDB"_s)->setChecked(true);
    edit("leCorvellUser")->setText(args.at(3));
    edit("leCorvellPassword")->setText(args.at(4));
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    wizard.button(QWizard::CommitButton)->click();
    QApplication::processEvents();
    const qint64 elapsed = timer.nsecsElapsed() / 1000;

    const QString outcome = wizard.field(u"FinalString"_s).toString();
    if (wizard.currentId() != 3 || !outcome.startsWith("Database setup completed"_L1)) {
        std::fprintf(stderr, "provisioning failed: %s\n", qPrintable(outcome));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(elapsed));
    return 0;
}
