#include "provisioning.h"

#include <QLibrary>
#include <QSqlDriver>
#include <QSqlError>
#include <QWizard>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

// The QPSQL driver hands out its connection as a PGconn pointer.
Q_DECLARE_OPAQUE_POINTER(PGconn *)
Q_DECLARE_METATYPE(PGconn *)

Provisioning::Provisioning(QWizard &wizard)
    : wizard(wizard)
    , dialect(field(u"ServerType"_s) == "MySQL"_L1 ? SqlDialect::MySql : SqlDialect::PostgreSql)
{
}

// The client libraries take every value as a C string and would act on what stands before
// a NUL alone: another host, login, password or database than the one typed. The text
// refusing the first value that holds one, or an empty text.
QString Provisioning::nulRefusal(NamedValues namedValues)
{
    for (const auto &[name, value] : namedValues) {
        if (value.contains(QChar(0)))
            return u"The %1 holds a NUL character, which cannot be sent to the server."_s.arg(name);
    }
    return {};
}

namespace {
// PostgreSQL keeps this many bytes of a name and cuts the rest with a mere notice, and
// the handshake of every later connection cuts the name it sends at the same length,
// through a character if need be. 63 is every build's unless the server was compiled
// with another NAMEDATALEN.
constexpr qsizetype postgresNameBytes = 63;
} // namespace

// The text refusing a name that holds a NUL or that the server would cut, or an empty text.
QString Provisioning::nameRefusal(const QString &what, const QString &name) const
{
    if (QString refusal = nulRefusal({{what, name}}); !refusal.isEmpty())
        return refusal;
    if (dialect == SqlDialect::PostgreSql && name.toUtf8().size() > postgresNameBytes) {
        return u"The %1 is longer than the %2 bytes that the server keeps of a name, so the server would use "
               "a shorter name than the one typed."_s.arg(what, QString::number(postgresNameBytes));
    }
    return {};
}

// Like a tested statement: a refusal ends the sequence with the step's report.
bool Provisioning::passes(const QString &refusal, const QString &failureMessage)
{
    if (refusal.isEmpty())
        return true;
    storeFailureReport(failureMessage, refusal);
    return false;
}

bool Provisioning::connect()
{
    const QString admin = field(u"AdminName"_s);
    const QString adminPassword = field(u"AdminPass"_s);
    const QString host = field(u"ServerAddress"_s);
    connection = QSqlDatabase::addDatabase(dialect == SqlDialect::MySql ? u"QMYSQL"_s : u"QPSQL"_s);
    connection.setUserName(admin);
    connection.setPassword(adminPassword);
    connection.setHostName(host);
    if (dialect == SqlDialect::PostgreSql)
        connection.setDatabaseName(u"postgres"_s);
    connectionRefusal =
        nulRefusal({{u"server address"_s, host}, {u"admin login"_s, admin}, {u"admin password"_s, adminPassword}});
    return connectionRefusal.isEmpty() && connection.open();
}

QString Provisioning::connectionError() const
{
    return connectionRefusal.isEmpty() ? connection.lastError().text() : connectionRefusal;
}

void Provisioning::run()
{
    if (createDatabase() && reopenOnDatabase() && createSchema() && createApplicationLogin())
        storeSummary();
}

namespace {
const auto defaultDatabaseName = u"corvell"_s;
const auto createDatabaseFailed =
    u"Setup failed-Unable to create database. You may try running the setup assistant again, or create the "
    "database manually."_s;
} // namespace

bool Provisioning::createDatabase()
{
    databaseName = defaultDatabaseName;
    if (const QString typed = field(u"DBName"_s); !typed.isEmpty())
        databaseName = typed;

    // An invalid database binds the query to the default connection.
    statement.emplace(QString(), QSqlDatabase());

    if (!wizard.field(u"CreateDB"_s).toBool())
        return true;
    return passes(nameRefusal(u"database name"_s, databaseName), createDatabaseFailed)
        && execTested(u"CREATE DATABASE "_s + quotedIdentifier(databaseName, dialect), createDatabaseFailed);
}

