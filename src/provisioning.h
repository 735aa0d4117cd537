#pragma once

#include "sqlquoting.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

class QWizard;

// One commit of the settings page: connects under the admin login, then creates the
// database, the application's tables and its login, and leaves the outcome in the
// wizard's FinalString field. Every phase returns whether the sequence goes on.
class Provisioning
{
public:
    explicit Provisioning(QWizard &wizard);

    // False when the connection does not open, or when a typed value could not be
    // sent to the client library whole, in which case nothing is attempted.
    bool connect();
    QString connectionError() const;

    // Runs only on an open connection. A failure is reported in FinalString and ends
    // the sequence; nothing the server already did is undone.
    void run();

private:
    bool createDatabase();
    bool reopenOnDatabase();
    bool createSchema();
    bool createApplicationLogin();
    void storeSummary();

    // Typed values with the names the refusal gives them.
    using NamedValues = std::initializer_list<std::pair<QString, QString>>;
    static QString nulRefusal(NamedValues namedValues);
    QString nameRefusal(const QString &what, const QString &name) const;
    bool passes(const QString &refusal, const QString &failureMessage);
    bool execTested(const QString &sql, const QString &failureMessage);
    void storeFailureReport(const QString &message, const QString &errorText);
    std::optional<QString> passwordLiteral(const QString &login, const QString &password, QString *error);
    QString field(const QString &name) const;

    QWizard &wizard;
    SqlDialect dialect;
    QSqlDatabase connection;
    std::optional<QSqlQuery> statement;
    QString databaseName;
    QString applicationLogin;
    QString connectionRefusal;
};