namespace {
const auto reopenFailed = u"Setup failed-Unable to use new database. Try completing the database setup manually."_s;
} // namespace

bool Provisioning::reopenOnDatabase()
{
    connection.close();
    if (!passes(nameRefusal(u"database name"_s, databaseName), reopenFailed))
        return false;
    connection.setDatabaseName(databaseName);
    if (connection.open())
        return true;
    storeFailureReport(reopenFailed, connection.lastError().text());
    return false;
}

namespace {
const auto createPunches = u"CREATE TABLE punches (punchid SERIAL PRIMARY KEY, punchuser INTEGER, punchtype "
                           "VARCHAR(8),punchtimestamp TIMESTAMP,notes TEXT, location varchar(128))"_s;
const auto createPunchesFailed =
    u"Setup failed-unable to create punches table.Try completing the database setup manually."_s;

const auto createSystem =
    u"CREATE TABLE system (id SERIAL PRIMARY KEY, itemkey varchar(128),value varchar(256), data TEXT)"_s;
const auto createSystemFailed =
    u"Setup failed-unable to create system table.Try completing the database setup manually."_s;

const auto createGroups = u"CREATE TABLE groups (id SERIAL PRIMARY KEY,name VARCHAR(128))"_s;
const auto createGroupsFailed =
    u"Setup failed-unable to create groups table.Try completing the database setup manually."_s;

// MySQL takes an inserted 0 as "the next automatic value", which is 1 only where
// auto_increment_offset and auto_increment_increment are 1: a cluster node or a
// multi-primary server numbers otherwise. In this mode the 0 is stored as sent.
const auto mySqlStoreZeroAsSent =
    u"SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'NO_AUTO_VALUE_ON_ZERO')"_s;
const auto insertDefaultGroup = u"INSERT INTO groups (id,name) VALUES (0,'No Group')"_s;
// A server that takes 0 as "the next serial value" stores the default group under 1.
const auto fixDefaultGroupId = u"UPDATE groups SET id=0 WHERE id=1"_s;
const auto defaultGroupFailed =
    u"Setup failed-unable to create inital group.Try completing the database setup manually."_s;

const auto createUsers =
    u"CREATE TABLE users (id SERIAL PRIMARY KEY,username VARCHAR(256),password varchar(128),salary "
    "DECIMAL(5,2), hours INTEGER, admin BOOL,groupid INTEGER NOT NULL DEFAULT 0)"_s;
const auto createUsersFailed =
    u"Setup failed-unable to create users table.Try completing the database setup manually."_s;
} // namespace

bool Provisioning::createSchema()
{
    // A refused insert would leave the update nothing to change, and the users without
    // the group that their groupid defaults to.
    return execTested(createPunches, createPunchesFailed) && execTested(createSystem, createSystemFailed)
        && execTested(createGroups, createGroupsFailed)
        && (dialect != SqlDialect::MySql || execTested(mySqlStoreZeroAsSent, defaultGroupFailed))
        && execTested(insertDefaultGroup, defaultGroupFailed) && execTested(fixDefaultGroupId, defaultGroupFailed)
        && execTested(createUsers, createUsersFailed);
}

namespace {
// The tables and the sequences PostgreSQL made for their SERIAL keys.
const auto postgresGrantObjects =
    u"punches, system, punches_punchid_seq, system_id_seq, users, users_id_seq, groups, groups_id_seq"_s;
// MySQL names a client on the server's own machine "localhost", not "%".
const auto mySqlLoopbackHost = u"@'localhost'"_s;

const auto createLoginFailed =
    u"Setup failed-unable to create Velmora Std user. The database is set up, however the user specified was not "
    "created (or may already exist). Please try creating the desired user manually, and granting them privileges "
    "to the 'punches' and 'System' tables on database '"_s;
const auto grantFailed =
    u"Setup failed-unable to grant privilegs to Velmora Std user. The database is set up, however the user "
    "specified may not have the neccesary rights on the Corvell database. Please try creating the desired user "
    "manually, and granting them all privileges to all tables on database '"_s;
// MySQL keeps user names in a column that drops trailing blanks once the server reads its
// accounts back: "clerk " becomes "clerk", and a blank-only name the anonymous account,
// which any user name logs in as.
const auto mySqlTrailingBlank =
    u"The login ends in a blank, which the server does not keep in a user name, so the account would not be "
    "the one typed."_s;
const auto grantNameTooLong =
    u"The database name, with its _, % and \\ escaped, is longer than the 64 characters that the server allows "
    "in a grant, so the grant could not be limited to this database."_s;
} // namespace

bool Provisioning::createApplicationLogin()
{
    applicationLogin = field(u"CorvellUser"_s);
    if (applicationLogin.isEmpty())
        return true;

    // Both reports end in the database name and its closing quote.
    const QString createLoginReport = createLoginFailed + databaseName + u'\'';
    const QString grantReport = grantFailed + databaseName + u'\'';
    const QString typedPassword = field(u"CorvellPass"_s);
    QString refusal = nameRefusal(u"login"_s, applicationLogin);
    if (refusal.isEmpty() && dialect == SqlDialect::MySql && applicationLogin.endsWith(u' '))
        refusal = mySqlTrailingBlank;
    // Besides being cut at the client library, a password with a NUL would be stored by
    // MySQL as it stands, and no client could then send it.
    if (refusal.isEmpty())
        refusal = nulRefusal({{u"password"_s, typedPassword}});
    if (!passes(refusal, createLoginReport))
        return false;
    const std::optional<QString> grantDatabase = mySqlGrantDatabase(databaseName);
    if (dialect == SqlDialect::MySql && !grantDatabase) {
        storeFailureReport(grantReport, grantNameTooLong);
        return false;
    }
    const QString login = quotedIdentifier(applicationLogin, dialect);
    QString error;
    const std::optional<QString> password = passwordLiteral(applicationLogin, typedPassword, &error);
    if (!password) {
        storeFailureReport(createLoginReport, error);
        return false;
    }

    if (dialect == SqlDialect::PostgreSql) {
        return execTested(u"CREATE USER "_s + login + u" WITH PASSWORD "_s + *password, createLoginReport)
            && execTested(u"GRANT ALL ON "_s + postgresGrantObjects + u" TO "_s + login, grantReport);
    }

    // Each statement is judged: a login left over from an earlier run may refuse the
    // loopback-bound account, and a grant refused to either account leaves it without rights.
    const QString grantOnDatabase = u"GRANT ALL PRIVILEGES ON "_s + *grantDatabase + u".* TO "_s;
    const QString loopbackAccount = login + mySqlLoopbackHost;
    return execTested(u"CREATE USER "_s + login + u" IDENTIFIED BY "_s + *password, createLoginReport)
        && execTested(grantOnDatabase + login, grantReport)
        && execTested(u"CREATE USER "_s + loopbackAccount + u" IDENTIFIED BY "_s + *password, createLoginReport)
        && execTested(grantOnDatabase + loopbackAccount, grantReport);
}

namespace {
const auto summaryIntro =
    u"Database setup completed succesfully. You may now enter the following settings into the Velmora Std "
    "preferences to use your new database.\n\nServer: "_s;
const auto previouslyDefinedUser = u"<previously defined user>"_s;
const auto passwordPlaceholder = u"\nPassword: <Velmora Std user password>"_s;
} // namespace

void Provisioning::storeSummary()
{
    connection.close();
    // Qt warns on removal while a handle still refers to the connection.
    statement.reset();
    connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1StringView(QSqlDatabase::defaultConnection));

    const QString shownLogin = applicationLogin.isEmpty() ? previouslyDefinedUser : applicationLogin;
    wizard.setField(u"FinalString"_s,
                    summaryIntro + field(u"ServerAddress"_s) + u"\nDatabase: "_s + databaseName + u"\nUsername: "_s
                        + shownLogin + passwordPlaceholder);
}

bool Provisioning::execTested(const QString &sql, const QString &failureMessage)
{
    // exec()'s result is not consulted; the error it leaves behind decides.
    statement->exec(sql);
    if (!statement->lastError().isValid())
        return true;
    storeFailureReport(failureMessage, statement->lastError().text());
    return false;
}

void Provisioning::storeFailureReport(const QString &message, const QString &errorText)
{
    wizard.setField(u"FinalString"_s, message + u"\n\nError Returned: "_s + errorText);
}

QString Provisioning::field(const QString &name) const
{
    return wizard.field(name).toString();
}

namespace {

// The libpq functions that the password verifier needs, looked up in the libpq the
// QPSQL driver has loaded. Linking libpq into the program instead would load it,
// and the twenty-odd libraries it depends on, at every start.
struct LibPq
{
    decltype(&PQstatus) status;
    decltype(&PQencryptPasswordConn) encryptPasswordConn;
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQfreemem) freemem;
};

std::optional<LibPq> resolveLibPq(QString *error)
{
    QLibrary library(u"pq"_s, 5);
    const LibPq pq {
        reinterpret_cast<decltype(&PQstatus)>(library.resolve("PQstatus")),
        reinterpret_cast<decltype(&PQencryptPasswordConn)>(library.resolve("PQencryptPasswordConn")),
        reinterpret_cast<decltype(&PQerrorMessage)>(library.resolve("PQerrorMessage")),
        reinterpret_cast<decltype(&PQfreemem)>(library.resolve("PQfreemem")),
    };
    if (pq.status && pq.encryptPasswordConn && pq.errorMessage && pq.freemem)
        return pq;
    *error = library.errorString();
    return std::nullopt;
}

// PostgreSQL logs the text of a failed statement, so the password goes out as a
// verifier made here, the way PostgreSQL's own tools send it.
std::optional<QString> postgresPasswordVerifier(const QSqlDatabase &connection, const QString &login,
                                                const QString &password, QString *error)
{
    const std::optional<LibPq> pq = resolveLibPq(error);
    if (!pq)
        return std::nullopt;
    const QVariant handle = connection.driver()->handle();
    PGconn *pg = handle.canConvert<PGconn *>() ? qvariant_cast<PGconn *>(handle) : nullptr;
    if (!pg || pq->status(pg) != CONNECTION_OK) {
        *error = u"No open PostgreSQL connection to encrypt the password with."_s;
        return std::nullopt;
    }
    char *verifier = pq->encryptPasswordConn(pg, password.toUtf8().constData(), login.toUtf8().constData(), nullptr);
    if (!verifier) {
        *error = QString::fromUtf8(pq->errorMessage(pg)).trimmed();
        return std::nullopt;
    }
    const QString result = QString::fromLatin1(verifier);
    pq->freemem(verifier);
    return result;
}

// Whether the session reads backslashes in string literals as escapes (MySQL's default).
bool mySqlBackslashEscapes(const QSqlDatabase &connection)
{
    QSqlQuery mode(connection);
    if (!mode.exec(u"SELECT @@SESSION.sql_mode"_s) || !mode.next())
        return true;
    return !mode.value(0).toString().split(u',').contains("NO_BACKSLASH_ESCAPES"_L1);
}

} // namespace

std::optional<QString> Provisioning::passwordLiteral(const QString &login, const QString &password, QString *error)
{
    if (dialect == SqlDialect::MySql)
        return stringLiteral(password, mySqlBackslashEscapes(connection));
    // The empty literal, which the server reads as no password at all.
    if (password.isEmpty())
        return stringLiteral(password, false);
    // A verifier holds neither quotes nor backslashes, whatever standard_conforming_strings says.
    const std::optional<QString> verifier = postgresPasswordVerifier(connection, login, password, error);
    return verifier ? std::optional(stringLiteral(*verifier, false)) : std::nullopt;
}
